// The POSIX file system behind the FileSystem seam, with errno values mapped
// to the DOS error numbers that batch files know.
#pragma once

#include <sys/stat.h>

#include <string>
#include <unordered_map>

#include "files/file_system.h"
#include "posix/prefetcher.h"

namespace zolt {

class PosixFileSystem : public FileSystem {
 public:
  int OpenRead(const std::string& path, FileHandle& handle) override;
  int Read(FileHandle handle, std::span<std::uint8_t> into, std::size_t& got) override;
  int ReadAt(FileHandle handle, std::uint64_t offset, std::span<std::uint8_t> into, std::size_t& got) override;
  int GetHandleInfo(FileHandle handle, FileInfo& info) override;
  // posix_fadvise's POSIX_FADV_WILLNEED, given on the Prefetcher's thread
  // (see prefetcher.h): the kernel starts reading the range into the page
  // cache.
  void Prefetch(FileHandle handle, std::uint64_t offset, std::uint64_t length) override;
  // Descriptors are the process's: any thread reads them with pread. The
  // thread starts with every signal blocked, so that the handlers (and the
  // main thread's SignalsHeld) keep to the main thread.
  bool StartReader(std::function<void()> read, std::thread& thread) override;
  int GetPathInfo(const std::string& path, FileInfo& info) override;
  // Follows symbolic links, relative ones from the link's own directory;
  // more than 40 of them in a row is ELOOP. Only links owned by the user the
  // program runs as, or by root, are followed (the rule of the kernel's
  // protected links): any other is EPERM.
  int Resolve(const std::string& path, std::string& resolved) override;
  // The device and the inode.
  int Identify(const std::string& path, FileIdentity& identity) override;
  // The temporary file is ".NAME.zolt-PID-XXXXXX" beside `target`, and an
  // ending signal removes it (see signals.h) until it is renamed or removed.
  // It is locked (flock) until then, even once its handle is closed; the
  // clean-up removes only files whose lock it can take, so a live run's
  // file stays whatever process-id namespace or machine the run is in.
  int CreateBeside(const std::string& target, std::string& tempPath, FileHandle& handle) override;
  int Write(FileHandle handle, std::span<const std::uint8_t> bytes, std::size_t& put) override;
  // A symbolic link at `path` is ELOOP (O_NOFOLLOW), a directory EISDIR, and
  // a FIFO, device or socket EPERM (all but ELOOP "access denied").
  int OpenUpdate(const std::string& path, bool create, FileHandle& handle) override;
  // An offset past what off_t holds is EFBIG.
  int WriteAt(FileHandle handle, std::uint64_t offset, std::span<const std::uint8_t> bytes, std::size_t& put) override;
  // A size past what off_t holds is EFBIG.
  int Truncate(FileHandle handle, std::uint64_t size) override;
  // flock: the lock belongs to the open file, so a second open of the same
  // file does not share it, and the kernel lets it go when the process ends.
  int TryLock(FileHandle handle, bool& taken) override;
  // fsync of the directory; EINVAL and EROFS are taken as done, as in Sync.
  int SyncDirectory(const std::string& path) override;
  int Sync(FileHandle handle) override;
  int Close(FileHandle handle) override;
  int Rename(const std::string& from, const std::string& to) override;
  int Remove(const std::string& path) override;
  int List(const std::string& directory, std::vector<std::string>& names) override;
  int CurrentDirectory(std::string& path) override;
  int EnterDirectory(const std::string& path) override;
  // Run by root, in a main directory of another user's: that user and the
  // directory's group, for good (see identity.h). In a main directory of
  // root's: every call that takes a path walks it (guarded_paths.h), so
  // that no link another user planted on the way is followed.
  int KeepToBoardOwner(BoardOwner& owner) override;
  // ENOENT is "file not found" when the directory exists, else "path not
  // found"; EIO is a write fault, a read fault or a hardware failure by the
  // operation; an errno not in the table is "file access denied".
  int DosError(int error, FileOperation operation, const std::string& path) override;

 private:
  // open(2) and stat(2) of a path, walked when guarded.
  int OpenFile(const std::string& path, int flags, mode_t mode, int& fd) const;
  int StatPath(const std::string& path, struct stat& status) const;
  // Releases the lock of a temporary file of CreateBeside, if it has one.
  void Unlock(const std::string& tempPath);

  std::unordered_map<std::string, int> locks_;  // a temporary file's path: the descriptor holding its lock
  Prefetcher prefetcher_;
  bool guarded_ = false;  // every path walked, its links held to Resolve's rule
};

}  // namespace zolt
