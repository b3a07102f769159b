#include "posix/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/dos_errors.h"
#include "posix/signals.h"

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

// What a path's directory part is: everything up to its last '/', or
// nothing (the current directory).
std::string DirectoryPart(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Links followed before a path counts as a loop (as the kernel's own limit).
constexpr int kMaxLinkHops = 40;
// The longest file name (one path component) the common file systems take.
constexpr std::size_t kMaxNameLength = 255;
// What follows the file's own name in the name of its temporary file.
constexpr char kTempMark[] = ".zolt-";

// Removes the temporary files that runs which are gone left in `dir`: the
// names that start with `stem`, then a process id and "-" and six
// characters, where no process of that id is alive. Files of live runs,
// and names of any other form, stay.
void RemoveDeadRunsFiles(const std::string& dir, const std::string& stem) {
  DIR* listing = ::opendir(dir.empty() ? "." : dir.c_str());
  if (listing == nullptr) return;  // creating the new file reports what is wrong
  const auto isDigit = [](char ch) { return ch >= '0' && ch <= '9'; };
  std::vector<std::string> dead;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name(entry->d_name);
    if (!name.starts_with(stem)) continue;
    const std::string_view rest = name.substr(stem.size());  // "PID-XXXXXX"
    const std::size_t dash = rest.find('-');
    if (dash == 0 || dash > 9 || dash == std::string_view::npos || rest.size() != dash + 7) continue;
    if (!std::all_of(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(dash), isDigit)) continue;
    const auto pid = static_cast<pid_t>(std::stol(std::string(rest.substr(0, dash))));
    if (pid > 0 && pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH) dead.emplace_back(name);
  }
  ::closedir(listing);
  for (const std::string& name : dead) ::unlink((dir + name).c_str());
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

int PosixFileSystem::GetHandleInfo(FileHandle handle, FileInfo& info) {
  struct stat status {};
  if (::fstat(Descriptor(handle), &status) != 0) return errno;
  info = InfoOf(status);
  return 0;
}

int PosixFileSystem::GetPathInfo(const std::string& path, FileInfo& info) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    if (errno != ENOENT) return errno;  // only "does not exist" is missing: ENOTDIR, EACCES... are faults
    info = FileInfo{};
    return 0;
  }
  info = InfoOf(status);
  return 0;
}

int PosixFileSystem::Resolve(const std::string& path, std::string& resolved) {
  std::string current = path;
  for (int hops = 0; hops <= kMaxLinkHops; ++hops) {
    struct stat status {};
    const bool there = ::lstat(current.c_str(), &status) == 0;
    if (!there && errno != ENOENT) return errno;
    if (!there || !S_ISLNK(status.st_mode)) {  // not a link, or nothing there yet
      resolved = current;
      return 0;
    }
    std::string target(static_cast<std::size_t>(status.st_size) + 1, '\0');
    const ssize_t size = ::readlink(current.c_str(), target.data(), target.size());
    if (size < 0) return errno;
    if (size == 0 || static_cast<std::size_t>(size) >= target.size()) continue;  // changed meanwhile: look again
    target.resize(static_cast<std::size_t>(size));
    current = target.front() == '/' ? target : DirectoryPart(current) + target;
  }
  return ELOOP;
}

int PosixFileSystem::CreateBeside(const std::string& target, std::string& tempPath, FileHandle& handle) {
  const std::string dir = DirectoryPart(target);
  const std::string base = target.substr(dir.size());
  const std::string pid = std::to_string(::getpid());
  // ".NAME.zolt-PID-XXXXXX", with NAME shortened when that would make too
  // long a file name.
  const std::size_t room = kMaxNameLength - (1 + 6 + pid.size() + 7);
  const std::string stem = "." + base.substr(0, room) + kTempMark;
  RemoveDeadRunsFiles(dir, stem);

  std::string pattern = dir + stem + pid + "-XXXXXX";
  int fd = -1;
  {
    // Created and registered with no signal in between, so that an ending
    // signal never leaves it behind.
    const SignalsHeld held;
    fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return errno;
    RemoveOnEnd(pattern);
  }
  struct stat old {};
  mode_t mode = NewFileMode();
  if (::stat(target.c_str(), &old) == 0) {
    // The owner first (which may clear the mode's special bits), then the mode.
    if (::fchown(fd, old.st_uid, old.st_gid) != 0 && errno == EPERM) {
      // Not ours to give: the group, if we may; if not, the file keeps the process's.
      [[maybe_unused]] const int kept = ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    }
    mode = old.st_mode & 07777 & ~static_cast<mode_t>(S_ISUID | S_ISGID);
  }
  if (::fchmod(fd, mode) != 0) {
    const int error = errno;
    ::close(fd);
    Remove(pattern);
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
  if (::rename(from.c_str(), to.c_str()) != 0) return errno;
  KeepOnEnd(from);
  return 0;
}

int PosixFileSystem::Remove(const std::string& path) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return errno;
  KeepOnEnd(path);
  return 0;
}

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
    case ENOENT: return DirectoryOfExists(path) ? dos::kFileNotFound : dos::kPathNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return dos::kPathNotFound;
    case EMFILE:
    case ENFILE: return dos::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
    case EBUSY: return dos::kAccessDenied;
    case EBADF: return dos::kInvalidHandle;
    case EINVAL: return dos::kInvalidAccessCode;
    case EXDEV: return dos::kNotSameDevice;
    case EAGAIN: return dos::kLockViolation;
    case EEXIST: return dos::kFileExists;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return dos::kDiskWriteError;
    case EROFS: return dos::kWriteProtected;
    case ENXIO:
    case ENODEV: return dos::kDriveNotReady;
    case EIO: return DeviceFault(operation);
    case ENOMEM: return dos::kOutOfMemory;
    default: return dos::kAccessDenied;
  }
}

}  // namespace zolt
