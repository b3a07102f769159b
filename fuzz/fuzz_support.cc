/*
 * Gives the fuzz targets a throwaway current directory, ways to fill it, and a file system
 * confined to it. A run empties the directory, cuts its input into parts, writes some of them as
 * files, then hands the program a JailedFileSystem over the same directory. Inside decides by the
 * text of a path alone, so the jail holds only while the scratch directory stays the current one,
 * which is why EnterDirectory refuses every path.
 */
#include "fuzz_support.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace zolt::fuzz {
namespace {

// True for a path that stays in the current directory: relative, no ".."
// part, no NUL byte.
bool Inside(std::string_view path) {
  // An empty path counts as outside, so a caller that means the current directory has to pass ".".
  if (path.empty() || path.front() == '/' || path.find('\0') != std::string_view::npos) return false;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    // Whole parts are compared: "a/../b" is refused even though it would stay inside, while "a..b"
    // passes.
    if (path.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

void EnterEmptyScratchDirectory() {
  static std::filesystem::path scratch;
  if (scratch.empty()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "zolt-fuzz-XXXXXX").string();
    // mkdtemp writes the name it chose over the X's in the buffer, so pattern is the real path
    // only after this call.
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    scratch = pattern;
    std::filesystem::current_path(scratch);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(scratch, ignored);
    });
    return;
  }
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(scratch, ignored)) {
    // A run may leave a directory its owner cannot read or write; without these bits remove_all
    // could not empty it, and its files would leak into the next input.
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ignored);
    std::filesystem::remove_all(entry.path(), ignored);
  }
}

void WriteFile(const std::string& path, std::string_view bytes) {
  const std::filesystem::path file(path);
  std::error_code ignored;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ignored);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string_view> SplitInput(std::span<const std::uint8_t> input, std::string_view separator,
                                         std::size_t maxParts) {
  std::string_view rest(reinterpret_cast<const char*>(input.data()), input.size());
  std::vector<std::string_view> parts;
  // At most maxParts - 1 cuts are made, so separators after those stay in the last part.
  while (parts.size() + 1 < maxParts) {
    const std::size_t at = rest.find(separator);
    if (at == std::string_view::npos) break;
    parts.push_back(rest.substr(0, at));
    rest.remove_prefix(at + separator.size());
  }
  parts.push_back(rest);
  // Missing parts become empty views, so callers may index up to maxParts - 1 unchecked: "a@@b"
  // cut at "@@" with maxParts 4 gives "a", "b", "", "". The views point into the input and must
  // not outlive it.
  parts.resize(maxParts);
  return parts;
}

int JailedFileSystem::OpenRead(const std::string& path, FileHandle& handle) {
  return Inside(path) ? inner().OpenRead(path, handle) : ENOENT;
}
int JailedFileSystem::GetPathInfo(const std::string& path, FileInfo& info) {
  if (Inside(path)) return inner().GetPathInfo(path, info);
  // Success with a default FileInfo is how a missing path is told here, unlike the ENOENT of
  // OpenRead.
  info = FileInfo{};
  return 0;
}
int JailedFileSystem::Resolve(const std::string& path, std::string& resolved) {
  return Inside(path) ? inner().Resolve(path, resolved) : ENOENT;
}
int JailedFileSystem::CreateBeside(const std::string& target, std::string& tempPath, FileHandle& handle) {
  return Inside(target) ? inner().CreateBeside(target, tempPath, handle) : EACCES;
}
int JailedFileSystem::OpenUpdate(const std::string& path, bool create, FileHandle& handle) {
  if (Inside(path)) return inner().OpenUpdate(path, create, handle);
  return create ? EACCES : ENOENT;
}
int JailedFileSystem::SyncDirectory(const std::string& path) { return path.empty() || Inside(path) ? 0 : EACCES; }
int JailedFileSystem::Sync(FileHandle) { return 0; }
int JailedFileSystem::Rename(const std::string& from, const std::string& to) {
  return Inside(from) && Inside(to) ? inner().Rename(from, to) : EACCES;
}
int JailedFileSystem::Remove(const std::string& path) { return Inside(path) ? inner().Remove(path) : EACCES; }
int JailedFileSystem::List(const std::string& directory, std::vector<std::string>& names) {
  return Inside(directory) ? inner().List(directory, names) : EACCES;
}
int JailedFileSystem::EnterDirectory(const std::string&) { return EACCES; }

}  // namespace zolt::fuzz
