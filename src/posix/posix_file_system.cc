#include "posix/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace zolt {
namespace {

int Descriptor(FileHandle handle) { return static_cast<int>(handle); }

FileInfo InfoOf(const struct stat& status) {
  FileInfo info;
  info.kind = S_ISREG(status.st_mode)   ? FileKind::kRegular
              : S_ISDIR(status.st_mode) ? FileKind::kDirectory
                                        : FileKind::kOther;
  info.size = static_cast<std::uint64_t>(status.st_size);
  return info;
}

bool DirectoryOfExists(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return true;
  struct stat status {};
  return ::stat(path.substr(0, slash).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

FileSystem& SystemFileSystem() {
  static PosixFileSystem files;
  return files;
}

int PosixFileSystem::OpenRead(const std::string& path, FileHandle& handle) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno;
  handle = fd;
  return 0;
}

int PosixFileSystem::Read(FileHandle handle, std::span<std::uint8_t> into, std::size_t& got) {
  for (;;) {
    const ssize_t n = ::read(Descriptor(handle), into.data(), into.size());
    if (n >= 0) {
      got = static_cast<std::size_t>(n);
      return 0;
    }
    if (errno != EINTR) return errno;
  }
}

int PosixFileSystem::Describe(FileHandle handle, FileInfo& info) {
  struct stat status {};
  if (::fstat(Descriptor(handle), &status) != 0) return errno;
  info = InfoOf(status);
  return 0;
}

int PosixFileSystem::Look(const std::string& path, FileInfo& info) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    if (errno != ENOENT && errno != ENOTDIR) return errno;
    info = FileInfo{};
    return 0;
  }
  info = InfoOf(status);
  return 0;
}

int PosixFileSystem::CreateBeside(const std::string& target, std::string& tempPath, FileHandle& handle) {
  const std::size_t slash = target.find_last_of('/');
  const std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string pattern = dir + "." + base + ".zolt-XXXXXX";
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return errno;

  struct stat old {};
  const mode_t mode = ::stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : NewFileMode();
  if (::fchmod(fd, mode) != 0) {
    const int error = errno;
    ::close(fd);
    ::unlink(pattern.c_str());
    return error;
  }
  tempPath = pattern;
  handle = fd;
  return 0;
}

int PosixFileSystem::Write(FileHandle handle, std::span<const std::uint8_t> bytes, std::size_t& put) {
  for (;;) {
    const ssize_t n = ::write(Descriptor(handle), bytes.data(), bytes.size());
    if (n >= 0) {
      put = static_cast<std::size_t>(n);
      return 0;
    }
    if (errno != EINTR) return errno;
  }
}

int PosixFileSystem::Sync(FileHandle handle) {
  if (::fsync(Descriptor(handle)) == 0) return 0;
  // Some file systems (and devices) cannot sync: nothing more can be done there.
  return errno == EINVAL || errno == EROFS ? 0 : errno;
}

int PosixFileSystem::Close(FileHandle handle) {
  // The descriptor is released even when close reports EINTR: never retry it.
  if (::close(Descriptor(handle)) == 0 || errno == EINTR) return 0;
  return errno;
}

int PosixFileSystem::Rename(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int PosixFileSystem::Remove(const std::string& path) { return ::unlink(path.c_str()) == 0 ? 0 : errno; }

int PosixFileSystem::List(const std::string& directory, std::vector<std::string>& names) {
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return errno;
  names.clear();
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
      names.emplace_back(entry->d_name);
  }
  const int error = errno;
  ::closedir(dir);
  return error;
}

int PosixFileSystem::CurrentDirectory(std::string& path) {
  std::vector<char> buffer(256);
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
      path = buffer.data();
      return 0;
    }
    if (errno != ERANGE) return errno;
    buffer.resize(buffer.size() * 2);
  }
}

int PosixFileSystem::EnterDirectory(const std::string& path) { return ::chdir(path.c_str()) == 0 ? 0 : errno; }

int PosixFileSystem::DosError(int error, FileOperation operation, const std::string& path) {
  switch (error) {
    case ENOENT: return DirectoryOfExists(path) ? 2 : 3;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
    case EBUSY: return 5;
    case EBADF: return 6;
    case EINVAL: return 12;
    case EXDEV: return 17;
    case EAGAIN: return 33;
    case EEXIST: return 80;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return 101;
    case EROFS: return 150;
    case ENXIO:
    case ENODEV: return 152;
    case EIO: return operation == FileOperation::kRead ? 161 : operation == FileOperation::kWrite ? 160 : 162;
    case ENOMEM: return 203;
    default: return 5;
  }
}

}  // namespace zolt
