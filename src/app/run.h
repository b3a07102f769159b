// The run sequence: prepares the screen, then calls the stages in their fixed
// order with one RunSettings, and turns every way a run can end into its
// exit status. Before it, the command line is read on plain streams.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>

#include "config/options.h"

namespace zolt {

class Console;
class FileSystem;

// The whole program for `arguments` (those after its name). Usage, version
// and refusals go to `out` and `err` before any console exists (a refusal is
// status 2, with nothing read or written); a run enters --board, takes the
// console from `makeConsole` and returns RunStages' status.
int Program(std::span<const std::string> arguments, std::ostream& out, std::ostream& err, FileSystem& files,
            const std::function<std::unique_ptr<Console>()>& makeConsole);

// The run that `line` asks for (REQUIRES: action kRun), every path of the
// board resolved as its drives and letter case say. Returns the exit status:
// 0 after a complete run, a reported stop or the quiet stop; 255 after
// Ctrl-C; the error number after a fatal error.
int RunStages(const CommandLine& line, Console& console, FileSystem& files);
// RunStages for `arguments` read as a command line that asks for a run, in the
// current directory.
int Main(std::span<const std::string> arguments, Console& console, FileSystem& files);

}  // namespace zolt
