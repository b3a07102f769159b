#include "app/run.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <new>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/output_paths.h"
#include "board/host_settings.h"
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
#include "ranking/history.h"
#include "ranking/history_store.h"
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
  WriteColoured(console, {{Colour::kLightBlue, "Showing bulletin: "}});
  console.SetColour(Colour::kLightCyan);
  console.Write(path);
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

// The web page's list, with each file's downloads at every snapshot of the
// history (tonight's last) when it holds a night before tonight.
render::FileList PageList(const RunSettings& settings, const RankingTable& table, HistoryStore& history,
                          const SnapshotBuilder& snapshot) {
  render::FileList list = ListOf(settings, table);
  const std::vector<Day>& days = history.Days();
  if (days.size() < 2) return list;
  list.historyDays.assign(days.begin(), days.end());
  std::vector<std::vector<std::uint32_t>> counts = history.CountsOfEach(RankedKeys(table, snapshot));
  for (std::size_t i = 0; i < list.files.size() && i < counts.size(); ++i) list.files[i].history = std::move(counts[i]);
  return list;
}

// The other forms of the bulletin that the line asks for, in paths of this
// machine (`system`, not resolved as the board's paths are). `history`
// holds tonight's snapshot already; `snapshot` the table's files in it.
void WriteRenditions(const CommandLine& line, const RunSettings& settings, const RankingTable& table,
                     HistoryStore& history, const SnapshotBuilder& snapshot, Console& console, FileSystem& files,
                     FileSystem& system) {
  if (!line.ansiFile.empty()) {
    WriteAnsiFile(ReadBulletin(settings, files), SauceOf(settings, table, Today()), line.ansiFile, console, system);
  }
  if (!line.htmlFile.empty()) {
    WriteWebPage(PageList(settings, table, history, snapshot), line.htmlFile, console, system);
  }
}

// The configuration's name in the history: its file's name without ".CFG",
// in capitals, as --all and a single run both name it.
std::string ListedName(const RunSettings& settings) {
  std::string_view name = settings.configFileName;
  name.remove_suffix(std::min<std::size_t>(name.size(), 4));
  return UpperAscii(name);
}

// Records in the history the bulletin just written for `settings`: its rows
// (the digests of the table's files' keys), those new since the list the
// history held for it marked, and the fingerprint of its bytes as they
// stand.
void RecordListed(HistoryStore& history, const RunSettings& settings, Day today, std::vector<std::uint64_t> rows,
                  FileSystem& files) {
  const std::string name = ListedName(settings);
  ListedBulletin listed;
  listed.day = today;
  listed.fingerprint =
      ChecksumOfFile(files, std::string(settings.bulletinDir) + std::string(settings.bulletinFileName));
  const ListedBulletin* before = history.BulletinOf(name);
  listed.compared = before != nullptr;
  listed.isNew = before != nullptr ? NewRows(rows, before->rowDigests) : std::vector<bool>(rows.size(), false);
  listed.rowDigests = std::move(rows);
  history.RecordBulletin(name, std::move(listed));
}

// The preview of a preview alone: its marks from the history as it is, when
// it can be read; a history that cannot be is no reason not to preview.
void MarkFromHistory(BulletinPreview& preview, const RunSettings& settings, FileSystem& files) {
  try {
    std::string damage;
    const HistoryStore history = HistoryStore::Read(files, damage);
    MarkNewFiles(preview, history.BulletinOf(ListedName(settings)));
  } catch (const FatalError&) {
    preview.newFiles.reset();
  }
}

// The day of tonight's snapshot: the one ZOLT_TODAY names (YYYY-MM-DD), so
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

// A hot run whose history holds nothing old enough yet: told instead of a
// bulletin, which stays as it was.
void ReportNoHistoryYet(const RunSettings& settings, Console& console) {
  console.NewLine();
  WriteColoured(console, {{Colour::kWhite, "No History Yet: "},
                          {Colour::kLightRed, UpperAscii(settings.bulletinDir + settings.bulletinFileName)},
                          {Colour::kCyan, " is not written.\n"},
                          {Colour::kCyan, "The history holds no night " + std::to_string(settings.hotDays) +
                                              " days ago yet; each run adds one.\n"}});
  console.SetColour(Colour::kLightGrey);
}

// What a run ranks against: for a hot one, the counts of the snapshots its
// period asks for.
std::optional<History::Since> SinceFor(const RunSettings& settings, HistoryStore& history, Day today) {
  if (settings.hotDays == 0) return std::nullopt;
  return history.CountsSince(today, settings.hotDays);
}

// Every configuration of the board from one scan: each bulletin written in
// turn, one that fails told on its own line without stopping the others.
// Returns the worst status among them.
int WriteEveryBulletin(const RunSettings& host, Console& console, FileSystem& files) {
  const std::vector<RunSettings> configurations = FindConfigurations(host, console, files);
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
  const Day today = SnapshotDay();
  HistoryStore history = LoadHistory(console, files);

  std::vector<RankingTable> tables;
  tables.reserve(configurations.size());
  std::vector<std::optional<History::Since>> since;
  since.reserve(configurations.size());
  std::vector<std::string> names;
  names.reserve(configurations.size());
  std::vector<ScanTarget> targets;
  for (const RunSettings& configuration : configurations) {
    tables.push_back(CreateRankingTable(configuration.requestedCount));
    since.push_back(SinceFor(configuration, history, today));
    const std::string& config = configuration.configFileName;
    names.push_back(config.substr(0, config.size() - 4));
    targets.push_back({&configuration.exclusions, &configuration.leftOut, &tables.back(),
                       since.back() ? &*since.back() : nullptr, names.back(), configuration.exclusionFileName});
  }
  history.BeginNight(today);
  SnapshotBuilder snapshot(history);
  ScanFileBasesFor(host, targets, console, files, &snapshot);
  std::vector<std::vector<std::uint64_t>> rows;
  rows.reserve(tables.size());
  for (const RankingTable& table : tables) rows.push_back(RankedDigests(table, snapshot));

  // Each step for every bulletin before the next step, so that the disk
  // takes them together; a bulletin that fails drops out with its report.
  std::vector<std::unique_ptr<ReplacementFile>> bulletins(configurations.size());
  std::vector<std::string> failures(configurations.size());
  for (std::size_t i = 0; i < configurations.size(); ++i) {
    if (since[i] && since[i]->lists.empty()) {
      failures[i] =
          "Not written: the history holds no night " + std::to_string(configurations[i].hotDays) + " days ago yet.";
    }
  }
  since.clear();  // the tables hold what they ranked; the history's merge wants the room
  int worst = kExitSuccess;
  auto each = [&](const std::function<void(std::size_t)>& step) {
    for (std::size_t i = 0; i < configurations.size(); ++i) {
      if (!failures[i].empty()) continue;
      try {
        step(i);
      } catch (const FatalError& failure) {
        bulletins[i].reset();
        failures[i] = failure.message;
        worst = std::max(worst, failure.status);
      }
    }
  };
  each([&](std::size_t i) { bulletins[i] = ComposeBulletin(configurations[i], tables[i], files); });
  each([&](std::size_t i) { bulletins[i]->Flush(); });
  each([&](std::size_t i) { bulletins[i]->Seal(); });
  // A break up to here leaves every old bulletin; from here on they go in
  // place, and the run ends as a complete one.
  console.ShutOutBreaks();
  each([&](std::size_t i) { bulletins[i]->Commit(); });

  console.NewLine();
  for (std::size_t i = 0; i < configurations.size(); ++i) {
    AnnounceBulletin(configurations[i], console);
    console.NewLine();
    if (!failures[i].empty()) {
      console.SetColour(Colour::kLightGrey);
      console.Write(failures[i]);
      console.NewLine();
    }
  }
  console.SetColour(Colour::kLightGrey);
  console.NewLine();
  console.NewLine();
  console.MoveCursor(1, console.CursorRow() - 2);
  history.EndNight();
  for (std::size_t i = 0; i < configurations.size(); ++i) {
    if (failures[i].empty()) RecordListed(history, configurations[i], today, std::move(rows[i]), files);
  }
  SaveHistory(history, console);
  return worst;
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
      LoadHostSettings(settings, console, files);
      resolver.LearnBoardPaths(settings.dataDir, settings.bulletinDir);
      if (PreviewAlone(line)) {
        resolver.RequireDrive(settings.bulletinDir);
        FindBulletin(settings, console, files, line.classic);
      } else if (line.all) {
        resolver.RequireDrive(settings.dataDir);
        resolver.RequireDrive(settings.bulletinDir);
        const int status = WriteEveryBulletin(settings, console, files);
        console.ReopenToBreaks();
        return status;
      } else {
        // A drive that nothing maps is told before the set-up asks anything.
        resolver.RequireDrive(settings.dataDir);
        resolver.RequireDrive(settings.bulletinDir);
        RunConfigurationStage(settings, console, files, line.classic);
        RequireOutputsOfTheirOwn(line, settings, files, system);
        const Day today = SnapshotDay();
        HistoryStore history = LoadHistory(console, files);
        std::optional<History::Since> since = SinceFor(settings, history, today);
        history.BeginNight(today);
        SnapshotBuilder snapshot(history);
        const RankingTable table = ScanFileBases(settings, console, files, since ? &*since : nullptr, &snapshot);
        const bool nothingOldEnough = since && since->lists.empty();
        since.reset();  // the table holds what it ranked; the history's merge wants the room
        if (nothingOldEnough) {
          ReportNoHistoryYet(settings, console);
          console.ShutOutBreaks();  // the history is the run's whole result
          history.EndNight();
          SaveHistory(history, console);
          console.ReopenToBreaks();
          return kExitSuccess;
        }
        WriteBulletin(settings, table, console, files);
        // Breaks stay shut out while the other forms follow the bulletin: they are part of the run's result.
        history.EndNight();
        WriteRenditions(line, settings, table, history, snapshot, console, files, system);
        RecordListed(history, settings, today, RankedDigests(table, snapshot), files);
        SaveHistory(history, console);
        console.ReopenToBreaks();  // they were shut out once the bulletin went in place
        resolver.Forget();         // the files just written may lie in a directory it has listed
        if (line.preview && preview != nullptr) {
          *preview = GatherPreview(settings, files);
          MarkNewFiles(**preview, history.BulletinOf(ListedName(settings)));
        }
        return kExitSuccess;
      }
      if (line.preview && preview != nullptr) {
        *preview = GatherPreview(settings, files);
        MarkFromHistory(**preview, settings, files);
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
