// CrashFileSystem: a file system in memory that can lose its power, for the
// tests that stop a run at every step and require what it keeps of its own
// to be as it was before the run or as the run left it, never between.
//
// It keeps what a disk keeps: files are inodes, each with the bytes it has
// now and the bytes it had at its last Sync; a directory's entries (name to
// inode) as they stand and as they were at the directory's last
// SyncDirectory. As on Linux, a file that is created, renamed or removed
// stays so after a power cut only once its directory is synced: syncing the
// file itself is not enough. Crash() puts back what the disk held, and the
// rest (writes, truncations, names not yet synced) is lost.
//
// Paths are kept as MemoryFileSystem keeps them ("HIST/ZOLT.HST", with "/"
// between a directory and its entries and "" for the current directory),
// and so are its error codes: the DOS numbers, which DosError gives back as
// they are. Directories exist from the start (AddFile, AddDirectory) and are
// never lost: no call of the program makes one.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_system.h"
#include "memory_file_system.h"

namespace zolt::testing {

class CrashFileSystem : public FileSystem {
 public:
  static constexpr int kFileNotFound = MemoryFileSystem::kFileNotFound;
  static constexpr int kPathNotFound = MemoryFileSystem::kPathNotFound;
  static constexpr int kAccessDenied = MemoryFileSystem::kAccessDenied;
  static constexpr int kInvalidHandle = MemoryFileSystem::kInvalidHandle;

  // Puts a file of `bytes` at `path`, in place of any file there, and the
  // directories above it: all of it on the disk already, as a file from
  // before the run.
  void AddFile(std::string_view path, std::string_view bytes);
  // Puts an empty directory at `path`, and the directories above it.
  void AddDirectory(std::string_view path);
  // The bytes of the file at `path` now; empty when there is none.
  std::string Bytes(std::string_view path) const;
  bool HasFile(std::string_view path) const;
  // The paths of every file now, in order.
  std::vector<std::string> FilePaths() const;
  // Handles open now.
  std::size_t openHandles() const { return handles_.size(); }

  // The power fails: every name and every file's bytes go back to what was
  // last synced, every handle becomes invalid and every lock is let go. The
  // machine then comes back: a failure of FailFrom is lifted, so the next
  // run finds the files as the disk kept them.
  void Crash();
  // The process dies at its n-th call that changes anything from now on
  // (1 = the next one; Write, WriteAt, Truncate, Sync, CreateBeside, Rename,
  // Remove, OpenUpdate with `create`, SyncDirectory): that call does nothing
  // and returns `error`, and so does every call after it, of any kind, until
  // Crash. REQUIRES: n >= 1.
  void FailFrom(int n, int error);
  // The calls that change anything made since the last FailFrom (or since
  // the start), the one that failed among them: fewer than FailFrom's n when
  // the process came to its end alive.
  int mutatingCalls() const { return mutatingCalls_; }

  int OpenRead(const std::string& path, FileHandle& handle) override;
  int Read(FileHandle handle, std::span<std::uint8_t> into, std::size_t& got) override;
  int ReadAt(FileHandle handle, std::uint64_t offset, std::span<std::uint8_t> into, std::size_t& got) override;
  // The identity is the inode's: a file renamed is still itself.
  int GetHandleInfo(FileHandle handle, FileInfo& info) override;
  int GetPathInfo(const std::string& path, FileInfo& info) override;
  // Every path is its own.
  int Resolve(const std::string& path, std::string& resolved) override;
  // The inode of a file; a directory has no identity.
  int Identify(const std::string& path, FileIdentity& identity) override;
  // The temporary file is ".NAME.new" beside `target`, a new file in place
  // of any file of that name.
  int CreateBeside(const std::string& target, std::string& tempPath, FileHandle& handle) override;
  // At the handle's position, which moves on; for CreateBeside's handles
  // and OpenUpdate's.
  int Write(FileHandle handle, std::span<const std::uint8_t> bytes, std::size_t& put) override;
  // A directory at `path` is kAccessDenied.
  int OpenUpdate(const std::string& path, bool create, FileHandle& handle) override;
  int WriteAt(FileHandle handle, std::uint64_t offset, std::span<const std::uint8_t> bytes, std::size_t& put) override;
  int Truncate(FileHandle handle, std::uint64_t size) override;
  // One handle holds the lock of a file at a time, until it is closed or
  // the power fails.
  int TryLock(FileHandle handle, bool& taken) override;
  // The entries of the directory `path`, and only those, as they stand now
  // are what a crash leaves.
  int SyncDirectory(const std::string& path) override;
  // The file's bytes as they stand now are what a crash leaves.
  int Sync(FileHandle handle) override;
  // The handle is released even once the process has died.
  int Close(FileHandle handle) override;
  int Rename(const std::string& from, const std::string& to) override;
  // An open handle of the file still reads it, as on POSIX.
  int Remove(const std::string& path) override;
  int List(const std::string& directory, std::vector<std::string>& names) override;
  // Always "/": there is no directory to change to.
  int CurrentDirectory(std::string& path) override;
  int EnterDirectory(const std::string& path) override;
  int DosError(int error, FileOperation operation, const std::string& path) override;

 private:
  using InodeNumber = std::uint64_t;
  // Directory entries: a file's path, and its inode.
  using Names = std::map<std::string, InodeNumber, std::less<>>;

  struct Inode {
    std::string bytes;
    std::string durable;               // as at the last Sync
    std::int64_t modified = 0;         // a stamp from clock_
    std::int64_t durableModified = 0;  // as at the last Sync
  };
  struct Open {
    InodeNumber inode = 0;  // 0: a directory, which opens for reading only
    std::uint64_t position = 0;
    bool writing = false;  // CreateBeside's: Write only
    bool update = false;   // OpenUpdate's: reads, writes, Truncate
  };

  // The error every call returns once the process has died, else 0. A call
  // that changes anything (`mutating`) counts, and may be the one it dies at.
  int Died(bool mutating);
  // The file's kind at `path` (normalized).
  FileKind KindOf(const std::string& path) const;
  // A file may go at `path` only inside a directory that is there.
  int CheckDirectoryOf(const std::string& path) const;
  // A new, empty inode that no name holds yet.
  InodeNumber NewInode();
  // The open file of `handle` if it may be written; nullptr otherwise.
  Inode* Writable(FileHandle handle, Open*& open);
  // Writes `bytes` at `offset` of `inode`, zeros filling any gap.
  void Put(Inode& inode, std::uint64_t offset, std::span<const std::uint8_t> bytes);
  void Touch(Inode& inode) { inode.modified = ++clock_; }
  FileInfo InfoOf(InodeNumber inode) const;

  std::map<InodeNumber, Inode> inodes_;
  Names names_;
  Names durableNames_;  // as at each directory's last SyncDirectory
  std::set<std::string, std::less<>> directories_{""};
  std::map<FileHandle, Open> handles_;
  std::map<InodeNumber, FileHandle> locks_;  // a file: the handle holding its lock
  InodeNumber nextInode_ = 1;
  FileHandle nextHandle_ = 3;  // never reused, so that a handle from before a crash stays invalid
  std::int64_t clock_ = 0;

  int mutatingCalls_ = 0;
  int failAt_ = 0;  // the mutating call the process dies at; 0: none
  int failError_ = 0;
  bool dead_ = false;
};

}  // namespace zolt::testing
