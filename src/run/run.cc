#include "run/run.h"

#include <new>
#include <string>

#include "bulletin/bulletin.h"
#include "config/configuration.h"
#include "host/host_settings.h"
#include "ranking/scan.h"
#include "run/break_signal.h"
#include "run/console.h"
#include "run/file_io.h"
#include "run/multitasker.h"
#include "run/run_end.h"
#include "run/run_settings.h"

namespace zolt {
namespace {

// The title row above the working window, and the window itself (rows 5 to 25).
void PrepareScreen(Console& console) {
  console.SetColour(Colour::kLightGrey);
  console.ClearScreen();
  WriteColoured(console, {{Colour::kYellow, "Zoltmark"}, {Colour::kCyan, " - "}, {Colour::kLightRed, "Version 2.0"}});
  console.SetWindow(1, 5, 80, 25);
  console.ClearWindow();
}

void StartFreshLine(Console& console) {
  if (console.CursorColumn() != 1) console.NewLine();
}

void ReportFatal(Console& console, const FatalError& error) {
  StartFreshLine(console);
  console.SetColour(Colour::kLightGrey);
  std::string report = "Runtime error " + std::to_string(error.code) + ": " + std::string(DescribeRuntimeError(error.code));
  if (!error.detail.empty()) report += " (" + error.detail + ")";
  console.Write(report);
  console.NewLine();
}

// Runs `report` and gives `status`, even when the report itself cannot be
// written (a second Ctrl-C, a console that fails).
template <typename Report>
int Finish(int status, Report report) {
  try {
    report();
  } catch (...) {
  }
  return status;
}

}  // namespace

int Main(std::span<const std::string> arguments, Console& console) {
  RunSettings settings;
  try {
    // Board files are always opened read-only and unlocked (see RecordReader),
    // so the running board is neither blocked nor disturbed.
    settings.multitaskerPresent = DetectMultitasker();
    PrepareScreen(console);
    LoadHostSettings(settings, console);
    RunConfigurationStage(settings, console, arguments);
    const RankingTable table = ScanFileBases(settings, console);
    WriteBulletin(settings, table, console);
    return kExitSuccess;
  } catch (const RunStop& stop) {
    return stop.status;
  } catch (const BreakStop&) {
    ClearBreak();
    return Finish(kExitBreak, [&] {
      console.Write("^C");
      console.NewLine();
    });
  } catch (const InputEnded&) {
    return Finish(kExitInputEnded, [&] {
      StartFreshLine(console);
      console.SetColour(Colour::kLightGrey);
      console.Write("Input ended while waiting for an answer.");
      console.NewLine();
    });
  } catch (const FatalError& error) {
    return Finish(error.code, [&] { ReportFatal(console, error); });
  } catch (const std::bad_alloc&) {
    return Finish(203, [&] { ReportFatal(console, FatalError{203, {}}); });
  }
}

}  // namespace zolt
