/*
 * Turns the lines of the left-out list into FilePattern values and puts them into the run's
 * settings. LoadLeftOutFiles reads the lines and hands them one by one to ReadPatternLine, which
 * splits off a list name, divides the rest at its dot and has PartFault check both parts. The
 * answer is a variant, so a line that says nothing and a line that is wrong stay apart. The
 * settings change once, after the last line has passed.
 */
#include "config/left_out_files.h"

#include <vector>

#include "console/coloured_text.h"
#include "core/run_end.h"
#include "files/file_exists.h"
#include "files/text_file.h"
#include "text/cp437.h"

namespace zolt {
namespace {

constexpr std::size_t kNameLength = 8;
constexpr std::size_t kExtensionLength = 3;
constexpr std::size_t kListNameLength = 12;

// Characters DOS refuses in a file name (the control characters too).
bool RefusedInName(char ch) {
  // The cast matters where char is signed: a CP437 letter such as 0x8E would be negative there,
  // count as below 0x20 and be refused.
  return static_cast<unsigned char>(ch) <= 0x20 ||
         std::string_view("\"/\\[]:|<>+=;,.").find(ch) != std::string_view::npos;
}

// Why `part` (a name or an extension) cannot be one of a pattern, or nothing.
std::optional<std::string> PartFault(std::string_view part, std::size_t longest, std::string_view what) {
  for (std::size_t i = 0; i < part.size(); ++i) {
    const char ch = part[i];
    // A * passes only as the last character: in *TOP* the first one stands at i = 0 with more
    // behind it, so the part is refused there.
    if (ch == '*' && i + 1 < part.size()) {
      return "nothing may follow * in the " + std::string(what) + " (a * takes the rest of it)";
    }
    if (ch != '*' && ch != '?' && RefusedInName(ch)) {
      const bool shown = static_cast<unsigned char>(ch) > 0x20;
      return shown ? "'" + std::string(1, ch) + "' cannot stand in a file name"
                   : "a space or a control character cannot stand in a file name";
    }
  }
  // Tested after the characters, and a * counts: ABCDEFG* has 8 and fits a name, ABCDEFGH* has 9
  // and does not.
  if (part.size() > longest) {
    return "the " + std::string(what) + " is longer than " + std::to_string(longest) + " characters";
  }
  return std::nullopt;
}

}  // namespace

std::variant<std::monostate, FilePattern, MalformedLine> ReadPatternLine(std::string_view line) {
  // Has to come before the search for ':', or a comment that holds one would be split into a list
  // name and a pattern.
  if (line.empty() || line.front() == ';') return std::monostate{};
  if (line.find_first_not_of(" \t") == std::string_view::npos) return std::monostate{};
  FilePattern pattern;
  std::string_view text = line;
  if (const std::size_t colon = text.find(':'); colon != std::string_view::npos) {
    const std::string_view listName = text.substr(0, colon);
    if (listName.empty()) return MalformedLine{"no list name before ':'"};
    if (listName.size() > kListNameLength) return MalformedLine{"a list name has at most 12 characters"};
    if (listName.find_first_of(" \t") != std::string_view::npos) return MalformedLine{"a list name holds no blanks"};
    pattern.listName = UpperCp437(listName);
    text.remove_prefix(colon + 1);
    if (text.find(':') != std::string_view::npos) return MalformedLine{"more than one ':'"};
  }
  if (text.empty()) return MalformedLine{"no pattern"};
  const std::size_t dot = text.find('.');
  const std::string_view name = text.substr(0, dot);
  const std::string_view extension = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  if (name.empty()) return MalformedLine{"no name before '.' (*.EXT for any name)"};
  if (extension.find('.') != std::string_view::npos) return MalformedLine{"more than one '.'"};
  if (auto fault = PartFault(name, kNameLength, "name")) return MalformedLine{std::move(*fault)};
  if (auto fault = PartFault(extension, kExtensionLength, "extension")) return MalformedLine{std::move(*fault)};
  pattern.pattern = UpperCp437(text);
  return pattern;
}

void LoadLeftOutFiles(RunSettings& settings, Console& console, FileSystem& files) {
  if (!FileExists(files, settings.leftOutFileName)) return;
  const std::vector<std::string> lines = ReadTextLines(files, settings.leftOutFileName);
  // Filled apart from the settings, so a stop at a later line leaves settings.leftOut as it was.
  LeftOutFiles leftOut;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    auto read = ReadPatternLine(lines[i]);
    if (auto* pattern = std::get_if<FilePattern>(&read)) {
      pattern->line = i + 1;
      leftOut.Add(*pattern);
    } else if (const auto* malformed = std::get_if<MalformedLine>(&read)) {
      ReportStop(console, "Invalid Line In File: ", settings.leftOutFileName,
                 {{Colour::kCyan, "Line " + std::to_string(i + 1) + ": " + malformed->reason + ".\n"},
                  {Colour::kCyan, "Correct or remove the line; until then nothing is written.\n"}});
    }
  }
  settings.leftOut = std::move(leftOut);
}

}  // namespace zolt
