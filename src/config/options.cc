/*
 * Turns the program's arguments into one CommandLine, and writes the usage from the same table of
 * options. ReadCommandLine goes through the arguments in order, looks up each "--" name in
 * kOptions and lets the row's apply function store the value or return a message. What does not
 * begin with "--" is set aside and read as a classic argument after the loop. Between the two
 * stand the checks on options that exclude each other, which need the whole line read. A refusal
 * comes back as a CommandLine too, with its action set to kRefuse.
 */
#include "config/options.h"

#include <algorithm>
#include <chrono>
#include <string_view>

#include "board/records.h"
#include "core/version.h"
#include "text/text.h"

namespace zolt {
namespace {

// One option: its name after "--", the name of its value (empty when it takes
// none), how the usage shows it and its lines there, and what it does.
// `apply` returns a message when the value is malformed, else nothing.
struct Option {
  std::string_view name;
  // Also steers the parsing: when this is empty, ReadCommandLine refuses --name=x; otherwise it
  // takes the text after the '=' or the next argument.
  std::string_view value;
  std::string_view shown;
  // A line feed in it starts a further line of the usage, which UsageText indents to the help
  // column.
  std::string_view help;
  // The value is a view into the caller's arguments, so a function has to copy what it keeps. An
  // option that takes no value gets an empty view.
  std::optional<std::string> (*apply)(CommandLine& line, std::string_view value);
};

// A refusal's message: what is wrong, and where to look.
std::string Fault(const std::string& message) { return "zolt: " + message + "; see zolt --help"; }

// An action other than kRun makes ReadCommandLine return at once: --help --bogus shows the help,
// while --bogus --help is refused.
std::optional<std::string> ApplyHelp(CommandLine& line, std::string_view) {
  line.action = CommandLine::Action::kHelp;
  return std::nullopt;
}

std::optional<std::string> ApplyVersion(CommandLine& line, std::string_view) {
  line.action = CommandLine::Action::kVersion;
  return std::nullopt;
}

std::optional<std::string> ApplyBoard(CommandLine& line, std::string_view value) {
  // --board= arrives here as an empty value, which in boardDir would mean the current directory.
  if (value.empty()) return Fault("--board needs a directory");
  line.boardDir = value;
  return std::nullopt;
}

std::optional<std::string> ApplyDrive(CommandLine& line, std::string_view value) {
  // At least 3 characters leave room for the letter, the '=' and one character of the directory:
  // C=/srv asks DriveLetter about "C:" and keeps /srv, while C= is refused.
  const std::optional<char> letter =
      value.size() >= 3 && value[1] == '=' ? DriveLetter(std::string(1, value[0]) + ":") : std::optional<char>();
  if (!letter) {
    return Fault("--drive takes LETTER=DIRECTORY, such as C=/srv/dosbox/c, not '" + std::string(value) + "'");
  }
  // Two directories for one drive would leave one of them unused without a word.
  for (const DriveMapping& drive : line.drives) {
    if (drive.letter == *letter) {
      return Fault("--drive names " + std::string(1, *letter) + ": twice; give each drive once");
    }
  }
  line.drives.push_back({*letter, std::string(value.substr(2))});
  return std::nullopt;
}

std::optional<std::string> ApplyLayout(CommandLine& line, std::string_view value) {
  line.layout = LayoutNamed(value);
  if (!line.layout) return Fault("--layout takes 1990, y2k or 1.x, not '" + std::string(value) + "'");
  return std::nullopt;
}

std::optional<std::string> ApplyPreview(CommandLine& line, std::string_view) {
  line.preview = true;
  return std::nullopt;
}

std::optional<std::string> ApplyAll(CommandLine& line, std::string_view) {
  line.all = true;
  return std::nullopt;
}

std::optional<std::string> ApplyHot(CommandLine& line, std::string_view value) {
  const std::optional<std::uint16_t> days = ParseCount(value);
  // 0 is refused because hotDays uses it for an option not given. The message spells out 1 and 90
  // itself, so keep it in step with kLongestHotDays.
  if (!days || *days < 1 || *days > kLongestHotDays) {
    return Fault("--hot takes a number of days from 1 to 90, not '" + std::string(value) + "'");
  }
  line.hotDays = *days;
  return std::nullopt;
}

// A date as YYYY-MM-DD, in days since 1970-01-01; nothing when it is not one.
std::optional<std::int32_t> ParseDate(std::string_view text) {
  // Reads text without checking its length, so call it only after the test for 10 characters
  // below. A sign or a blank is not a digit and gives nothing.
  auto digits = [&](std::size_t from, std::size_t count) -> std::optional<int> {
    int value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
      if (text[i] < '0' || text[i] > '9') return std::nullopt;
      value = value * 10 + (text[i] - '0');
    }
    return value;
  };
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const std::optional<int> year = digits(0, 4);
  const std::optional<int> month = digits(5, 2);
  const std::optional<int> day = digits(8, 2);
  if (!year || !month || !day) return std::nullopt;
  // ok() knows the lengths of the months and the leap years: 2028-02-29 passes, 2027-02-29 does
  // not, and month 13 or day 0 fails as well.
  const std::chrono::year_month_day date{std::chrono::year(*year), std::chrono::month(static_cast<unsigned>(*month)),
                                         std::chrono::day(static_cast<unsigned>(*day))};
  if (!date.ok() || *year < 1970) return std::nullopt;
  // 1970-01-01 gives 0 and 2027-01-12 gives 20830; the test of the year keeps the count from going
  // below 0.
  return static_cast<std::int32_t>(std::chrono::sys_days(date).time_since_epoch().count());
}

std::optional<std::string> ApplyToday(CommandLine& line, std::string_view value) {
  line.today = ParseDate(value);
  // Asks whether there is a value, not what it is: day 0 is a valid date.
  if (!line.today)
    return Fault("--today takes a date as YYYY-MM-DD, such as 2027-01-12, not '" + std::string(value) + "'");
  return std::nullopt;
}

std::optional<std::string> ApplyAnsi(CommandLine& line, std::string_view value) {
  if (value.empty()) return Fault("--ansi needs a file");
  line.ansiFile = value;
  return std::nullopt;
}

std::optional<std::string> ApplyHtml(CommandLine& line, std::string_view value) {
  if (value.empty()) return Fault("--html needs a file");
  line.htmlFile = value;
  return std::nullopt;
}

std::optional<std::string> ApplyHistory(CommandLine& line, std::string_view value) {
  if (value.empty()) return Fault("--history needs a file");
  // Its lock and its kept copy go beside it under its name: they must not be it.
  const std::size_t dot = value.find_last_of('.');
  const std::size_t slash = value.find_last_of("/\\");
  // The dot starts an extension only when it comes after the last slash: in old.bad/HIST it
  // belongs to the directory, and the file has no extension.
  if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
    const std::string extension = UpperAscii(value.substr(dot));
    if (extension == ".LCK" || extension == ".BAD") {
      return Fault("--history names the history itself, not a file ending in .LCK or .BAD, which go beside it");
    }
  }
  line.historyFile = value;
  return std::nullopt;
}

std::optional<std::string> ApplyNoHistory(CommandLine& line, std::string_view) {
  // Whether this clashes with --history, --hot or --today is tested after the loop, since those
  // may still follow on the line.
  line.noHistory = true;
  return std::nullopt;
}

// In the order the usage lists them.
constexpr Option kOptions[] = {
    {"board", "DIR", "--board=DIR", "run as if started in DIR, the board's main directory", ApplyBoard},
    {"drive", "L=DIR", "--drive L=DIR", "the DOS drive L: is the directory DIR (once for each drive)", ApplyDrive},
    {"layout", "KIND", "--layout=KIND",
     "read the board's files as releases of KIND write them: 1990,\ny2k or 1.x (by default the size of RENEGADE.DAT "
     "tells)",
     ApplyLayout},
    {"all", "", "--all",
     "write the bulletin of every configuration here (each NAME.CFG\n"
     "with its NAME.OFF beside it) from one scan; never the set-up",
     ApplyAll},
    {"hot", "DAYS", "--hot=DAYS",
     "rank by the downloads of the last DAYS days (1 to 90), from\n"
     "the history that every run keeps in ZOLT.HST",
     ApplyHot},
    {"today", "DATE", "--today=DATE",
     "try the history as if today were DATE (YYYY-MM-DD): the run\n"
     "reads it and writes the bulletin, but keeps no night",
     ApplyToday},
    {"preview", "", "--preview",
     "show the bulletin as callers see it, after the run; alone\n"
     "(without -C, --ansi or --html) the bulletin there is, no scan",
     ApplyPreview},
    {"ansi", "FILE", "--ansi=FILE",
     "also write the bulletin as ANSI to FILE (as NAME.ans in the\n"
     "bulletin directory, it is what ANSI callers see)",
     ApplyAnsi},
    {"html", "FILE", "--html=FILE", "also write the list as a web page to FILE", ApplyHtml},
    {"history", "FILE", "--history=FILE",
     "keep the history in FILE, not in ZOLT.HST here (its lock\n"
     "and what it cannot read go beside it, as .LCK and .BAD)",
     ApplyHistory},
    {"no-history", "", "--no-history",
     "read and keep no history (--hot and --today are refused, and\n"
     "a hot configuration's bulletin is not written)",
     ApplyNoHistory},
    {"help", "", "--help", "show this help and end", ApplyHelp},
    {"version", "", "--version", "show the version and end", ApplyVersion},
};

// Compares the whole name, letter case included, so --Help and a bare -- find nothing. The pointer
// goes into the constant table and stays valid.
const Option* FindOption(std::string_view name) {
  for (const Option& option : kOptions) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

// Starts from a fresh CommandLine, so nothing stored by the options before the fault reaches the
// caller.
CommandLine Refused(std::string message, bool withUsage = false) {
  CommandLine line;
  line.action = CommandLine::Action::kRefuse;
  line.refusal = std::move(message);
  line.refusalWithUsage = withUsage;
  return line;
}

// Expects the argument already upper-cased, which is how -h is matched by -H.
bool AsksForUsage(std::string_view upper) { return upper == "/?" || upper == "-?" || upper == "-H"; }

bool IsSetUpSwitch(std::string_view upper) { return upper == "-C" || upper == "/C"; }

}  // namespace

// classic.setUp is filled at the end of ReadCommandLine, so ask this only of a line it has
// returned. --all needs no test here, as it is refused beside --preview.
bool PreviewAlone(const CommandLine& line) {
  return line.preview && line.ansiFile.empty() && line.htmlFile.empty() && !line.classic.setUp && !line.today;
}

CommandLine ReadCommandLine(std::span<const std::string> arguments) {
  CommandLine line;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // One dash is not enough: -C is kept among the classic arguments, in its place.
    if (!argument.starts_with("--")) {
      line.arguments.push_back(argument);
      continue;
    }
    const std::string_view body = std::string_view(argument).substr(2);
    // Only the first '=' divides name and value, so --drive=C=/srv gives the name drive and the
    // value C=/srv.
    const std::size_t equals = body.find('=');
    const std::string_view name = body.substr(0, equals);
    const Option* option = FindOption(name);
    if (option == nullptr) return Refused(Fault("unknown option --" + std::string(name)));
    std::string_view value;
    if (option->value.empty()) {
      if (equals != std::string_view::npos) return Refused(Fault("--" + std::string(name) + " takes no value"));
    } else if (equals != std::string_view::npos) {
      value = body.substr(equals + 1);
    } else if (i + 1 < arguments.size()) {
      // Moves i on, so the value is not read again as an argument of its own. It is taken as it
      // stands, even when it begins with "--".
      value = arguments[++i];
    } else {
      return Refused(Fault("--" + std::string(name) + " needs a value (--" + std::string(name) + "=" +
                           std::string(option->value) + ")"));
    }
    if (std::optional<std::string> fault = option->apply(line, value)) return Refused(std::move(*fault));
    if (line.action != CommandLine::Action::kRun) return line;
  }

  // From here on the whole line has been read, so these checks give the same answer in whatever
  // order the options came.
  if (line.all) {
    // A request for the usage in first place is let through and answered by the loop below: --all
    // -h shows the help.
    if (!line.arguments.empty() && !AsksForUsage(UpperAscii(line.arguments.front()))) {
      return Refused(Fault("--all runs every configuration: it takes no configuration name and no -C"));
    }
    if (line.preview || !line.ansiFile.empty() || !line.htmlFile.empty() || line.hotDays != 0) {
      return Refused(Fault(
          "--all writes several bulletins: --preview, --ansi, --html and --hot take one configuration (a HOT= line "
          "in a configuration makes it hot)"));
    }
  }

  if (line.noHistory && (!line.historyFile.empty() || line.hotDays != 0)) {
    return Refused(Fault("--no-history keeps no history: --history and --hot need one"));
  }
  if (line.noHistory && line.today) return Refused(Fault("--today tries the history: --no-history reads none"));

  // Only the first two classic arguments are ever looked at.
  for (const std::string& argument : std::span(line.arguments).first(std::min<std::size_t>(line.arguments.size(), 2))) {
    // stem below is a view into this copy and lasts for this pass only; assigning it to
    // configuration copies the characters.
    const std::string upper = UpperAscii(argument);
    if (AsksForUsage(upper)) {
      line.action = CommandLine::Action::kHelp;
      return line;
    }
    if (IsSetUpSwitch(upper)) {
      line.classic.setUp = true;
      continue;
    }
    // games.cfg gives GAMES, and an argument without a dot is taken whole. .cfg and ../x are cut
    // to nothing and refused.
    const std::string_view stem = std::string_view(upper).substr(0, upper.find('.'));
    if (stem.empty() || stem.find_first_of("/\\") != std::string_view::npos) {
      return Refused("zolt: '" + argument + "' is not a configuration name: it must not be empty or hold / or \\",
                     true);
    }
    // A later name overwrites an earlier one, so A B gives B, while A -C keeps A and asks for the
    // set-up too.
    line.classic.configuration = stem;
  }
  return line;
}

std::string UsageText() {
  constexpr std::size_t kHelpColumn = 19;
  std::string usage =
      "Usage: zolt [OPTION]... [NAME] [-C]\n"
      "Writes the \"Top N popular files\" bulletin of a Renegade BBS. Run it in the\n"
      "board's main directory, the one that holds RENEGADE.DAT.\n"
      "\n"
      "  NAME             the configuration: NAME.CFG and NAME.OFF (ZOLT if not given)\n"
      "  -C, /C           run the set-up, even when the configuration exists\n"
      "  -h, -?, /?       show this help and end\n"
      "\n"
      "Options:\n";
  for (const Option& option : kOptions) {
    std::string left = "  " + std::string(option.shown);
    // Pads to 19 characters, or by one blank when the text is already that long: "  --help" has 8
    // characters and gets 11 blanks.
    left.resize(std::max(left.size() + 1, kHelpColumn), ' ');
    std::string_view help = option.help;
    // Writes the help up to each line feed, then drops that piece and the feed with it; the
    // condition sets end, which the loop's last step uses again.
    for (std::size_t end; (end = help.find('\n')) != std::string_view::npos; help.remove_prefix(end + 1)) {
      usage += left + std::string(help.substr(0, end)) + "\n";
      // Only the first line shows the option; the further ones get blanks, so that their text
      // starts in the same column.
      left.assign(kHelpColumn, ' ');
    }
    // Writes what follows the last line feed, or the whole help when it has none.
    usage += left + std::string(help) + "\n";
  }
  return usage;
}

std::string VersionText() {
  return "zolt " + std::string(kVersion) + "\nCopyright (c) the zolt authors. " + std::string(kLicence) + ".\n";
}

}  // namespace zolt
