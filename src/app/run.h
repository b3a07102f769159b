// The run sequence: prepares the screen, then calls the stages in their fixed
// order with one RunSettings, and turns every way a run can end into its
// exit status. Before it, the command line is read on plain streams.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "app/preview.h"
#include "config/options.h"

namespace zolt {

class Console;
class FileSystem;

// The whole program for `arguments` (those after its name). Usage, version
// and refusals go to `out` and `err` before any console exists (a refusal is
// status 2, with nothing read or written); a run enters --board, takes the
// console from `makeConsole` and returns RunStages' status. A preview comes
// once that console is gone, on the screen from `makePreviewScreen`; Ctrl-C
// there ends the preview and leaves the status the run's.
int Program(std::span<const std::string> arguments, std::ostream& out, std::ostream& err, FileSystem& files,
            const std::function<std::unique_ptr<Console>()>& makeConsole,
            const std::function<std::unique_ptr<PreviewScreen>()>& makePreviewScreen);

// The run that `line` asks for (REQUIRES: action kRun), every path of the
// board resolved as its drives and letter case say; the --ansi and --html
// files are paths of this machine, written after the bulletin. A preview
// alone (PreviewAlone) reads the system record and the configuration and
// finds the bulletin, without a scan. Returns the exit status: 0 after a
// complete run or the quiet stop, 1 after a reported stop; 255 after Ctrl-C; the
// error number after a fatal error. When the line asks for the preview and
// the run got the bulletin written or found, `preview` receives it.
int RunStages(const CommandLine& line, Console& console, FileSystem& files,
              std::optional<BulletinPreview>* preview = nullptr);
// RunStages for `arguments` read as a command line that asks for a run, in the
// current directory.
int Main(std::span<const std::string> arguments, Console& console, FileSystem& files);

}  // namespace zolt
