#include "config/configuration.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "board/host_settings.h"
#include "config/dialog.h"
#include "console/coloured_text.h"
#include "core/run_end.h"
#include "core/run_settings.h"
#include "files/file_exists.h"
#include "files/text_file.h"
#include "text/text.h"

namespace zolt {
namespace {

// `text` without everything from its first "." on.
std::string_view CutAtDot(std::string_view text) { return text.substr(0, text.find('.')); }

bool IsBlank(char ch) { return static_cast<unsigned char>(ch) <= 0x20; }

// The first word of the lines, each word ending at a blank or a line end;
// nothing when the lines hold only blanks.
std::optional<std::string_view> FirstWord(std::span<const std::string> lines) {
  for (std::string_view line : lines) {
    const auto start = std::find_if_not(line.begin(), line.end(), IsBlank);
    if (start == line.end()) continue;
    const auto end = std::find_if(start, line.end(), IsBlank);
    return std::string_view(start, end);
  }
  return std::nullopt;
}

// The reported stop for a count line that holds no count.
[[noreturn]] void ReportInvalidCount(Console& console, const RunSettings& settings) {
  ReportStop(console, "Invalid Number In File: ", settings.configFileName,
             {{Colour::kCyan, "Please run the set-up again with -C to enter a new count.\n"}});
}

}  // namespace

std::optional<std::string_view> BulletinNameFault(std::string_view name) {
  if (name.empty()) return "A name must not be empty.";
  const std::string_view stem = CutAtDot(name);
  if (stem.empty()) return "A name must not be empty once everything from its first \".\" is cut.";
  if (stem.find_first_of("/\\:") != std::string_view::npos) return "A name must not hold /, \\ or :, as a path does.";
  return std::nullopt;
}

void ApplyArguments(RunSettings& settings, const ClassicArguments& arguments) {
  settings.forceConfiguration = arguments.setUp;
  settings.configFileName = arguments.configuration + ".CFG";
  settings.exclusionFileName = arguments.configuration + ".OFF";
}

std::string CommandFor(const ClassicArguments& arguments) {
  return arguments.configuration == ClassicArguments().configuration ? "zolt" : "zolt " + arguments.configuration;
}

bool NeedsDialog(const RunSettings& settings, FileSystem& files) {
  return settings.forceConfiguration || !FileExists(files, settings.configFileName);
}

void LoadConfiguration(RunSettings& settings, Console& console, FileSystem& files) {
  const std::vector<std::string> lines = ReadTextLines(files, settings.configFileName);
  const std::string_view bulletinName = lines.empty() ? std::string_view() : std::string_view(lines.front());
  if (const std::optional<std::string_view> fault = BulletinNameFault(bulletinName)) {
    ReportStop(console, "Invalid Bulletin Name In File: ", settings.configFileName,
               {{Colour::kCyan, "Line 1 names the bulletin \"" + std::string(bulletinName) + "\".\n"},
                {Colour::kCyan, std::string(*fault) + "\n"},
                {Colour::kCyan, "Please run the set-up again with -C to enter a new name.\n"}});
  }

  // A count line that is missing or empty is no count: a configuration that
  // lost it must not stop every later run without a word.
  const auto word = FirstWord(std::span(lines).subspan(std::min<std::size_t>(lines.size(), 1)));
  if (!word) ReportInvalidCount(console, settings);
  const std::optional<std::uint16_t> count = ParseCount(*word);
  if (!count) ReportInvalidCount(console, settings);

  settings.bulletinFileName = std::string(CutAtDot(bulletinName)) + ".asc";
  settings.requestedCount = *count;
}

void LoadExclusions(RunSettings& settings, FileSystem& files) {
  if (!FileExists(files, settings.exclusionFileName)) return;
  const std::vector<std::string> lines = ReadTextLines(files, settings.exclusionFileName);
  settings.exclusions.entries.clear();
  for (const std::string& line : lines) AddExclusion(settings, line);
}

void RunConfigurationStage(RunSettings& settings, Console& console, FileSystem& files,
                           const ClassicArguments& arguments) {
  ApplyArguments(settings, arguments);
  if (NeedsDialog(settings, files)) RunConfigurationDialog(settings, console, files);
  LoadConfiguration(settings, console, files);
  if (settings.requestedCount == 0) QuietStop();
  RequireBaseList(settings, console, files);
  LoadExclusions(settings, files);
}

void LoadConfigurationToPreview(RunSettings& settings, Console& console, FileSystem& files,
                                const ClassicArguments& arguments) {
  ApplyArguments(settings, arguments);
  if (!FileExists(files, settings.configFileName)) {
    ReportStop(console, "File Not Found: ", settings.configFileName,
               {{Colour::kCyan,
                 "Run " + CommandFor(arguments) + " without --preview to set it up and write the bulletin.\n"}});
  }
  LoadConfiguration(settings, console, files);
}

}  // namespace zolt
