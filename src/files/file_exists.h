// Existence checks, as every stage asks them.
#pragma once

#include <string>
#include <string_view>

#include "files/file_system.h"

namespace zolt {

// The longest path the program hands to the file system; longer paths are cut.
inline constexpr std::size_t kMaxPathLength = 79;

// `path` as it is handed to the file system: its first 79 bytes.
std::string FileSystemPath(std::string_view path);

// True when a directory entry of that name exists (after cutting the path to
// 79 bytes): a plain file, a directory, or anything else the directory holds.
// Only "does not exist" is false: any other failure to look the path up is a
// FatalError with its number.
bool FileExists(FileSystem& files, std::string_view path);

}  // namespace zolt
