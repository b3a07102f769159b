// What the platform layer (posix/ or windows/, whichever the build takes)
// gives the entry point. The file system is SystemFileSystem (files/).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/preview.h"
#include "console/console.h"

namespace zolt {

// The console of a real run: a screen when standard output shows one that
// holds 80x25, plain text otherwise; keys from the keyboard, or from standard
// input when it is a pipe or a file. Destroying it puts the terminal or
// console back as it was found.
std::unique_ptr<Console> MakeSystemConsole();

// The screen a preview is shown on: standard output, in colour when it is a
// terminal that can show it, plain text otherwise, with keys for the pauses.
// REQUIRES: MakeSystemConsole was called (it prepares the signal handling).
std::unique_ptr<PreviewScreen> MakeSystemPreviewScreen();

// The command-line arguments after the program's name, as code page 437
// text (on POSIX, the bytes as they are).
std::vector<std::string> SystemArguments(int argc, char** argv);

// Readies standard output and error for the program's own bytes, before
// anything is written to them: line ends go out as they are written, LF
// alone (on POSIX there is nothing to do).
void PrepareStandardStreams();

// Readies the allocator for a run, which takes and gives back buffers of
// tens of kilobytes for each of thousands of lists: the memory given back
// stays the process's until it ends, rather than going back to the system
// and being asked for again each time.
void PrepareMemory();

}  // namespace zolt
