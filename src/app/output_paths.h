// The --ansi and --html files are paths of this machine, written after the
// bulletin. Neither may be a file that the run reads, writes or keeps
// otherwise (the board's own files and its scheme, the configuration, the exclusions and
// the single files left out, the bulletin, the history with its lock, its
// kept-aside bytes and the old segment files it converts, or the other of
// the two): written there, it would destroy it.
#pragma once

#include "config/options.h"
#include "core/run_settings.h"

namespace zolt {

class FileSystem;

// Throws a RunEnd with status 2 (as a refused option) and a message that
// names the option and the file it is, when --ansi or --html leads to a file
// of the run: the same file found through links, letter case, ".." or a
// drive, or for a file not there yet, the same name in the same directory.
// `files` sees the board's paths as it stores them; `system` is this
// machine's. Reads the file-base list (a fault there is fatal); writes
// nothing. REQUIRES: the configuration is loaded.
void RequireOutputsOfTheirOwn(const CommandLine& line, const RunSettings& settings, FileSystem& files,
                              FileSystem& system);

}  // namespace zolt
