#include "files/text_file.h"

#include "core/dos_errors.h"
#include "core/run_end.h"
#include "files/whole_file.h"

namespace zolt {
namespace {

// What an editor that saves UTF-8 may put at the start of a file.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Spaces and tabs that a hand edit left at a line's end are not part of it.
std::string_view WithoutTrailingBlanks(std::string_view line) {
  const std::size_t end = line.find_last_not_of(" \t");
  return line.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

}  // namespace

std::vector<std::string> SplitTextLines(std::string_view content) {
  if (const std::size_t eof = content.find('\x1a'); eof != std::string_view::npos) content = content.substr(0, eof);
  if (content.starts_with(kByteOrderMark)) content.remove_prefix(kByteOrderMark.size());
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < content.size()) {
    const std::size_t end = content.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(WithoutTrailingBlanks(content.substr(start)));
      break;
    }
    lines.emplace_back(WithoutTrailingBlanks(content.substr(start, end - start)));
    start = end + 1;
    if (content[end] == '\r' && start < content.size() && content[start] == '\n') ++start;
  }
  return lines;
}

std::vector<std::string> ReadTextLines(FileSystem& files, std::string_view path) {
  const std::string name(path);
  std::string content;
  switch (ReadWholeFile(files, name, kMaxTextFileSize, content)) {
    case WholeFile::kRead: break;
    case WholeFile::kNotRegular: throw FatalError{dos::kAccessDenied, "opening " + name + ": not a regular file"};
    case WholeFile::kTooLarge: throw FatalError{dos::kAccessDenied, "opening " + name + ": larger than 1 MiB"};
  }
  return SplitTextLines(content);
}

}  // namespace zolt
