// The host stage: loads the board's system record into the run settings, and
// the check that the board's file-base list is where the system record says.
#pragma once

namespace zolt {

class Console;
class FileSystem;
struct RunSettings;

// Fills layout, dataDir, bulletinDir and bbsName from the first record of
// "RENEGADE.DAT" in the current directory, read in layoutOption or else in the
// layout that the file's size gives; a longer file is accepted. A missing
// file, or one too short to hold a whole record of the layout, ends the run
// with a reported stop. Failing to open or close the file is fatal.
void LoadHostSettings(RunSettings& settings, Console& console, FileSystem& files);

// Ends the run with a reported stop unless dataDir + "FBASES.DAT" exists.
void RequireBaseList(const RunSettings& settings, Console& console, FileSystem& files);

}  // namespace zolt
