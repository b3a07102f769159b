// The first stage of every run that opens the board's files: a run by root
// keeps to what the board's owner may read and write.
#pragma once

namespace zolt {

class Console;
class FileSystem;

// FileSystem::KeepToBoardOwner on the system's file system, in the board's
// main directory (the current one). When it fails, the run stops here, a
// reported stop that names the owner and the step that failed, before any
// file of the board is opened.
void KeepRunToBoardOwner(Console& console, FileSystem& system);

}  // namespace zolt
