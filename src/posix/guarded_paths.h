// Paths walked one component at a time, for a run by root on a board whose
// main directory is root's own: every symbolic link on the way, at any
// component, is followed only when its owner is root or the process's user
// (the rule of the kernel's protected links, which the kernel itself keeps
// only for links in sticky directories, and only at the last component).
// A link that another user planted anywhere in a path is EPERM.
//
// The walk holds each directory open as it goes (O_PATH), and reads a link
// through a descriptor of the link itself, so what it checked is what it
// uses: a directory swapped for a link meanwhile is never gone through.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

namespace zolt {

// Where a walk ended: the open directory that holds the last component, and
// that component's name there ("." for a path that names a directory by
// nothing but its slashes, or names the current directory).
class GuardedPlace {
 public:
  GuardedPlace() = default;
  GuardedPlace(const GuardedPlace&) = delete;
  GuardedPlace& operator=(const GuardedPlace&) = delete;
  ~GuardedPlace();

  int directory() const { return directory_; }
  const std::string& name() const { return name_; }

 private:
  friend int ReachGuarded(const std::string& path, bool followLast, GuardedPlace& place);
  friend int ReachPlainly(const std::string& path, GuardedPlace& place);
  int directory_ = -1;
  std::string name_;
};

// Walks `path` (relative ones from the current directory) to the directory
// of its last component. With `followLast`, a link there is followed as the
// others are; without, the last component is left as it is, link or not.
// A last component that does not exist is named all the same (for a file to
// be made); a directory on the way that does not exist is ENOENT, a plain
// file there ENOTDIR, more than 40 links ELOOP.
int ReachGuarded(const std::string& path, bool followLast, GuardedPlace& place);

// The directory part of `path` (up to its last '/'; none: the current
// directory) opened as the kernel finds it, every link followed, and the
// rest as the name: the place of a run that need not walk.
int ReachPlainly(const std::string& path, GuardedPlace& place);

// open(2) of `path` walked so; `flags` with O_NOFOLLOW leave a link at the
// last component unfollowed (and refused, as open does).
int OpenGuarded(const std::string& path, int flags, mode_t mode, int& fd);
// stat(2) of `path` walked so, links followed.
int StatGuarded(const std::string& path, struct stat& status);
// unlink(2) and rename(2) of paths walked so, the last components as they are.
int UnlinkGuarded(const std::string& path);
int RenameGuarded(const std::string& from, const std::string& to);

}  // namespace zolt
