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

#include "files/file_system.h"

namespace zolt {

// The form of `path` that the wide-character file functions take.
std::wstring SystemPath(const std::string& path);

class WindowsFileSystem : public FileSystem {
 public:
  int OpenRead(const std::string& path, FileHandle& handle) override;
  int Read(FileHandle handle, std::span<std::uint8_t> into, std::size_t& got) override;
  int GetHandleInfo(FileHandle handle, FileInfo& info) override;
  int GetPathInfo(const std::string& path, FileInfo& info) override;
  // The new file takes the old one's hidden, system and archive attributes
  // (read-only comes with Rename); its access rights are the ones its
  // directory gives.
  int CreateBeside(const std::string& target, std::string& tempPath, FileHandle& handle) override;
  int Write(FileHandle handle, std::span<const std::uint8_t> bytes, std::size_t& put) override;
  int Sync(FileHandle handle) override;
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
  // Error codes 2 to 6, 12, 17, 32, 33 and 80 are DOS's own numbers; a
  // full disk is 101, the device faults 19 to 31 are 150 to 162, and a
  // code not in the table is "file access denied".
  int DosError(int error, FileOperation operation, const std::string& path) override;
};

}  // namespace zolt
