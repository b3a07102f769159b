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

// The cast matters where char is signed: 0xC4 would be -60 there and pass for a blank.
bool IsBlank(char ch) { return static_cast<unsigned char>(ch) <= 0x20; }

// The first word of the lines, each word ending at a blank or a line end;
// nothing when the lines hold only blanks.
std::optional<std::string_view> FirstWord(std::span<const std::string> lines) {
  // The word returned is a view into the caller's strings, so the lines must outlive it.
  for (std::string_view line : lines) {
    const auto start = std::find_if_not(line.begin(), line.end(), IsBlank);
    if (start == line.end()) continue;
    const auto end = std::find_if(start, line.end(), IsBlank);
    return std::string_view(start, end);
  }
  return std::nullopt;
}

// The period of a "HOT=DAYS" line after the first (any letter case): 0
// when there is none, nothing when DAYS is not a number from 1 to 90.
std::optional<std::uint16_t> HotLine(std::span<const std::string> lines) {
  for (const std::string& line : lines.subspan(std::min<std::size_t>(lines.size(), 1))) {
    // The line must start with "HOT=", with no blank before it, and the first such line decides:
    // later ones are not looked at.
    if (UpperAscii(line.substr(0, 4)) != "HOT=") continue;
    const std::optional<std::uint16_t> days = ParseCount(std::string_view(line).substr(4));
    if (!days || *days < 1 || *days > kLongestHotDays) return std::nullopt;
    return days;
  }
  // 0 is free to mean "no such line" because a written 0 is turned away above.
  return std::uint16_t{0};
}

// The names in the current directory that end in .CFG and hold no other
// ".", in the order of their stems in capitals: each stem once, with the
// file's own name.
std::vector<std::pair<std::string, std::string>> ConfigurationNames(FileSystem& files) {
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
  return found;
}

// Why a NAME.CFG is not read at all, as another program's file: nothing
// when it is the sysop's configuration.
std::optional<std::string> PassedOver(const RunSettings& settings, FileSystem& files) {
  FileInfo info;
  if (const int error = files.GetPathInfo(settings.configFileName, info); error != 0) {
    FailFile(files, error, FileOperation::kOpen, settings.configFileName);
  }
  if (info.kind != FileKind::kRegular) return "not a regular file";
  if (info.size > kMaxTextFileSize) return "too large for a configuration";
  if (!FileExists(files, settings.exclusionFileName)) return "no " + settings.exclusionFileName + " beside it";
  return std::nullopt;
}

void ShowPassedOver(Console& console, const std::string& name, const std::string& reason) {
  WriteColoured(console,
                {{Colour::kCyan, "Passed over: "}, {Colour::kLightRed, name}, {Colour::kCyan, " - " + reason + "\n"}});
  console.SetColour(Colour::kLightGrey);
}

// Takes out of `configurations` every one whose bulletin another one names
// too (in any letter case, as the board's paths are found), with a report
// for each such bulletin that names them all. True when it took any out.
bool RefuseSameBulletins(std::vector<RunSettings>& configurations, Console& console) {
  std::vector<std::string> bulletins;
  for (const RunSettings& settings : configurations) bulletins.push_back(UpperAscii(settings.bulletinFileName));
  std::vector<bool> refused(configurations.size(), false);
  for (std::size_t i = 0; i < configurations.size(); ++i) {
    if (refused[i]) continue;
    std::vector<std::string> names = {configurations[i].configFileName};
    for (std::size_t j = i + 1; j < configurations.size(); ++j) {
      if (bulletins[j] != bulletins[i]) continue;
      refused[i] = refused[j] = true;
      names.push_back(configurations[j].configFileName);
    }
    if (!refused[i]) continue;
    std::string named = names.front();
    for (std::size_t k = 1; k < names.size(); ++k) named += (k + 1 == names.size() ? " and " : ", ") + names[k];
    const bool two = names.size() == 2;
    if (console.CursorColumn() != 1) console.NewLine();
    WriteColoured(console, {{Colour::kWhite, "Bulletin Named Twice: "},
                            {Colour::kLightRed, UpperAscii(configurations[i].bulletinDir + bulletins[i])},
                            {Colour::kLightRed, "\n\n"},
                            {Colour::kCyan, named + (two ? " both name it; neither" : " all name it; none of them") +
                                                " is written.\n"},
                            {Colour::kCyan, "Please run the set-up again with -C to enter another name.\n\n"}});
    console.SetColour(Colour::kLightGrey);
  }
  std::size_t kept = 0;
  for (std::size_t i = 0; i < configurations.size(); ++i) {
    if (refused[i]) continue;
    if (kept != i) configurations[kept] = std::move(configurations[i]);
    ++kept;
  }
  configurations.resize(kept);
  return kept != refused.size();
}

}  // namespace

// The checks run on what is left after the cut, so "../../EVIL" fails as empty, not as a path, and
// "A.B/C" passes as "A". The sentences are literals, so the returned view stays valid.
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
  // The default name is taken from a default-made ClassicArguments, so it is not spelled out a
  // second time here.
  return arguments.configuration == ClassicArguments().configuration ? "zolt" : "zolt " + arguments.configuration;
}

bool NeedsDialog(const RunSettings& settings, FileSystem& files) {
  return settings.forceConfiguration || !FileExists(files, settings.configFileName);
}

std::optional<ConfigurationFault> ReadConfiguration(RunSettings& settings, FileSystem& files) {
  const std::vector<std::string> lines = ReadTextLines(files, settings.configFileName);
  const std::string_view bulletinName = lines.empty() ? std::string_view() : std::string_view(lines.front());
  if (const std::optional<std::string_view> fault = BulletinNameFault(bulletinName)) {
    return ConfigurationFault{
        "Invalid Bulletin Name In File: ",
        {"Line 1 names the bulletin \"" + std::string(bulletinName) + "\".\n", std::string(*fault) + "\n",
         "Please run the set-up again with -C to enter a new name.\n"}};
  }

  // A count line that is missing or empty is no count: a configuration that
  // lost it must not stop every later run without a word.
  const auto word = FirstWord(std::span(lines).subspan(std::min<std::size_t>(lines.size(), 1)));
  const std::optional<std::uint16_t> count = word ? ParseCount(*word) : std::nullopt;
  if (!count) {
    return ConfigurationFault{"Invalid Number In File: ",
                              {"Please run the set-up again with -C to enter a new count.\n"}};
  }

  const std::optional<std::uint16_t> hot = HotLine(lines);
  if (!hot) {
    return ConfigurationFault{"Invalid Number In File: ", {"A HOT= line takes a number of days from 1 to 90.\n"}};
  }
  settings.bulletinFileName = std::string(CutAtDot(bulletinName)) + ".asc";
  settings.requestedCount = *count;
  if (settings.hotDays == 0) settings.hotDays = *hot;
  return std::nullopt;
}

void ShowConfigurationFault(Console& console, const RunSettings& settings, const ConfigurationFault& fault) {
  WriteColoured(
      console,
      {{Colour::kWhite, fault.headline}, {Colour::kLightRed, settings.configFileName}, {Colour::kLightRed, "\n\n"}});
  for (const std::string& line : fault.lines) WriteColoured(console, {{Colour::kCyan, line}});
  console.SetColour(Colour::kLightGrey);
}

void LoadConfiguration(RunSettings& settings, Console& console, FileSystem& files) {
  if (const std::optional<ConfigurationFault> fault = ReadConfiguration(settings, files)) {
    ShowConfigurationFault(console, settings, *fault);
    throw RunStop{};
  }
}

void LoadExclusions(RunSettings& settings, FileSystem& files) {
  if (!FileExists(files, settings.exclusionFileName)) return;
  // The file is read before the list is cleared. An empty file therefore empties the list, while a
  // missing one leaves it alone.
  const std::vector<std::string> lines = ReadTextLines(files, settings.exclusionFileName);
  settings.exclusions.Clear();
  for (const std::string& line : lines) AddExclusion(settings, line);
}

void RunConfigurationStage(RunSettings& settings, Console& console, FileSystem& files,
                           const ClassicArguments& arguments) {
  ApplyArguments(settings, arguments);
  // The dialog saves its answers to the files, and the load below reads them back, so typed
  // answers pass the same checks as a file edited by hand.
  if (NeedsDialog(settings, files)) RunConfigurationDialog(settings, console, files);
  LoadConfiguration(settings, console, files);
  // This comes before the base list is required, so a configuration switched off with 0 ends
  // quietly even on a board without that list.
  if (settings.requestedCount == 0) QuietStop();
  RequireBaseList(settings, console, files);
  LoadExclusions(settings, files);
  LoadLeftOutFiles(settings, console, files);
}

FoundConfigurations FindConfigurations(const RunSettings& host, Console& console, FileSystem& files) {
  FoundConfigurations found;
  for (const auto& [stem, name] : ConfigurationNames(files)) {
    RunSettings settings = host;
    settings.configFileName = stem + ".CFG";
    settings.exclusionFileName = stem + ".OFF";
    settings.leftOutFileName = stem + ".SKP";
    if (const std::optional<std::string> reason = PassedOver(settings, files)) {
      ShowPassedOver(console, name, *reason);
      continue;
    }
    if (const std::optional<ConfigurationFault> fault = ReadConfiguration(settings, files)) {
      if (console.CursorColumn() != 1) console.NewLine();
      ShowConfigurationFault(console, settings, *fault);
      console.NewLine();
      found.refused = true;
      continue;
    }
    if (settings.requestedCount == 0) {
      ShowPassedOver(console, name, "no count from 1 to 65535 after the bulletin name");
      continue;
    }
    found.configurations.push_back(std::move(settings));
  }
  if (RefuseSameBulletins(found.configurations, console)) found.refused = true;
  for (RunSettings& settings : found.configurations) {
    LoadExclusions(settings, files);
    LoadLeftOutFiles(settings, console, files);
  }
  return found;
}

void LoadConfigurationToPreview(RunSettings& settings, Console& console, FileSystem& files,
                                const ClassicArguments& arguments) {
  ApplyArguments(settings, arguments);
  // Checked here instead of through NeedsDialog, because a preview never asks, even when the
  // arguments call for the set-up.
  if (!FileExists(files, settings.configFileName)) {
    ReportStop(console, "File Not Found: ", settings.configFileName,
               {{Colour::kCyan,
                 "Run " + CommandFor(arguments) + " without --preview to set it up and write the bulletin.\n"}});
  }
  LoadConfiguration(settings, console, files);
}

}  // namespace zolt
