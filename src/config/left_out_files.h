// The single files a bulletin leaves out: an optional text file beside the
// exclusion file (NAME.SKP beside NAME.OFF), one DOS wildcard pattern a line,
// such as FILE_ID.DIZ, *.NFO or ?TOP*.*, for every base; or LISTNAME:PATTERN
// for the base of that list name only (letter case does not count in
// either). A line that starts with ';' is a comment; blank lines are
// allowed. A pattern is a name of up to 8 characters and an optional
// extension of up to 3 after a '.', of characters DOS allows in a file name,
// '?' and '*'; a '*' ends its part.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/run_settings.h"

namespace zolt {

class Console;
class FileSystem;

// What one line of the file says: a pattern, nothing (a comment or a blank
// line), or why it is malformed.
struct MalformedLine {
  std::string reason;
};
std::variant<std::monostate, FilePattern, MalformedLine> ReadPatternLine(std::string_view line);

// When leftOutFileName exists, replaces settings.leftOut by its patterns.
// A malformed line ends the run with a reported stop naming the file, the
// line's number and what is wrong, before anything is written: a pattern
// passed over would publish a file the sysop meant to hide. A file that
// cannot be read is fatal.
void LoadLeftOutFiles(RunSettings& settings, Console& console, FileSystem& files);

}  // namespace zolt
