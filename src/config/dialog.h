// The interactive set-up: asks for the bulletin's name and how many files it
// lists, saves them in the configuration file, then asks base by base
// whether the bulletin includes it and saves the bases answered No in the
// exclusion file and the run's exclusion list.
#pragma once

namespace zolt {

class Console;
class FileSystem;
struct RunSettings;

// Runs the set-up in the console window. Afterwards both files are rewritten
// (the exclusion file empty when every base is included) and the exclusion
// list holds exactly the bases answered No. Ends the run through
// RequireBaseList when the file-base list is missing; by then the
// configuration file is already saved. A file that cannot be written or read
// is fatal, and a half-written file never replaces a good one.
void RunConfigurationDialog(RunSettings& settings, Console& console, FileSystem& files);

}  // namespace zolt
