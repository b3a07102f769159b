// The Windows file system behind the FileSystem seam, with the system's
// error codes mapped to the DOS error numbers that batch files know.
//
// Paths are the board's code page 437 bytes, used whole as they are (drive
// letters, backslashes and forward slashes alike); a path whose full form
// reaches the old 260-character limit is handed over in its long "\\?\"
// form. Files are opened with read, write and delete sharing, so that
// neither the board nor the program ever blocks the other.
#pragma once

#include <string>
#include <unordered_map>

#include "files/file_system.h"
#include "windows/prefetcher.h"

namespace zolt {

// The form of `path` that the wide-character file functions take.
std::wstring SystemPath(const std::string& path);

class WindowsFileSystem : public FileSystem {
 public:
  int OpenRead(const std::string& path, FileHandle& handle) override;
  int Read(FileHandle handle, std::span<std::uint8_t> into, std::size_t& got) override;
  int ReadAt(FileHandle handle, std::uint64_t offset, std::span<std::uint8_t> into, std::size_t& got) override;
  int GetHandleInfo(FileHandle handle, FileInfo& info) override;
  // Read on the Prefetcher's threads (see prefetcher.h).
  void Prefetch(FileHandle handle, std::uint64_t offset, std::uint64_t length) override;
  // Handles are the process's, and ReadAt names its offset: any thread reads
  // them. Console control events come on threads of the system's own.
  bool StartReader(std::function<void()> read, std::thread& thread) override;
  int GetPathInfo(const std::string& path, FileInfo& info) override;
  // The volume's serial number and the file's index on it.
  int Identify(const std::string& path, FileIdentity& identity) override;
  // The new file takes the old one's hidden, system and archive attributes
  // (read-only comes with Rename); its access rights are the ones its
  // directory gives. It is ".NAME.zolt-XXXXXX" beside `target`, and it is
  // locked (a byte range far past its end, through a second handle) until it
  // is renamed or removed; the temporary files of `target` that earlier runs
  // left are removed when their lock can be taken, so a live run's stay.
  int CreateBeside(const std::string& target, std::string& tempPath, FileHandle& handle) override;
  int Write(FileHandle handle, std::span<const std::uint8_t> bytes, std::size_t& put) override;
  // A symbolic link or junction at `path` is opened as itself, not followed,
  // and refused, as are a directory and a device: ERROR_ACCESS_DENIED. A new
  // file's access rights are the ones its directory gives.
  int OpenUpdate(const std::string& path, bool create, FileHandle& handle) override;
  // An offset past 2^63 - 1 is ERROR_FILE_TOO_LARGE.
  int WriteAt(FileHandle handle, std::uint64_t offset, std::span<const std::uint8_t> bytes, std::size_t& put) override;
  // Moves the handle's file position to `size`. A size past 2^63 - 1 is
  // ERROR_FILE_TOO_LARGE.
  int Truncate(FileHandle handle, std::uint64_t size) override;
  // A byte range far past any end of the file, as CreateBeside's lock, so
  // that the lock never stands in the way of a read or a write of the file
  // through another handle. A handle that holds the lock does not take it
  // again: taken is false then.
  int TryLock(FileHandle handle, bool& taken) override;
  // 0: NTFS journals every change to a directory's entries, and a rename is
  // made with MOVEFILE_WRITE_THROUGH; Windows has no call to flush a
  // directory.
  int SyncDirectory(const std::string& path) override;
  int Sync(FileHandle handle) override;
  // Ends the read-ahead's hints for the file first (Prefetcher::Forget).
  int Close(FileHandle handle) override;
  // Replaces `to` in one step, through to the disk; on failure `to` stays.
  // A read-only `to` is replaced too, and the new file is read-only.
  int Rename(const std::string& from, const std::string& to) override;
  int Remove(const std::string& path) override;
  int List(const std::string& directory, std::vector<std::string>& names) override;
  // The current directory in its code page 437 form, with its drive letter.
  int CurrentDirectory(std::string& path) override;
  int EnterDirectory(const std::string& path) override;
  // True: drive letters, backslashes and letter case are Windows' own.
  bool NativeDosPaths() const override { return true; }
  // Nothing to do: Windows has no root whose run would take the board's
  // owner's identity; a run reads and writes with its own account's rights.
  int KeepToBoardOwner(BoardOwner& owner) override {
    owner = BoardOwner{};
    return 0;
  }
  // Error codes 2 to 6, 12, 17, 32, 33 and 80 are DOS's own numbers; a
  // full disk is 101, the device faults 19 to 31 are 150 to 162, and a
  // code not in the table is "file access denied".
  int DosError(int error, FileOperation operation, const std::string& path) override;

 private:
  // Releases the lock of a temporary file of CreateBeside, if it has one.
  void Unlock(const std::string& tempPath);

  std::unordered_map<std::string, FileHandle> locks_;  // a temporary file's path: the handle holding its lock
  Prefetcher prefetcher_;
};

}  // namespace zolt
