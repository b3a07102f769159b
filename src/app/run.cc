#include "app/run.h"

#include <new>
#include <string>

#include "board/host_settings.h"
#include "bulletin/bulletin.h"
#include "config/configuration.h"
#include "console/break_signal.h"
#include "console/coloured_text.h"
#include "console/console.h"
#include "core/run_end.h"
#include "core/run_settings.h"
#include "ranking/scan.h"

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

// Writes the ending's message and gives its status, even when the message
// itself cannot be written (a second Ctrl-C, a console that fails).
int Finish(const RunEnd& end, Console& console) {
  ClearBreak();
  if (end.message.empty()) return end.status;
  try {
    if (!end.atCursor) {
      if (console.CursorColumn() != 1) console.NewLine();
      console.SetColour(Colour::kLightGrey);
    }
    console.Write(end.message);
    console.NewLine();
  } catch (...) {
  }
  return end.status;
}

}  // namespace

int Main(std::span<const std::string> arguments, Console& console, FileSystem& files) {
  RunSettings settings;
  try {
    try {
      PrepareScreen(console);
      LoadHostSettings(settings, console, files);
      RunConfigurationStage(settings, console, files, arguments);
      const RankingTable table = ScanFileBases(settings, console, files);
      WriteBulletin(settings, table, console, files);
      ClearBreak();  // breaks were shut out once the bulletin went in place
      return kExitSuccess;
    } catch (const std::bad_alloc&) {
      throw FatalError{203, {}};
    }
  } catch (const RunEnd& end) {
    return Finish(end, console);
  }
}

}  // namespace zolt
