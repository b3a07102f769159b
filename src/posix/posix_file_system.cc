#include "posix/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <random>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "core/dos_errors.h"
#include "posix/guarded_paths.h"
#include "posix/identity.h"
#include "posix/signals.h"

namespace zolt {
namespace {

int Descriptor(FileHandle handle) { return static_cast<int>(handle); }

// A file time in nanoseconds since 1970, held at the ends of what 64 bits
// hold (the years 1678 and 2262), which no file of a board's comes near.
std::int64_t NanosecondsOf(const struct timespec& time) {
  constexpr std::int64_t kPerSecond = 1'000'000'000;
  constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max() / kPerSecond - 1;
  const auto seconds = static_cast<std::int64_t>(time.tv_sec);
  if (seconds > kMost) return std::numeric_limits<std::int64_t>::max();
  if (seconds < -kMost) return std::numeric_limits<std::int64_t>::min();
  return seconds * kPerSecond + static_cast<std::int64_t>(time.tv_nsec);
}

FileInfo InfoOf(const struct stat& status) {
  FileInfo info;
  info.kind = S_ISREG(status.st_mode)   ? FileKind::kRegular
              : S_ISDIR(status.st_mode) ? FileKind::kDirectory
                                        : FileKind::kOther;
  info.size = static_cast<std::uint64_t>(status.st_size);
  info.identity.volume = static_cast<std::uint64_t>(status.st_dev);
  info.identity.low = static_cast<std::uint64_t>(status.st_ino);
  info.modified = NanosecondsOf(status.st_mtim);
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

// True when the file open as `fd` is still the one named `name` in `dir`.
bool StillAt(int fd, int dir, const std::string& name) {
  struct stat open {};
  struct stat there {};
  return ::fstat(fd, &open) == 0 && ::fstatat(dir, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
         open.st_dev == there.st_dev && open.st_ino == there.st_ino;
}

// Removes the temporary files that runs which are gone left in the directory
// open as `dir`: the names that start with `stem`, then a process id and "-"
// and six characters, whose lock can be taken. A live run holds the lock on
// its temporary file for as long as the file lives (CreateBeside), whatever
// process-id namespace or machine it runs in; the lock goes with the run.
// Names of any other form, and files that cannot be opened, stay.
void RemoveDeadRunsFiles(int dir, const std::string& stem) {
  const int listed = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* listing = listed < 0 ? nullptr : ::fdopendir(listed);
  if (listing == nullptr) {  // creating the new file reports what is wrong
    if (listed >= 0) ::close(listed);
    return;
  }
  const auto isDigit = [](char ch) { return ch >= '0' && ch <= '9'; };
  std::vector<std::string> candidates;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name(entry->d_name);
    if (!name.starts_with(stem)) continue;
    const std::string_view rest = name.substr(stem.size());  // "PID-XXXXXX"
    const std::size_t dash = rest.find('-');
    if (dash == 0 || dash > 9 || dash == std::string_view::npos || rest.size() != dash + 7) continue;
    if (!std::all_of(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(dash), isDigit)) continue;
    candidates.emplace_back(name);
  }
  ::closedir(listing);
  for (const std::string& name : candidates) {
    const int fd = ::openat(dir, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) continue;
    struct stat status {};
    // Removed while locked, and only if it is still the file that was locked.
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        StillAt(fd, dir, name)) {
      ::unlinkat(dir, name.c_str(), 0);
    }
    ::close(fd);
  }
}

// Tries to take the lock of a temporary file just made as `name` in `dir`,
// open as `fd`; false when a clean-up of another run holds it or removed the
// file first (then another name is tried).
bool LockNewFile(int fd, int dir, const std::string& name) {
  return ::flock(fd, LOCK_EX | LOCK_NB) == 0 && StillAt(fd, dir, name);
}

// Six characters of a temporary file's name, as mkstemp's, different each time.
std::string UniqueSuffix() {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::mt19937_64 draw(std::random_device{}() ^ static_cast<std::uint64_t>(::getpid()));
  std::string suffix(6, 'X');
  for (char& ch : suffix) ch = kLetters[draw() % (sizeof kLetters - 1)];
  return suffix;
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

int PosixFileSystem::OpenFile(const std::string& path, int flags, mode_t mode, int& fd) const {
  if (guarded_) return OpenGuarded(path, flags, mode, fd);
  do {
    fd = ::open(path.c_str(), flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd < 0 ? errno : 0;
}

int PosixFileSystem::StatPath(const std::string& path, struct stat& status) const {
  if (guarded_) return StatGuarded(path, status);
  return ::stat(path.c_str(), &status) == 0 ? 0 : errno;
}

int PosixFileSystem::OpenRead(const std::string& path, FileHandle& handle) {
  int fd = -1;
  if (const int error = OpenFile(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0, fd); error != 0) return error;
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

int PosixFileSystem::ReadAt(FileHandle handle, std::uint64_t offset, std::span<std::uint8_t> into, std::size_t& got) {
  if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
    got = 0;
    return 0;
  }
  for (;;) {
    const ssize_t n = ::pread(Descriptor(handle), into.data(), into.size(), static_cast<off_t>(offset));
    if (n >= 0) {
      got = static_cast<std::size_t>(n);
      return 0;
    }
    if (errno != EINTR) return errno;
  }
}

bool PosixFileSystem::StartReader(std::function<void()> read, std::thread& thread) {
  try {
    thread = StartQuietThread(std::move(read));
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

int PosixFileSystem::GetHandleInfo(FileHandle handle, FileInfo& info) {
  struct stat status {};
  if (::fstat(Descriptor(handle), &status) != 0) return errno;
  info = InfoOf(status);
  return 0;
}

void PosixFileSystem::Prefetch(FileHandle handle, std::uint64_t offset, std::uint64_t length) {
  prefetcher_.Add(Descriptor(handle), offset, length);
}

int PosixFileSystem::GetPathInfo(const std::string& path, FileInfo& info) {
  struct stat status {};
  if (const int error = StatPath(path, status); error != 0) {
    if (error != ENOENT) return error;  // only "does not exist" is missing: ENOTDIR, EACCES... are faults
    info = FileInfo{};
    return 0;
  }
  info = InfoOf(status);
  return 0;
}

int PosixFileSystem::Resolve(const std::string& path, std::string& resolved) {
  std::string current = path;
  for (int hops = 0; hops <= kMaxLinkHops; ++hops) {
    // Guarded, the path up to the last component is walked (its links held
    // to the rule below); otherwise the kernel follows the links there.
    GuardedPlace place;
    int error = guarded_ ? ReachGuarded(current, false, place) : 0;
    const int dir = guarded_ ? place.directory() : AT_FDCWD;
    const char* name = guarded_ ? place.name().c_str() : current.c_str();
    struct stat status {};
    if (error == 0 && ::fstatat(dir, name, &status, AT_SYMLINK_NOFOLLOW) != 0) error = errno;
    if (error != 0 && error != ENOENT) return error;
    if (error != 0 || !S_ISLNK(status.st_mode)) {  // not a link, or nothing there yet
      resolved = current;
      return 0;
    }
    // As the kernel's protected links: a link that another user planted
    // must not steer what this user (root, say) writes.
    if (status.st_uid != ::geteuid() && status.st_uid != 0) return EPERM;
    std::string target(static_cast<std::size_t>(status.st_size) + 1, '\0');
    const ssize_t size = ::readlinkat(dir, name, target.data(), target.size());
    if (size < 0) return errno;
    if (size == 0 || static_cast<std::size_t>(size) >= target.size()) continue;  // changed meanwhile: look again
    target.resize(static_cast<std::size_t>(size));
    current = target.front() == '/' ? target : DirectoryPart(current) + target;
  }
  return ELOOP;
}

int PosixFileSystem::Identify(const std::string& path, FileIdentity& identity) {
  struct stat status {};
  identity = FileIdentity{};
  if (const int error = StatPath(path, status); error != 0) return error == ENOENT ? 0 : error;
  identity.volume = static_cast<std::uint64_t>(status.st_dev);
  identity.low = static_cast<std::uint64_t>(status.st_ino);
  return 0;
}

int PosixFileSystem::CreateBeside(const std::string& target, std::string& tempPath, FileHandle& handle) {
  GuardedPlace place;
  if (const int error = guarded_ ? ReachGuarded(target, false, place) : ReachPlainly(target, place); error != 0) {
    return error;
  }
  const int dir = place.directory();
  const std::string prefix = DirectoryPart(target);
  const std::string pid = std::to_string(::getpid());
  // ".NAME.zolt-PID-XXXXXX", with NAME shortened when that would make too
  // long a file name.
  const std::size_t room = kMaxNameLength - (1 + 6 + pid.size() + 7);
  const std::string stem = "." + place.name().substr(0, room) + kTempMark;
  RemoveDeadRunsFiles(dir, stem);

  std::string name;
  int fd = -1;
  int lock = -1;
  for (int attempt = 0;; ++attempt) {
    name = stem + pid + "-" + UniqueSuffix();
    {
      // Created and registered with no signal in between, so that an ending
      // signal never leaves it behind.
      const SignalsHeld held;
      fd = ::openat(dir, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (fd < 0 && errno == EEXIST && attempt < 100) continue;
      if (fd < 0) return errno;
      RemoveOnEnd(prefix + name);
    }
    if (LockNewFile(fd, dir, name)) {
      // Held through a second descriptor of the same open file, which stays
      // open once the handle is closed, until the file is renamed or removed.
      lock = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
      if (lock >= 0) break;
      const int error = errno;
      ::close(fd);
      Remove(prefix + name);
      return error;
    }
    // Another run's clean-up took the new file first, and removes it.
    ::close(fd);
    KeepOnEnd(prefix + name);
    if (attempt == 100) return EAGAIN;
  }
  const std::string path = prefix + name;
  locks_[path] = lock;
  struct stat old {};
  mode_t mode = NewFileMode();
  if (::fstatat(dir, place.name().c_str(), &old, guarded_ ? AT_SYMLINK_NOFOLLOW : 0) == 0) {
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
    Remove(path);
    return error;
  }
  tempPath = path;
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

int PosixFileSystem::OpenUpdate(const std::string& path, bool create, FileHandle& handle) {
  // Not blocking, so that a FIFO put at the path does not wait for its other
  // end before fstat can refuse it; no controlling terminal from a device.
  const int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | (create ? O_CREAT : 0);
  const mode_t mode = create ? NewFileMode() : 0;
  int fd = -1;
  if (const int error = OpenFile(path, flags, mode, fd); error != 0) return error;
  struct stat status {};
  int error = 0;
  if (::fstat(fd, &status) != 0) {
    error = errno;
  } else if (S_ISDIR(status.st_mode)) {
    error = EISDIR;
  } else if (!S_ISREG(status.st_mode)) {
    error = EPERM;
  }
  if (error != 0) {
    ::close(fd);
    return error;
  }
  handle = fd;
  return 0;
}

int PosixFileSystem::WriteAt(FileHandle handle, std::uint64_t offset, std::span<const std::uint8_t> bytes,
                             std::size_t& put) {
  if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return EFBIG;
  for (;;) {
    const ssize_t n = ::pwrite(Descriptor(handle), bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (n >= 0) {
      put = static_cast<std::size_t>(n);
      return 0;
    }
    if (errno != EINTR) return errno;
  }
}

int PosixFileSystem::Truncate(FileHandle handle, std::uint64_t size) {
  if (size > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return EFBIG;
  for (;;) {
    if (::ftruncate(Descriptor(handle), static_cast<off_t>(size)) == 0) return 0;
    if (errno != EINTR) return errno;
  }
}

int PosixFileSystem::TryLock(FileHandle handle, bool& taken) {
  for (;;) {
    if (::flock(Descriptor(handle), LOCK_EX | LOCK_NB) == 0) {
      taken = true;
      return 0;
    }
    if (errno == EWOULDBLOCK) {
      taken = false;
      return 0;
    }
    if (errno != EINTR) return errno;
  }
}

int PosixFileSystem::SyncDirectory(const std::string& path) {
  int fd = -1;
  if (const int error = OpenFile(path.empty() ? "." : path, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0, fd); error != 0) {
    return error;
  }
  int error = ::fsync(fd) == 0 ? 0 : errno;
  // As in Sync: a file system that cannot sync a directory has nothing more to do.
  if (error == EINVAL || error == EROFS) error = 0;
  ::close(fd);
  return error;
}

int PosixFileSystem::Sync(FileHandle handle) {
  if (::fsync(Descriptor(handle)) == 0) return 0;
  // Some file systems (and devices) cannot sync: nothing more can be done there.
  return errno == EINVAL || errno == EROFS ? 0 : errno;
}

int PosixFileSystem::Close(FileHandle handle) {
  prefetcher_.Forget(Descriptor(handle));
  // The descriptor is released even when close reports EINTR: never retry it.
  if (::close(Descriptor(handle)) == 0 || errno == EINTR) return 0;
  return errno;
}

int PosixFileSystem::Rename(const std::string& from, const std::string& to) {
  if (guarded_) {
    if (const int error = RenameGuarded(from, to); error != 0) return error;
  } else if (::rename(from.c_str(), to.c_str()) != 0) {
    return errno;
  }
  KeepOnEnd(from);
  Unlock(from);
  return 0;
}

int PosixFileSystem::Remove(const std::string& path) {
  const int error = guarded_ ? UnlinkGuarded(path) : ::unlink(path.c_str()) == 0 ? 0 : errno;
  if (error != 0 && error != ENOENT) return error;
  KeepOnEnd(path);
  Unlock(path);
  return 0;
}

void PosixFileSystem::Unlock(const std::string& tempPath) {
  const auto held = locks_.find(tempPath);
  if (held == locks_.end()) return;
  ::close(held->second);
  locks_.erase(held);
}

int PosixFileSystem::List(const std::string& directory, std::vector<std::string>& names) {
  int fd = -1;
  if (const int error = OpenFile(directory.empty() ? "." : directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0, fd);
      error != 0) {
    return error;
  }
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    const int error = errno;
    ::close(fd);
    return error;
  }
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

int PosixFileSystem::KeepToBoardOwner(BoardOwner& owner) {
  owner = BoardOwner{};
  if (::geteuid() != 0) return 0;
  struct stat main {};
  if (::stat(".", &main) != 0) {
    const int error = errno;
    owner.failure = std::string("the main directory: ") + std::strerror(error);
    return error;
  }
  owner.who = "uid " + std::to_string(main.st_uid) + ", gid " + std::to_string(main.st_gid);
  if (main.st_uid == 0) {
    guarded_ = true;
    owner.guarded = true;
    return 0;
  }
  if (const int error = TakeIdentity(main.st_uid, main.st_gid, owner.failure); error != 0) return error;
  owner.switched = true;
  return 0;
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
