// The command line. Arguments that begin with "--" are the program's options
// ("--name", "--name=value" or "--name value"); they are taken out first, and
// the arguments left keep their classic meaning and positions: "-C" or "/C"
// runs the set-up, anything else names the configuration (ClassicArguments).
// New options are rows of the table in options.cc, and the usage lists them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/run_settings.h"
#include "files/path_resolver.h"

namespace zolt {

// What the classic arguments ask for: of the first two, "-C" or "/C" (either
// case) the set-up, and anything else the configuration by its name; of two
// names, the second. Any further argument is never looked at.
struct ClassicArguments {
  bool setUp = false;
  // Upper-cased and cut at its first "."; its files are NAME.CFG and NAME.OFF.
  std::string configuration = "ZOLT";
};

// What the command line asks for.
struct CommandLine {
  enum class Action : std::uint8_t { kRun, kHelp, kVersion, kRefuse };
  Action action = Action::kRun;
  std::string refusal;                 // kRefuse: the one-line message
  bool refusalWithUsage = false;       // kRefuse: the usage follows the message
  std::vector<std::string> arguments;  // the classic arguments as given, in their order
  ClassicArguments classic;            // what they ask for, as the stages take it
  std::optional<HostLayout> layout;    // --layout
  std::vector<DriveMapping> drives;    // --drive, in order
  std::string boardDir;                // --board; empty: the current directory
  bool preview = false;                // --preview
  bool all = false;                    // --all: every configuration of the board, in one scan
  std::uint16_t hotDays = 0;           // --hot: 1 to 90; 0: as the configuration says
  std::optional<std::int32_t> today;   // --today: the day tried, in days since 1970-01-01; its night not kept
  std::string ansiFile;                // --ansi; empty: none. A path of this machine, relative to the board's directory
  std::string htmlFile;                // --html; empty: none. The same
  std::string historyFile;             // --history; empty: ZOLT.HST beside the configurations. The same
  bool noHistory = false;              // --no-history: no history read or written
};

// Reads the arguments after the program's name. An unknown option, a value
// that is malformed or missing: kRefuse with a message naming it. Of the first
// two classic arguments, "/?", "-?" or "-h" (either case) asks for the usage,
// and a configuration name that is empty once cut at its first "." or that
// holds "/" or "\" is refused with the usage. The first of these found, in
// the order of the arguments, decides. --all is refused beside a classic
// argument, --preview, --ansi, --html or --hot: it names no one
// configuration (each configuration's file says whether it is hot).
// --no-history is refused beside --history, --hot and --today.
CommandLine ReadCommandLine(std::span<const std::string> arguments);

// True when the line asks for the preview and nothing that needs a run: no
// set-up, no --ansi, no --html and no --today. The bulletin that exists is then shown without a scan.
bool PreviewAlone(const CommandLine& line);

// The usage, as --help shows it; every line ends in "\n".
std::string UsageText();
// The version and the licence, as --version shows them; every line ends in "\n".
std::string VersionText();

}  // namespace zolt
