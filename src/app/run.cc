#include "app/run.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <new>
#include <ostream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "app/board_owner.h"
#include "app/output_paths.h"
#include "app/tonight.h"
#include "board/host_settings.h"
#include "board/scheme.h"
#include "bulletin/bulletin.h"
#include "bulletin/renditions.h"
#include "config/configuration.h"
#include "console/coloured_text.h"
#include "console/console.h"
#include "core/dos_errors.h"
#include "core/run_end.h"
#include "core/run_settings.h"
#include "core/version.h"
#include "files/file_exists.h"
#include "files/path_resolver.h"
#include "files/resolving_file_system.h"
#include "history/digests.h"
#include "history/store.h"
#include "ranking/file_origins.h"
#include "ranking/scan.h"
#include "text/text.h"

namespace zolt {
namespace {

// The title row above the working window, and the window itself (rows 5 to 25).
void PrepareScreen(Console& console) {
  console.SetColour(Colour::kLightGrey);
  console.ClearScreen();
  const std::string version = "Version " + std::string(kRelease);
  WriteColoured(console, {{Colour::kYellow, "Zoltmark"}, {Colour::kCyan, " - "}, {Colour::kLightRed, version}});
  console.SetWindow(1, 5, kScreenColumns, kScreenRows);
  console.ClearWindow();
}

// A stored path on a drive that nothing maps: told in the pattern of every
// reported stop, with the option that names the drive.
[[noreturn]] void ReportUnmappedDrive(Console& console, const UnmappedDrive& drive) {
  if (console.CursorColumn() != 1) console.NewLine();
  const std::string letter(1, drive.letter);
  const std::string holds = "The board names " + drive.path + ".\n";
  const std::string advice =
      "Start zolt with --drive " + letter + "=DIRECTORY, the directory mounted as " + letter + ":.\n";
  ReportStop(console, "Drive Not Mapped: ", letter + ":", {{Colour::kCyan, holds}, {Colour::kCyan, advice}});
}

// A relative drive directory names a place from where the program was
// started, before it enters the board's directory.
void AnchorDrives(CommandLine& line, FileSystem& files) {
  std::string here;
  if (files.CurrentDirectory(here) != 0) return;
  for (DriveMapping& drive : line.drives) {
    if (!drive.directory.starts_with('/')) drive.directory = here + "/" + drive.directory;
  }
}

// A preview alone: the bulletin that the configuration names, as it is.
// A configuration or a bulletin that is not there yet is told as a reported
// stop, with what writes it.
void FindBulletin(RunSettings& settings, Console& console, FileSystem& files, const ClassicArguments& arguments) {
  LoadConfigurationToPreview(settings, console, files, arguments);
  const std::string path = std::string(settings.bulletinDir) + std::string(settings.bulletinFileName);
  // The file as it is named on the disk, as the preview's other lines name it.
  WriteColoured(console, {{Colour::kLightBlue, "Showing bulletin: "}, Name(Colour::kLightCyan, path)});
  console.NewLine();
  if (!FileExists(files, path)) {
    // Without its directory no run could write it: that is what to mend first.
    const std::string directory(settings.bulletinDir);
    if (!directory.empty() && !FileExists(files, directory)) {
      ReportStop(console, "Directory Not Found: ", directory,
                 {{Colour::kCyan, "RENEGADE.DAT names it as the bulletin directory: create it, then run\n" +
                                      CommandFor(arguments) + " without --preview to write the bulletin.\n"}});
    }
    ReportStop(console, "File Not Found: ", path,
               {{Colour::kCyan, "Run " + CommandFor(arguments) + " without --preview to write the bulletin.\n"}});
  }
  console.SetColour(Colour::kLightGrey);
}

// The date of this machine's day, as CCYYMMDD.
std::string Today() {
  const std::time_t now = std::time(nullptr);
  char date[9] = {};
  if (const std::tm* local = std::localtime(&now);
      local == nullptr || std::strftime(date, sizeof date, "%Y%m%d", local) != 8) {
    return "";
  }
  return date;
}

// The history's lines on the screen: one each, the file named.
void ShowNotes(Console& console, const std::vector<HistoryNote>& notes) {
  for (const HistoryNote& note : notes) {
    if (console.CursorColumn() != 1) console.NewLine();
    WriteColoured(console, {{Colour::kWhite, note.headline + ": "},
                            Name(Colour::kLightRed, note.file),
                            {Colour::kCyan, " ("},
                            Name(Colour::kCyan, note.detail),  // it may name a list
                            {Colour::kCyan, ")\n"}});
  }
  console.SetColour(Colour::kLightGrey);
}

// How long a run waits for another run's lock on the history: a minute, or
// what ZOLT_LOCK_WAIT says in seconds (for the tests, as ZOLT_TODAY).
std::chrono::milliseconds LockWaitLimit() {
  if (const char* given = std::getenv("ZOLT_LOCK_WAIT"); given != nullptr) {
    char* end = nullptr;
    const long seconds = std::strtol(given, &end, 10);
    if (end != given && *end == '\0' && seconds >= 0 && seconds <= 3600) return std::chrono::seconds(seconds);
  }
  return std::chrono::seconds(60);
}

// The day of tonight's night: the one ZOLT_TODAY names (YYYY-MM-DD), so
// that tests can run night after night; otherwise the machine's clock, in
// its own time zone.
Day SnapshotDay() {
  if (const char* given = std::getenv("ZOLT_TODAY"); given != nullptr) {
    int year = 0;
    unsigned month = 0;
    unsigned day = 0;
    char dash1 = 0;
    char dash2 = 0;
    std::istringstream in(given);
    if (in >> year >> dash1 >> month >> dash2 >> day && dash1 == '-' && dash2 == '-') {
      const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(month), std::chrono::day(day)};
      if (date.ok()) return static_cast<Day>(std::chrono::sys_days(date).time_since_epoch().count());
    }
  }
  const std::time_t now = std::time(nullptr);
  const std::tm* local = std::localtime(&now);
  if (local == nullptr) return static_cast<Day>(now / 86400);
  const std::chrono::year_month_day date{std::chrono::year(local->tm_year + 1900),
                                         std::chrono::month(static_cast<unsigned>(local->tm_mon + 1)),
                                         std::chrono::day(static_cast<unsigned>(local->tm_mday))};
  return static_cast<Day>(std::chrono::sys_days(date).time_since_epoch().count());
}

// The configuration's name in the history: its file's name without ".CFG",
// in capitals, as --all and a single run both name it.
std::string ListedName(const RunSettings& settings) {
  std::string_view name = settings.configFileName;
  name.remove_suffix(std::min<std::size_t>(name.size(), 4));
  return UpperAscii(name);
}

// The history a run uses (at --history, or ZOLT.HST beside the
// configurations; none with --no-history), its lines shown. With
// `keepNight`, its lock is taken, waited for as LockWaitLimit says; a run
// of --today says that it keeps nothing.
std::unique_ptr<History> OpenHistory(const CommandLine& line, bool keepNight, Console& console, FileSystem& system) {
  if (line.noHistory) return History::None(system);
  HistoryOptions options;
  options.keepNight = keepNight;
  options.wait.limit = LockWaitLimit();
  const HistoryPaths paths = HistoryPathsFor(line.historyFile.empty() ? kHistoryFileName : line.historyFile);
  options.wait.waiting = [&console, &paths, limit = options.wait.limit] {
    if (console.CursorColumn() != 1) console.NewLine();
    WriteColoured(console, {{Colour::kLightBlue, "Waiting for another run of zolt to finish with "},
                            Name(Colour::kLightCyan, paths.file),
                            {Colour::kLightBlue, " (up to " + SecondsText(limit) + ")\n"}});
    console.SetColour(Colour::kLightGrey);
  };
  options.wait.pulse = [&console] { console.Pulse(); };
  std::vector<HistoryNote> notes;
  std::unique_ptr<History> history = History::Open(system, paths, options, notes);
  if (line.today) notes.push_back({"History Not Saved", paths.file, "--today only tries it: this night is not kept"});
  ShowNotes(console, notes);
  return history;
}

// The web page's list, with each file's downloads at every night of the
// history (tonight's last) when it holds a night before tonight.
render::FileList PageList(const RunSettings& settings, const RankingTable& table, History& history,
                          const FileOrigins& origins) {
  render::FileList list = ListOf(settings, table);
  const std::vector<Day> days = history.Days();
  if (days.size() < 2 || !history.recording()) return list;
  list.historyDays.assign(days.begin(), days.end());
  std::vector<Series> counts = history.SeriesOf(RankedKeys(table, origins));
  for (std::size_t i = 0; i < list.files.size() && i < counts.size(); ++i) list.files[i].history = std::move(counts[i]);
  return list;
}

// The other forms of the bulletin that the line asks for, in paths of this
// machine (`system`, not resolved as the board's paths are).
void WriteRenditions(const CommandLine& line, const RunSettings& settings, const RankingTable& table, History& history,
                     const FileOrigins& origins, Console& console, FileSystem& files, FileSystem& system) {
  if (line.ansiFile.empty() && line.htmlFile.empty()) return;
  const render::Scheme scheme = ReadBoardScheme(settings.dataDir, files);
  if (!line.ansiFile.empty()) {
    WriteAnsiFile(ReadBulletin(settings, files), SauceOf(settings, table, Today()), scheme, line.ansiFile, console,
                  system);
  }
  if (!line.htmlFile.empty()) {
    render::FileList list = PageList(settings, table, history, origins);
    list.scheme = scheme;
    WriteWebPage(list, line.htmlFile, console, system);
  }
}

// Records in the history the bulletin just written for `settings`: its rows
// (the digests of the table's files' keys), those new since the list the
// history held for it marked, and the fingerprint of its bytes as they
// stand.
void RecordListed(History& history, const RunSettings& settings, Day today, std::vector<std::uint64_t> rows,
                  FileSystem& files) {
  const std::string name = ListedName(settings);
  ListedBulletin listed;
  listed.day = today;
  listed.fingerprint =
      ChecksumOfFile(files, std::string(settings.bulletinDir) + std::string(settings.bulletinFileName));
  const std::optional<ListedBulletin> before = history.LastBulletin(name);
  listed.compared = before.has_value();
  listed.isNew = before ? NewRows(rows, before->rowDigests) : std::vector<bool>(rows.size(), false);
  listed.rowDigests = std::move(rows);
  history.RecordBulletin(name, std::move(listed));
}

// The preview of a preview alone: its marks from the history as it is, when
// it can be read; a history that cannot be is no reason not to preview.
void MarkFromHistory(BulletinPreview& preview, const CommandLine& line, const RunSettings& settings,
                     FileSystem& system) {
  if (line.noHistory) return;
  std::vector<HistoryNote> notes;
  HistoryOptions options;
  options.keepNight = false;
  const std::unique_ptr<History> history = History::Open(
      system, HistoryPathsFor(line.historyFile.empty() ? kHistoryFileName : line.historyFile), options, notes);
  const std::optional<ListedBulletin> listed = history->LastBulletin(ListedName(settings));
  MarkNewFiles(preview, listed ? &*listed : nullptr);
}

// A hot run whose history holds nothing old enough yet: told instead of a
// bulletin, which stays as it was.
void ReportNoHistoryYet(const RunSettings& settings, Console& console) {
  console.NewLine();
  WriteColoured(console, {{Colour::kWhite, "No History Yet: "},
                          Name(Colour::kLightRed, UpperAscii(settings.bulletinDir + settings.bulletinFileName)),
                          {Colour::kCyan, " is not written.\n"},
                          {Colour::kCyan, "The history holds no night " + std::to_string(settings.hotDays) +
                                              " days ago yet; each run adds one.\n"}});
  console.SetColour(Colour::kLightGrey);
}

// Why a hot bulletin cannot be ranked tonight, or nothing: the end of "a
// hot bulletin ranks by the history, and ...".
std::optional<std::string> HotFault(const CommandLine& line, const History& history, bool night) {
  if (line.noHistory) return "--no-history keeps none.";
  if (!history.readable()) return "it cannot be read (see above).";
  if (!night) return "tonight's date is before its newest night (see above).";
  return std::nullopt;
}

// A single run's hot bulletin that cannot be ranked: a reported stop.
[[noreturn]] void ReportHotFault(const RunSettings& settings, const std::string& fault, Console& console) {
  if (console.CursorColumn() != 1) console.NewLine();
  ReportStop(console, "Not Written: ", UpperAscii(settings.bulletinDir + settings.bulletinFileName),
             {{Colour::kCyan, "A hot bulletin ranks by the history, and " + fault + "\n"}});
}

// What a single run leaves for its preview: whether the bulletin was
// written, and its list as the history recorded it.
struct Written {
  bool bulletin = false;
  std::optional<ListedBulletin> listed;
};

// A hot bulletin that cannot be ranked tonight: not written. A single run's
// is a reported stop; --all tells it on the bulletin's line.
void RefuseHot(Tonight& bulletin, const std::string& fault, bool single, Console& console) {
  if (single) ReportHotFault(bulletin.settings, fault, console);
  bulletin.notWritten = "a hot bulletin ranks by the history, and " + fault;
  bulletin.status = kExitReportedStop;
}

// What each hot bulletin ranks against, today.
void RankAgainst(std::vector<Tonight>& bulletins, const CommandLine& line, History& history, Day today, bool single,
                 Console& console) {
  for (Tonight& bulletin : bulletins) {
    if (bulletin.settings.hotDays == 0) continue;
    if (const std::optional<std::string> fault = HotFault(line, history, true)) {
      RefuseHot(bulletin, *fault, single, console);
    } else {
      bulletin.since = history.BaselineFor(today, bulletin.settings.hotDays);
    }
  }
}

// The tables of the bulletins still to be written, as the scan's targets.
// A hot one on a night the history does not take is refused.
std::vector<ScanTarget> TargetsOf(std::vector<Tonight>& bulletins, const CommandLine& line, const History& history,
                                  bool night, bool single, Console& console) {
  std::vector<ScanTarget> targets;
  for (Tonight& bulletin : bulletins) {
    if (bulletin.since && !night) RefuseHot(bulletin, *HotFault(line, history, night), single, console);
    if (!bulletin.notWritten.empty()) continue;
    bulletin.table = CreateRankingTable(bulletin.settings.requestedCount);
    targets.push_back({&bulletin.settings.exclusions, &bulletin.settings.leftOut, &*bulletin.table,
                       bulletin.since ? &*bulletin.since : nullptr, bulletin.name, bulletin.settings.exclusionFileName,
                       bulletin.settings.leftOutFileName});
  }
  return targets;
}

// The hot bulletins whose history holds no night old enough yet, or whose
// bases that night read none of, are not written: a single run says so
// instead of writing its bulletin, and returns true, as its night is then
// the run's whole result.
bool NoHistoryYet(std::vector<Tonight>& bulletins, bool single, Console& console) {
  for (Tonight& bulletin : bulletins) {
    if (!bulletin.notWritten.empty() || !bulletin.since) continue;
    if (!bulletin.since->empty() && bulletin.since->Ranked()) continue;
    if (single) {
      ReportNoHistoryYet(bulletin.settings, console);
      return true;
    }
    bulletin.notWritten = "No History Yet";
  }
  return false;
}

// Commits the history's night and shows its lines; breaks are shut out
// meanwhile, as the night is part of the run's result.
void CommitNight(History& history, Console& console) {
  console.ShutOutBreaks();
  std::vector<HistoryNote> notes;
  history.Commit(notes);
  ShowNotes(console, notes);
  console.ReopenToBreaks();
}

// The night of a run: the history opened, what each hot bulletin ranks
// against, one scan for every bulletin, the bulletins written (and for a
// single run its other forms), each recorded in the history, and the
// history's night committed. A single run's faults are reported stops;
// --all tells each bulletin's on its line and goes on with the others. A
// single run fills `written`.
int RunNight(const CommandLine& line, const RunSettings& host, std::vector<Tonight> bulletins, Console& console,
             FileSystem& files, FileSystem& system, Written* written = nullptr) {
  const bool single = !line.all;
  const Day today = line.today ? static_cast<Day>(*line.today) : SnapshotDay();
  // A night tried by hand is read but never kept: it takes no lock.
  const std::unique_ptr<History> history = OpenHistory(line, !line.today, console, system);
  RankAgainst(bulletins, line, *history, today, single, console);
  std::vector<HistoryNote> notes;
  const bool night = history->BeginNight(today, notes);
  ShowNotes(console, notes);
  const std::vector<ScanTarget> targets = TargetsOf(bulletins, line, *history, night, single, console);
  FileOrigins origins;
  ScanFileBasesFor(host, targets, console, files, night ? history.get() : nullptr, night ? &origins : nullptr);
  if (NoHistoryYet(bulletins, single, console)) {
    CommitNight(*history, console);
    return kExitSuccess;
  }
  for (Tonight& bulletin : bulletins) bulletin.since.reset();  // the tables hold what they ranked
  const int worst = WriteEach(bulletins, single, console, files);
  // Breaks stay shut out while the other forms and the history follow the
  // bulletin: they are part of the run's result.
  if (single) {
    const Tonight& only = bulletins.front();
    WriteRenditions(line, only.settings, *only.table, *history, origins, console, files, system);
  }
  for (Tonight& bulletin : bulletins) {
    if (night && bulletin.Written()) {
      RecordListed(*history, bulletin.settings, today, RankedDigests(*bulletin.table, origins), files);
    }
  }
  CommitNight(*history, console);
  if (single && written != nullptr) {
    written->bulletin = true;
    // Marks only where tonight's list was recorded: an older one would mark what was new then.
    if (night) written->listed = history->LastBulletin(ListedName(bulletins.front().settings));
  }
  return worst;
}

// Every configuration of the board, as --all finds them; `refused` tells
// whether one was refused (its report shown). None to write ends the run:
// with status 1 after a refusal, quietly otherwise.
std::vector<Tonight> EveryConfiguration(const RunSettings& host, Console& console, FileSystem& files, bool& refused) {
  const FoundConfigurations found = FindConfigurations(host, console, files);
  const std::vector<RunSettings>& configurations = found.configurations;
  refused = found.refused;
  if (configurations.empty() && refused) throw RunStop{};
  if (configurations.empty()) {
    if (console.CursorColumn() != 1) console.NewLine();
    WriteColoured(console,
                  {{Colour::kWhite, "No Configuration Found\n\n"},
                   {Colour::kCyan, "--all runs every NAME.CFG here that holds a bulletin name and a count and has\n"},
                   {Colour::kCyan, "its NAME.OFF beside it. Run zolt NAME once to set one up.\n"}});
    console.SetColour(Colour::kLightGrey);
    QuietStop();
  }
  RequireBaseList(configurations.front(), console, files);
  std::vector<Tonight> bulletins;
  bulletins.reserve(configurations.size());
  for (const RunSettings& configuration : configurations) {
    const std::string& config = configuration.configFileName;
    bulletins.push_back({configuration, std::nullopt, std::nullopt, config.substr(0, config.size() - 4), {}, {}, 0});
  }
  return bulletins;
}

}  // namespace

int Program(std::span<const std::string> arguments, std::ostream& out, std::ostream& err, FileSystem& files,
            const std::function<std::unique_ptr<Console>()>& makeConsole,
            const std::function<std::unique_ptr<PreviewScreen>()>& makePreviewScreen) {
  CommandLine line = ReadCommandLine(arguments);
  switch (line.action) {
    case CommandLine::Action::kHelp: out << UsageText() << std::flush; return kExitSuccess;
    case CommandLine::Action::kVersion: out << VersionText() << std::flush; return kExitSuccess;
    case CommandLine::Action::kRefuse:
      err << line.refusal << "\n";
      if (line.refusalWithUsage) err << "\n" << UsageText();
      err << std::flush;
      return kExitUsage;
    case CommandLine::Action::kRun: break;
  }
  if (!line.boardDir.empty()) {
    if (!files.NativeDosPaths()) AnchorDrives(line, files);
    if (const int error = files.EnterDirectory(line.boardDir); error != 0) {
      // A directory that is not there is DOS's "path not found", whatever is above it.
      const int code = files.DosError(error, FileOperation::kOpen, line.boardDir);
      err << "zolt: cannot enter the board's directory " << line.boardDir << ": "
          << DescribeRuntimeError(code == 2 ? 3 : code) << "\n"
          << std::flush;
      return kExitUsage;
    }
  }
  std::optional<BulletinPreview> preview;
  int status = kExitSuccess;
  {
    // The console puts the terminal back when it goes, whatever the way out.
    const std::unique_ptr<Console> console = makeConsole();
    status = RunStages(line, *console, files, &preview);
  }
  if (!preview) return status;
  // A break during the preview ends only the preview: the run's result (the
  // new bulletin in place) is what the status tells.
  const std::unique_ptr<PreviewScreen> screen = makePreviewScreen();
  ShowPreview(*preview, *screen);
  return status;
}

int RunStages(const CommandLine& line, Console& console, FileSystem& system, std::optional<BulletinPreview>* preview) {
  PathResolver resolver(system, line.drives);
  ResolvingFileSystem files(system, resolver);
  RunSettings settings;
  settings.layoutOption = line.layout;
  settings.hotDays = line.hotDays;
  try {
    try {
      PrepareScreen(console);
      KeepRunToBoardOwner(console, system);
      LoadHostSettings(settings, console, files);
      resolver.LearnBoardPaths(settings.dataDir, settings.bulletinDir);
      if (PreviewAlone(line)) {
        resolver.RequireDrive(settings.bulletinDir);
        FindBulletin(settings, console, files, line.classic);
      } else if (line.all) {
        resolver.RequireDrive(settings.dataDir);
        resolver.RequireDrive(settings.bulletinDir);
        bool refused = false;
        std::vector<Tonight> bulletins = EveryConfiguration(settings, console, files, refused);
        const int status = RunNight(line, settings, std::move(bulletins), console, files, system);
        console.ReopenToBreaks();
        // A configuration refused ends the run as it would end a single run of it.
        return std::max(status, refused ? kExitReportedStop : kExitSuccess);
      } else {
        // A drive that nothing maps is told before the set-up asks anything.
        resolver.RequireDrive(settings.dataDir);
        resolver.RequireDrive(settings.bulletinDir);
        RunConfigurationStage(settings, console, files, line.classic);
        RequireOutputsOfTheirOwn(line, settings, files, system);
        Written written;
        std::vector<Tonight> one;
        one.push_back(Tonight{settings, std::nullopt, std::nullopt, {}, {}, {}, 0});
        const int status = RunNight(line, settings, std::move(one), console, files, system, &written);
        resolver.Forget();  // the files just written may lie in a directory it has listed
        if (line.preview && preview != nullptr && written.bulletin) {
          *preview = GatherPreview(settings, files);
          MarkNewFiles(**preview, written.listed ? &*written.listed : nullptr);
        }
        return status;
      }
      if (line.preview && preview != nullptr) {
        *preview = GatherPreview(settings, files);
        MarkFromHistory(**preview, line, settings, system);
      }
      return kExitSuccess;
    } catch (const std::bad_alloc&) {
      throw FatalError{dos::kOutOfMemory, {}};
    } catch (const UnmappedDrive& drive) {
      ReportUnmappedDrive(console, drive);
    }
  } catch (const RunEnd& end) {
    return console.EndRun(end);
  }
}

int Main(std::span<const std::string> arguments, Console& console, FileSystem& files) {
  const CommandLine line = ReadCommandLine(arguments);
  if (line.action != CommandLine::Action::kRun) return kExitUsage;
  return RunStages(line, console, files);
}

}  // namespace zolt
