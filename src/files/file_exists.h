// The one file-system query that every stage shares.
#pragma once

#include <string>
#include <string_view>

namespace zolt {

// The longest path the program hands to the file system; longer paths are cut.
inline constexpr std::size_t kMaxPathLength = 79;

// `path` as it is handed to the file system: its first 79 bytes.
std::string FileSystemPath(std::string_view path);

// True when a directory entry of that name exists (after cutting the path to
// 79 bytes): a plain file, a directory, or anything else the directory holds.
bool FileExists(std::string_view path);

}  // namespace zolt
