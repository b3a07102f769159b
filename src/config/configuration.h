// The configuration stage: the command line names the configuration, the
// configuration file gives the bulletin's name and how many files it lists,
// and the exclusion file names the bases that the scan leaves out.
//
// Both files are text, read with the usual line rules (a line ends at CR, an
// LF right after it skipped, or at a lone LF; Ctrl-Z ends the file) and
// written with CR LF:
//   configuration file ("ZOLT.CFG"): line 1 the bulletin name as typed,
//     line 2 the count in decimal;
//   exclusion file ("ZOLT.OFF"): one base list name per line, in the order
//     of the board's file-base list.
#pragma once

#include <optional>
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

// True when the configuration file is missing or the set-up was asked for.
bool NeedsDialog(const RunSettings& settings, FileSystem& files);

// Why a configuration file cannot be read as one: the headline of its
// report (which then names the file) and the lines that explain it, each
// ending in a line end.
struct ConfigurationFault {
  std::string headline;
  std::vector<std::string> lines;
};

// Reads the configuration file (configFileName) into bulletinFileName (line
// 1 cut at its first ".", then ".asc" appended) and requestedCount (the
// first word after line 1); a later line "HOT=DAYS" (any letter case, DAYS
// from 1 to 90) gives hotDays unless it is set already. A name with a
// BulletinNameFault, no word after line 1, a word that is not a count from 0
// to 65535, or another value after HOT= is the fault returned, the settings
// as they were. A file that cannot be read is fatal. The one reading of a
// configuration, for a single run and for --all alike.
std::optional<ConfigurationFault> ReadConfiguration(RunSettings& settings, FileSystem& files);

// The report of a configuration that cannot be read, as a single run ends
// with it: the headline, the file, then the fault's lines.
void ShowConfigurationFault(Console& console, const RunSettings& settings, const ConfigurationFault& fault);

// ReadConfiguration, a fault ending the run with its report (a reported stop).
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

// The configurations of a run of all of them, and whether any was refused.
struct FoundConfigurations {
  std::vector<RunSettings> configurations;
  bool refused = false;
};

// Every configuration in the current directory, for a run of all of them:
// each NAME.CFG (any letter case) with its NAME.OFF beside it, read by
// ReadConfiguration, in the order of their names. Each is `host` with the
// configuration's own fields, exclusions and files left out loaded. A
// NAME.CFG without its NAME.OFF is another program's: passed over, with a
// line that says so, as is one that is not a regular file or is too large
// for a configuration, and one whose count is 0 (which asks for no
// bulletin). One that cannot be read as a configuration is refused with
// its report, as a single run of it ends; so are all the configurations
// that name the same bulletin (in any letter case), in one report that
// names them. A malformed file of patterns stops the run as
// LoadLeftOutFiles does.
FoundConfigurations FindConfigurations(const RunSettings& host, Console& console, FileSystem& files);

}  // namespace zolt
