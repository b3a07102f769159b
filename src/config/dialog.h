// The interactive set-up: asks for the bulletin's name and how many files it
// lists, then base by base whether the bulletin includes it; then saves the
// bases answered No in the exclusion file and the run's exclusion list, and
// the name and count in the configuration file.
#pragma once

namespace zolt {

class Console;
class FileSystem;
struct RunSettings;

// Runs the set-up in the console window. Afterwards both files are rewritten
// (the exclusion file empty when every base is included) and the exclusion
// list holds exactly the bases answered No. Nothing is saved until the last
// answer is in: a set-up that ends early (input that ends, a break, a
// signal, a missing file-base list, which ends the run through
// RequireBaseList) leaves both files as they were. The exclusion file is
// saved before the configuration, each replaced whole. A file that cannot
// be written or read is fatal, and a half-written file never replaces a
// good one.
void RunConfigurationDialog(RunSettings& settings, Console& console, FileSystem& files);

}  // namespace zolt
