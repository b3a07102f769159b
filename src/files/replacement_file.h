// ReplacementFile: a new version of one of our own files (the bulletin, the
// configuration, the exclusions), written beside the old one and put in its
// place only when complete.
#pragma once

#include <string>
#include <string_view>

#include "files/file_system.h"

namespace zolt {

// A failure at any point leaves the old file as it was and removes the
// partial one. The new file keeps the old one's owner and group (where the
// process may give them) and permission bits, without set-user-ID and
// set-group-ID; a first file gets the usual mode of a new file (0666 less
// the umask). A symbolic link at the path stays: the file it points to is
// replaced, in its own directory. A path that names anything but a regular
// file (a directory, a FIFO, a device) is refused: FatalError 5.
class ReplacementFile {
 public:
  ReplacementFile(FileSystem& files, std::string_view path);
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  ~ReplacementFile();  // without Commit: removes the partial file

  void Write(std::string_view bytes);
  // Hands what Write holds back to the system now, without syncing: files
  // written together can then be synced one after another while the disk
  // already has them all. Any failure is fatal.
  void Flush();
  // Writes what is pending, syncs and closes the new file; it is complete
  // on the disk but not yet in place. Any failure is fatal.
  void Seal();
  // Seals the new file when that was not done, then renames it over the old
  // one. Any failure is fatal, and the old file stays.
  void Commit();

  // The path as given (what reports name); the file replaced is the one it
  // resolves to.
  const std::string& path() const { return path_; }

 private:
  [[noreturn]] void Fail(int error, FileOperation operation);
  void Abandon();

  FileSystem& files_;
  std::string path_;
  std::string target_;  // path_ with its symbolic links followed
  std::string tempPath_;
  FileHandle handle_ = -1;
  bool open_ = false;
  bool sealed_ = false;
  std::string pending_;
  bool committed_ = false;
};

}  // namespace zolt
