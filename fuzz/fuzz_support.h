// What the fuzz targets share: a scratch directory that is the current one
// for the whole process, and a file system that keeps every run inside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_system.h"

namespace zolt::fuzz {

// Makes a fresh scratch directory the current one, once per process, and
// empties it on every later call.
void EnterEmptyScratchDirectory();

// Writes `bytes` to the relative `path` in the current directory, creating
// its directories.
void WriteFile(const std::string& path, std::string_view bytes);

// The input cut at each `separator`: the parts of a board or a run that a
// target builds from one input.
std::vector<std::string_view> SplitInput(std::span<const std::uint8_t> input, std::string_view separator,
                                         std::size_t maxParts);

// The system's file system, refusing any path that could leave the current
// directory (absolute, or with a ".." part): a fuzzed system record names
// any path at all.
class JailedFileSystem : public ForwardingFileSystem {
 public:
  JailedFileSystem() : ForwardingFileSystem(SystemFileSystem()) {}

  int OpenRead(const std::string& path, FileHandle& handle) override;
  // A path outside is missing.
  int GetPathInfo(const std::string& path, FileInfo& info) override;
  int Resolve(const std::string& path, std::string& resolved) override;
  int CreateBeside(const std::string& target, std::string& tempPath, FileHandle& handle) override;
  // Creating outside is refused; opening outside finds nothing.
  int OpenUpdate(const std::string& path, bool create, FileHandle& handle) override;
  // Nothing here needs to outlive the process: a no-op for a directory
  // inside ("" among them); one outside is refused.
  int SyncDirectory(const std::string& path) override;
  // Nothing here needs to outlive the process: a no-op.
  int Sync(FileHandle handle) override;
  int Rename(const std::string& from, const std::string& to) override;
  int Remove(const std::string& path) override;
  int List(const std::string& directory, std::vector<std::string>& names) override;
  // The run stays in its scratch directory: it may not change to another.
  int EnterDirectory(const std::string& path) override;
};

}  // namespace zolt::fuzz
