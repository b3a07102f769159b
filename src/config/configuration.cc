#include "config/configuration.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "board/host_settings.h"
#include "config/dialog.h"
#include "config/left_out_files.h"
#include "console/coloured_text.h"
#include "console/console.h"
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

// The period of a "HOT=DAYS" line after the first (any letter case): 0
// when there is none, nothing when DAYS is not a number from 1 to 90.
std::optional<std::uint16_t> HotLine(std::span<const std::string> lines) {
  for (const std::string& line : lines.subspan(std::min<std::size_t>(lines.size(), 1))) {
    if (UpperAscii(line.substr(0, 4)) != "HOT=") continue;
    const std::optional<std::uint16_t> days = ParseCount(std::string_view(line).substr(4));
    if (!days || *days < 1 || *days > kLongestHotDays) return std::nullopt;
    return days;
  }
  return std::uint16_t{0};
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
  settings.leftOutFileName = arguments.configuration + ".SKP";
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

  const std::optional<std::uint16_t> hot = HotLine(lines);
  if (!hot) {
    ReportStop(console, "Invalid Number In File: ", settings.configFileName,
               {{Colour::kCyan, "A HOT= line takes a number of days from 1 to 90.\n"}});
  }
  settings.bulletinFileName = std::string(CutAtDot(bulletinName)) + ".asc";
  settings.requestedCount = *count;
  if (settings.hotDays == 0) settings.hotDays = *hot;
}

void LoadExclusions(RunSettings& settings, FileSystem& files) {
  if (!FileExists(files, settings.exclusionFileName)) return;
  const std::vector<std::string> lines = ReadTextLines(files, settings.exclusionFileName);
  settings.exclusions.Clear();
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
  LoadLeftOutFiles(settings, console, files);
}

std::vector<RunSettings> FindConfigurations(const RunSettings& host, Console& console, FileSystem& files) {
  std::vector<std::string> names;
  if (const int error = files.List(".", names); error != 0) FailFile(files, error, FileOperation::kOpen, ".");
  // By the name as the command line would give it; of names that differ in
  // letter case only, the first in byte order is the one a path resolves to.
  std::sort(names.begin(), names.end());
  std::vector<std::pair<std::string, std::string>> found;  // stem, the file's own name
  for (const std::string& name : names) {
    const std::string upper = UpperAscii(name);
    if (upper.size() <= 4 || !upper.ends_with(".CFG")) continue;
    const std::string stem = upper.substr(0, upper.size() - 4);
    if (stem.find('.') != std::string::npos) continue;  // a configuration's name holds no '.'
    if (std::none_of(found.begin(), found.end(), [&](const auto& seen) { return seen.first == stem; })) {
      found.emplace_back(stem, name);
    }
  }
  std::sort(found.begin(), found.end());

  std::vector<RunSettings> configurations;
  for (const auto& entry : found) {
    const std::string& stem = entry.first;
    const std::string& name = entry.second;
    auto passOver = [&](const std::string& reason) {
      // The reason may name the file beside it, so it is written as a name too.
      WriteColoured(console, {{Colour::kCyan, "Passed over: "},
                              Name(Colour::kLightRed, name),
                              {Colour::kCyan, " - "},
                              Name(Colour::kCyan, reason),
                              {Colour::kCyan, "\n"}});
      console.SetColour(Colour::kLightGrey);
    };
    RunSettings settings = host;
    settings.configFileName = stem + ".CFG";
    settings.exclusionFileName = stem + ".OFF";
    settings.leftOutFileName = stem + ".SKP";
    FileInfo info;
    if (const int error = files.GetPathInfo(settings.configFileName, info); error != 0) {
      FailFile(files, error, FileOperation::kOpen, settings.configFileName);
    }
    if (info.kind != FileKind::kRegular) {
      passOver("not a regular file");
      continue;
    }
    if (info.size > kMaxTextFileSize) {
      passOver("too large for a configuration");
      continue;
    }
    if (!FileExists(files, settings.exclusionFileName)) {
      passOver("no " + settings.exclusionFileName + " beside it");
      continue;
    }
    const std::vector<std::string> lines = ReadTextLines(files, settings.configFileName);
    const std::string_view bulletinName = lines.empty() ? std::string_view() : CutAtDot(lines.front());
    if (bulletinName.empty()) {
      passOver("no bulletin name on its first line");
      continue;
    }
    const auto word = FirstWord(std::span(lines).subspan(1));
    const std::optional<std::uint16_t> count = word ? ParseCount(*word) : std::nullopt;
    if (!count || *count == 0) {
      passOver("no count from 1 to 65535 after the bulletin name");
      continue;
    }
    const std::optional<std::uint16_t> hot = HotLine(lines);
    if (!hot) {
      passOver("its HOT= line does not give a number of days from 1 to 90");
      continue;
    }
    settings.bulletinFileName = std::string(bulletinName) + ".asc";
    settings.requestedCount = *count;
    settings.hotDays = *hot;
    configurations.push_back(std::move(settings));
  }
  for (RunSettings& settings : configurations) {
    LoadExclusions(settings, files);
    LoadLeftOutFiles(settings, console, files);
  }
  return configurations;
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
