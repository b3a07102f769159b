// ResolvingFileSystem: another file system seen through a PathResolver, so
// that every open and every existence check takes the board's stored paths
// (DOS drives, backslashes, any letter case) as they are.
#pragma once

#include <string>
#include <unordered_set>
#include <utility>

#include "files/file_system.h"
#include "files/path_resolver.h"

namespace zolt {

// Every path handed in is resolved before the call reaches `inner`; the
// temporary files it creates, and the paths Resolve gives, are paths of
// `inner` already and pass as they are. Creating, renaming or removing a file makes the resolver forget what
// it has listed. Resolving may throw UnmappedDrive.
class ResolvingFileSystem : public ForwardingFileSystem {
 public:
  ResolvingFileSystem(FileSystem& inner, PathResolver& resolver) : ForwardingFileSystem(inner), resolver_(resolver) {}

  int OpenRead(const std::string& path, FileHandle& handle) override;
  int GetPathInfo(const std::string& path, FileInfo& info) override;
  int Resolve(const std::string& path, std::string& resolved) override;
  int Identify(const std::string& path, FileIdentity& identity) override;
  int CreateBeside(const std::string& target, std::string& tempPath, FileHandle& handle) override;
  int Rename(const std::string& from, const std::string& to) override;
  int Remove(const std::string& path) override;
  int List(const std::string& directory, std::vector<std::string>& names) override;
  int EnterDirectory(const std::string& path) override;
  // Reads are `inner`'s as they are: only paths are resolved here.
  bool StartReader(std::function<void()> read, std::thread& thread) override {
    return inner().StartReader(std::move(read), thread);
  }
  // The number `inner` gives for the resolved path (so "file not found" and
  // "path not found" look at the right directory).
  int DosError(int error, FileOperation operation, const std::string& path) override;

 private:
  // True for a path of `inner` that this file system gave out: a temporary
  // file of CreateBeside, or what Resolve gave.
  bool IsInnerPath(const std::string& path) const;
  // `path` as `inner` names it: one of IsInnerPath as it is, any other
  // resolved.
  std::string ResolveUnlessInner(const std::string& path);

  PathResolver& resolver_;
  std::unordered_set<std::string> tempPaths_;  // made by CreateBeside, not yet renamed or removed
  std::unordered_set<std::string> resolved_;   // given by Resolve
};

}  // namespace zolt
