#include "posix/guarded_paths.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <string_view>
#include <utility>

namespace zolt {
namespace {

// Links followed before a path counts as a loop (as the kernel's own limit).
constexpr int kMaxLinkHops = 40;

// Puts the components of `path` at the front of `parts`, in their order;
// empty ones and "." are left out (".." stays: the directory it leaves is
// the one the walk holds, as for the kernel).
void PushFront(std::string_view path, std::deque<std::string>& parts) {
  std::deque<std::string> found;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    if (!part.empty() && part != ".") found.emplace_back(part);
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  parts.insert(parts.begin(), found.begin(), found.end());
}

int OpenAt(int directory, const char* name, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::openat(directory, name, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Closes `fd` and gives `error`, for the walk's ways out.
int CloseWith(int fd, int error) {
  ::close(fd);
  return error;
}

// What the link open as `link` (O_PATH, not followed) points to.
int ReadLink(int link, const struct stat& status, std::string& target) {
  target.assign(static_cast<std::size_t>(status.st_size) + 1, '\0');
  const ssize_t size = ::readlinkat(link, "", target.data(), target.size());
  if (size < 0) return errno;
  // A link changed since its fstat is read again by the next hop.
  if (size == 0 || static_cast<std::size_t>(size) >= target.size()) return EAGAIN;
  target.resize(static_cast<std::size_t>(size));
  return 0;
}

}  // namespace

GuardedPlace::~GuardedPlace() {
  if (directory_ >= 0) ::close(directory_);
}

int ReachGuarded(const std::string& path, bool followLast, GuardedPlace& place) {
  std::deque<std::string> parts;
  PushFront(path, parts);
  int directory = OpenAt(AT_FDCWD, path.starts_with('/') ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (directory < 0) return errno;
  for (int hops = 0; !parts.empty();) {
    const bool last = parts.size() == 1;
    if (last && !followLast) break;
    const int fd = OpenAt(directory, parts.front().c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
      if (last && errno == ENOENT) break;  // named all the same: a file to be made
      return CloseWith(directory, errno);
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0) return CloseWith(directory, CloseWith(fd, errno));
    if (S_ISLNK(status.st_mode)) {
      if (status.st_uid != ::geteuid() && status.st_uid != 0) return CloseWith(directory, CloseWith(fd, EPERM));
      if (++hops > kMaxLinkHops) return CloseWith(directory, CloseWith(fd, ELOOP));
      std::string target;
      const int error = ReadLink(fd, status, target);
      ::close(fd);
      if (error == EAGAIN) continue;
      if (error != 0) return CloseWith(directory, error);
      parts.pop_front();
      PushFront(target, parts);
      if (target.starts_with('/')) {
        ::close(directory);
        directory = OpenAt(AT_FDCWD, "/", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (directory < 0) return errno;
      }
      continue;
    }
    if (last) {
      ::close(fd);
      break;
    }
    if (!S_ISDIR(status.st_mode)) return CloseWith(directory, CloseWith(fd, ENOTDIR));
    ::close(directory);
    directory = fd;
    parts.pop_front();
  }
  if (place.directory_ >= 0) ::close(place.directory_);
  place.directory_ = directory;
  place.name_ = parts.empty() ? "." : std::move(parts.front());
  return 0;
}

int ReachPlainly(const std::string& path, GuardedPlace& place) {
  const std::size_t slash = path.find_last_of('/');
  const std::string directory = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const int fd = OpenAt(AT_FDCWD, directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  if (place.directory_ >= 0) ::close(place.directory_);
  place.directory_ = fd;
  place.name_ = slash == std::string::npos ? path : path.substr(slash + 1);
  return 0;
}

int OpenGuarded(const std::string& path, int flags, mode_t mode, int& fd) {
  GuardedPlace place;
  if (const int error = ReachGuarded(path, (flags & O_NOFOLLOW) == 0, place); error != 0) return error;
  // Not followed even when asked: a link that appeared since the walk is refused.
  fd = OpenAt(place.directory(), place.name().c_str(), flags | O_NOFOLLOW, mode);
  return fd < 0 ? errno : 0;
}

int StatGuarded(const std::string& path, struct stat& status) {
  GuardedPlace place;
  if (const int error = ReachGuarded(path, true, place); error != 0) return error;
  return ::fstatat(place.directory(), place.name().c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

int UnlinkGuarded(const std::string& path) {
  GuardedPlace place;
  if (const int error = ReachGuarded(path, false, place); error != 0) return error;
  return ::unlinkat(place.directory(), place.name().c_str(), 0) == 0 ? 0 : errno;
}

int RenameGuarded(const std::string& from, const std::string& to) {
  GuardedPlace source;
  GuardedPlace target;
  if (const int error = ReachGuarded(from, false, source); error != 0) return error;
  if (const int error = ReachGuarded(to, false, target); error != 0) return error;
  return ::renameat(source.directory(), source.name().c_str(), target.directory(), target.name().c_str()) == 0 ? 0
                                                                                                               : errno;
}

}  // namespace zolt
