#include "files/file_exists.h"

#include <sys/stat.h>

namespace zolt {

std::string FileSystemPath(std::string_view path) {
  return std::string(path.substr(0, kMaxPathLength));
}

bool FileExists(std::string_view path) {
  const std::string cut = FileSystemPath(path);
  if (cut.empty()) return false;
  struct stat info {};
  return ::stat(cut.c_str(), &info) == 0;
}

}  // namespace zolt
