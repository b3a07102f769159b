/*
 * Asks the file system what a path names; a missing entry is a successful answer, not an error.
 */
#include "files/file_exists.h"

namespace zolt {

bool FileExists(FileSystem& files, std::string_view path) {
  const std::string name(path);
  if (name.empty()) return false;
  FileInfo info;
  if (const int error = files.GetPathInfo(name, info); error != 0) FailFile(files, error, FileOperation::kOpen, name);
  return info.kind != FileKind::kMissing;
}

}  // namespace zolt
