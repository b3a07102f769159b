// Coloured text on the console, and the pattern of a stage's own fault report.
#pragma once

#include <initializer_list>
#include <string_view>

#include "console/screen_model.h"

namespace zolt {

class Console;

// Text in one colour; "\n" in `text` writes a line end, unless it is a name.
struct ColouredText {
  Colour colour;
  std::string_view text;
  bool name = false;  // written by WriteName
};

// A name that comes from the disk (a file, a directory, a configuration, a
// base, a list name, a line of the sysop's files), or a text that holds one,
// as a part of WriteColoured.
inline ColouredText Name(Colour colour, std::string_view name) { return {colour, name, true}; }

// Writes a name that comes from the disk, in the current colour: every byte
// as the console shows it, a control byte as its code page 437 glyph (or '?'
// where the output shows no glyph), never as a line end or an escape, so
// that no name can forge a line of the screen or of a log. Every name from
// the disk reaches the console through here.
void WriteName(Console& console, std::string_view name);

// Writes coloured texts in order; "\n" inside a text that is not a name
// writes a line end.
void WriteColoured(Console& console, std::initializer_list<ColouredText> parts);

// Writes a stage's own fault report: `headline` in white, `fileName` (a name,
// WriteName) in light red, a line end, an empty line, then the advice; sets light grey and ends
// the run with status 1 (RunStop). The advice supplies its own line ends.
[[noreturn]] void ReportStop(Console& console, std::string_view headline, std::string_view fileName,
                             std::initializer_list<ColouredText> advice);

}  // namespace zolt
