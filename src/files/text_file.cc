#include "files/text_file.h"

#include <array>
#include <cstdint>

#include "core/run_end.h"

namespace zolt {
namespace {

// DOS's "File access denied", for a file that is not one to read as text.
constexpr int kAccessDenied = 5;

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
  FileHandle handle = -1;
  if (const int error = files.OpenRead(name, handle); error != 0) FailFile(files, error, FileOperation::kOpen, name);
  const auto fail = [&](int error, FileOperation operation) {
    files.Close(handle);
    FailFile(files, error, operation, name);
  };
  const auto refuse = [&](std::string_view why) {
    files.Close(handle);
    throw FatalError{kAccessDenied, "opening " + name + ": " + std::string(why)};
  };
  FileInfo info;
  if (const int error = files.GetHandleInfo(handle, info); error != 0) fail(error, FileOperation::kOpen);
  if (info.kind != FileKind::kRegular) refuse("not a regular file");
  std::string content;
  std::array<std::uint8_t, 8192> block{};
  for (;;) {
    std::size_t got = 0;
    if (const int error = files.Read(handle, block, got); error != 0) fail(error, FileOperation::kRead);
    if (got == 0) break;
    content.append(reinterpret_cast<const char*>(block.data()), got);
    if (content.size() > kMaxTextFileSize) refuse("larger than 1 MiB");
  }
  if (const int error = files.Close(handle); error != 0) FailFile(files, error, FileOperation::kClose, name);
  return SplitTextLines(content);
}

}  // namespace zolt
