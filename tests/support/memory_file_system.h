// MemoryFileSystem: a whole file system in memory, for the tests that would
// otherwise write files to a scratch directory only to have the program read
// them back. Paths are kept as they are given ("BULL/TOPTEN.asc"), with "/"
// between a directory and its entries and "" for the current directory;
// nothing is resolved. A file's FileInfo::modified is a count of the changes
// made to any file, not a time: it goes up with every change to the file.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_system.h"

namespace zolt::testing {

// The paths of the in-memory file systems: `path` without a trailing "/" and
// without a leading "./"; "." is "".
std::string NormalPath(std::string_view path);
// The path's directory: everything before its last "/", or "".
std::string DirectoryOf(std::string_view path);
// The names in `directory` of the files (the keys of `files`) and the
// directories there, for List. False when there is no such directory.
template <typename Files>
bool NamesIn(const std::string& directory, const Files& files, const std::set<std::string, std::less<>>& directories,
             std::vector<std::string>& names) {
  const std::string name = NormalPath(directory);
  if (!directories.contains(name)) return false;
  names.clear();
  const auto inside = [&](const std::string& path) {
    if (path.empty() || DirectoryOf(path) != name) return;
    names.push_back(path.substr(name.empty() ? 0 : name.size() + 1));
  };
  for (const auto& [path, file] : files) inside(path);
  for (const std::string& path : directories) inside(path);
  return true;
}

class MemoryFileSystem : public FileSystem {
 public:
  // Its error codes are the DOS numbers themselves, and DosError gives them
  // back as they are.
  static constexpr int kFileNotFound = 2;
  static constexpr int kPathNotFound = 3;
  static constexpr int kAccessDenied = 5;
  static constexpr int kInvalidHandle = 6;

  // Puts a file of `bytes` at `path`, in place of any file there, and the
  // directories above it.
  void AddFile(std::string_view path, std::string_view bytes);
  // Puts an empty directory at `path`, and the directories above it.
  void AddDirectory(std::string_view path);
  // The bytes of the file at `path`; empty when there is none.
  std::string Bytes(std::string_view path) const;
  bool HasFile(std::string_view path) const;
  // The paths of every file, in order.
  std::vector<std::string> FilePaths() const;
  // Handles open now.
  std::size_t openHandles() const { return handles_.size(); }

  int OpenRead(const std::string& path, FileHandle& handle) override;
  int Read(FileHandle handle, std::span<std::uint8_t> into, std::size_t& got) override;
  int ReadAt(FileHandle handle, std::uint64_t offset, std::span<std::uint8_t> into, std::size_t& got) override;
  int GetHandleInfo(FileHandle handle, FileInfo& info) override;
  int GetPathInfo(const std::string& path, FileInfo& info) override;
  // The temporary file is ".NAME.new" beside `target`.
  int CreateBeside(const std::string& target, std::string& tempPath, FileHandle& handle) override;
  int Write(FileHandle handle, std::span<const std::uint8_t> bytes, std::size_t& put) override;
  // A directory at `path` is kAccessDenied.
  int OpenUpdate(const std::string& path, bool create, FileHandle& handle) override;
  int WriteAt(FileHandle handle, std::uint64_t offset, std::span<const std::uint8_t> bytes, std::size_t& put) override;
  int Truncate(FileHandle handle, std::uint64_t size) override;
  // One handle holds the lock of a path at a time, until it is closed; any
  // handle, a reading one too, may take it.
  int TryLock(FileHandle handle, bool& taken) override;
  // Nothing to put on a disk: 0 for a directory that is there.
  int SyncDirectory(const std::string& path) override;
  int Sync(FileHandle handle) override;
  int Close(FileHandle handle) override;
  int Rename(const std::string& from, const std::string& to) override;
  int Remove(const std::string& path) override;
  int List(const std::string& directory, std::vector<std::string>& names) override;
  // Always "/": there is no directory to change to.
  int CurrentDirectory(std::string& path) override;
  int EnterDirectory(const std::string& path) override;
  int DosError(int error, FileOperation operation, const std::string& path) override;

 private:
  struct Open {
    std::string path;
    std::uint64_t position = 0;  // where a read goes on
    bool writing = false;        // CreateBeside's: Write only
    bool update = false;         // OpenUpdate's: reads and WriteAt, Truncate
  };

  // The file's kind at `path`.
  FileKind KindOf(const std::string& path) const;
  // A file may go at `path` only inside a directory that is there.
  int CheckDirectoryOf(const std::string& path) const;
  // The bytes of the file open for update as `handle`; nullptr for any
  // other handle, or when the file is gone.
  std::string* UpdateBytes(FileHandle handle);
  // Notes that the file at `path` has changed, for FileInfo::modified.
  void Touch(const std::string& path) { modified_[path] = ++clock_; }

  std::map<std::string, std::string, std::less<>> files_;
  std::map<std::string, std::int64_t, std::less<>> modified_;  // a file's path: its stamp from clock_
  std::set<std::string, std::less<>> directories_{""};
  std::map<FileHandle, Open> handles_;
  std::map<std::string, FileHandle, std::less<>> locks_;  // a path: the handle holding its lock
  FileHandle nextHandle_ = 3;
  std::int64_t clock_ = 0;  // counts the changes of files, as the stamps of FileInfo::modified
};

}  // namespace zolt::testing
