// The configuration stage: the command line names the configuration, the
// configuration file gives the bulletin's name and how many files it lists,
// and the exclusion file names the bases that the scan leaves out.
//
// Both files are text, read with the usual line rules (a line ends at CR, an
// LF right after it skipped, or at a lone LF; Ctrl-Z ends the file) and
// written with CR LF:
//   configuration file ("ZOLT.CFG"): line 1 the bulletin name as typed,
//     line 2 the count in decimal, and line 3 may be the hot line (below);
//   exclusion file ("ZOLT.OFF"): one base list name per line, in the order
//     of the board's file-base list.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/options.h"
#include "core/run_settings.h"

namespace zolt {

class Console;
class FileSystem;

// Takes what the classic arguments ask for into `settings`: the set-up as
// forceConfiguration, the configuration's name as configFileName (NAME.CFG)
// and exclusionFileName (NAME.OFF).
void ApplyArguments(RunSettings& settings, const ClassicArguments& arguments);

// The command that runs the configuration `arguments` name: "zolt", or
// "zolt NAME" for another than ZOLT.
std::string CommandFor(const ClassicArguments& arguments);

// Why `name` (line 1 of a configuration, or the set-up's answer) cannot name
// a bulletin in the bulletin directory, as a sentence; nothing when it can.
// Everything from its first "." on is cut first; what is left must not be
// empty, nor hold "/", "\" or ":", which would make it a path.
std::optional<std::string_view> BulletinNameFault(std::string_view name);

// What a configuration's lines say of its period. The hot line is line 3:
// "HOT", blanks, "=" or ":", blanks and a number of days from 1 to 90, in
// any letter case, with blanks around. Any other line after the first that
// begins with "HOT" (after blanks), a second hot line, or a hot line on
// another line is a `fault`, a sentence that names the line ("Line 4:
// ..."); a hot line whose number is not from 1 to 90 is `outOfRange`.
struct HotLineReading {
  std::uint16_t days = 0;  // 0: no hot line
  bool outOfRange = false;
  std::optional<std::string> fault;
};
HotLineReading ReadHotLine(std::span<const std::string> lines);

// True when the configuration file is missing or the set-up was asked for.
bool NeedsDialog(const RunSettings& settings, FileSystem& files);

// Reads the configuration file into bulletinFileName (line 1 cut at its
// first ".", then ".asc" appended) and requestedCount (the first word after
// line 1). A name with a BulletinNameFault, no word after line 1, or a word
// that is not a count from 0 to 65535 ends the run with a reported stop that
// names the file and the line. The hot line (ReadHotLine) gives hotDays
// unless the command line gave it; a fault of it is a reported stop too. A
// file that cannot be read is fatal.
void LoadConfiguration(RunSettings& settings, Console& console, FileSystem& files);

// When the exclusion file exists, replaces the exclusion list by its lines
// (each cut to 12 bytes); otherwise leaves the list as it is.
void LoadExclusions(RunSettings& settings, FileSystem& files);

// The whole stage: takes the arguments, runs the set-up dialog when it is
// needed, loads the configuration, ends the run quietly on a count of 0,
// requires the file-base list and loads the exclusions and the files left
// out.
void RunConfigurationStage(RunSettings& settings, Console& console, FileSystem& files,
                           const ClassicArguments& arguments);

// The stage for a preview alone, which never asks: takes the arguments and
// loads the configuration. A configuration that is not there yet is a
// reported stop that says how to set it up.
void LoadConfigurationToPreview(RunSettings& settings, Console& console, FileSystem& files,
                                const ClassicArguments& arguments);

}  // namespace zolt

namespace zolt {

// Every configuration in the current directory, for a run of all of them:
// each NAME.CFG (any letter case) that holds a bulletin name and then a
// count from 1 to 65535, as LoadConfiguration reads them, and has its
// NAME.OFF beside it (and a HOT= line, if any, that LoadConfiguration
// takes); in the order of their names. Each is `host` with the
// configuration's own fields, exclusions and files left out loaded. Every
// other name ending in .CFG is named on the console with the reason and
// never read further. A malformed file of patterns stops the run as
// LoadLeftOutFiles does.
std::vector<RunSettings> FindConfigurations(const RunSettings& host, Console& console, FileSystem& files);

}  // namespace zolt
