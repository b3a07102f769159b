// The run sequence: prepares the screen, then calls the stages in their fixed
// order with one RunSettings, and turns every way a run can end into its
// exit status.
#pragma once

#include <span>
#include <string>

namespace zolt {

class Console;
class FileSystem;

// `arguments` are the command-line arguments after the program name.
// Returns the exit status: 0 after a complete run, a reported stop or the
// quiet stop; 255 after Ctrl-C; the error number after a fatal error.
int Main(std::span<const std::string> arguments, Console& console, FileSystem& files);

}  // namespace zolt
