#include "app/run.h"

#include <ctime>
#include <new>
#include <ostream>
#include <string>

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
#include "ranking/scan.h"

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

// The other forms of the bulletin that the line asks for, in paths of this
// machine (`system`, not resolved as the board's paths are).
void WriteRenditions(const CommandLine& line, const RunSettings& settings, const RankingTable& table, Console& console,
                     FileSystem& files, FileSystem& system) {
  if (!line.ansiFile.empty()) {
    WriteAnsiFile(ReadBulletin(settings, files), SauceOf(settings, table, Today()), line.ansiFile, console, system);
  }
  if (!line.htmlFile.empty()) WriteWebPage(ListOf(settings, table), line.htmlFile, console, system);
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
  try {
    try {
      PrepareScreen(console);
      LoadHostSettings(settings, console, files);
      resolver.LearnBoardPaths(settings.dataDir, settings.bulletinDir);
      if (PreviewAlone(line)) {
        resolver.RequireDrive(settings.bulletinDir);
        FindBulletin(settings, console, files, line.classic);
      } else {
        // A drive that nothing maps is told before the set-up asks anything.
        resolver.RequireDrive(settings.dataDir);
        resolver.RequireDrive(settings.bulletinDir);
        RunConfigurationStage(settings, console, files, line.classic);
        RequireOutputsOfTheirOwn(line, settings, files, system);
        const RankingTable table = ScanFileBases(settings, console, files);
        WriteBulletin(settings, table, console, files);
        // Breaks stay shut out while the other forms follow the bulletin: they are part of the run's result.
        WriteRenditions(line, settings, table, console, files, system);
        console.ReopenToBreaks();  // they were shut out once the bulletin went in place
        resolver.Forget();         // the files just written may lie in a directory it has listed
      }
      if (line.preview && preview != nullptr) *preview = GatherPreview(settings, files);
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
