// Small text files of our own (the configuration and the exclusions): read
// whole, split into lines by the rules DOS editors follow.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "files/file_system.h"

namespace zolt {

// The largest text file the program reads; ours are a few lines long.
inline constexpr std::size_t kMaxTextFileSize = 1024 * 1024;
inline constexpr std::string_view kMaxTextFileSizeInWords = "1 MiB";

// The lines of a small text file: a line ends at CR (an LF right after it is
// skipped) or at a lone LF; a Ctrl-Z byte ends the file. A line end at the
// very end of the file does not start another line. Trailing spaces and tabs
// are not part of a line, nor is a UTF-8 byte-order mark at the start. Failures are fatal; so
// is a path that names anything but a regular file, or a file larger than
// kMaxTextFileSize (both FatalError 5, naming the file; the second reported
// as "File too large", with the limit).
std::vector<std::string> ReadTextLines(FileSystem& files, std::string_view path);
// The same rules applied to bytes already in memory.
std::vector<std::string> SplitTextLines(std::string_view content);

}  // namespace zolt
