// Reading a whole file of bounded size: the program's own text files and the
// bulletin it wrote, read back.
#pragma once

#include <cstdint>
#include <string>

#include "files/file_system.h"

namespace zolt {

// What ReadWholeFile found at the path.
enum class WholeFile { kRead, kNotRegular, kTooLarge };

// Reads the file at `path` into `bytes`, whole, when it is a regular file of
// at most `maxSize` bytes (a file that grows past that while it is read
// counts as too large); otherwise `bytes` is left empty and the result says
// why. A failure of the file system is fatal (FailFile, naming `path`; the
// look at what the open file is counts as opening it). The file is closed on
// every way out.
WholeFile ReadWholeFile(FileSystem& files, const std::string& path, std::uint64_t maxSize, std::string& bytes);

}  // namespace zolt
