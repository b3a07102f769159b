// Existence checks, as every stage asks them.
#pragma once

#include <string>
#include <string_view>

#include "files/file_system.h"

namespace zolt {

// True when a directory entry of that name exists: a plain file, a
// directory, or anything else the directory holds. The path is used whole.
// Only "does not exist" is false: any other failure to look the path up is a
// FatalError with its number.
bool FileExists(FileSystem& files, std::string_view path);

}  // namespace zolt
