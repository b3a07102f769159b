// Prefetcher: Windows' counterpart of POSIX_FADV_WILLNEED. Windows has no
// call that asks for a file's bytes and returns, so a few threads of this
// one read the ranges asked for, each through a handle of its own, into a
// buffer that is thrown away: the system's file cache then holds them when
// the program reads them, and several reads are in flight at once.
#pragma once

#include <windows.h>

#include <cstdint>

namespace zolt {

class Prefetcher {
 public:
  Prefetcher() = default;
  Prefetcher(const Prefetcher&) = delete;
  Prefetcher& operator=(const Prefetcher&) = delete;
  // Drops what waits and tells the threads to end, without waiting for them:
  // this runs as the program ends, where waiting for a thread can deadlock.
  ~Prefetcher();

  // Reads `length` bytes from `offset` of the open `file` soon, on another
  // thread, through a new handle of the same file (its own file pointer, so
  // that the caller's reads go on where they were). Returns at once; a hint
  // that finds many others waiting, or that cannot get a handle or a
  // thread, is dropped.
  void Add(HANDLE file, std::uint64_t offset, std::uint64_t length);
  // Ends the hints given for `file`, which is about to be closed: those
  // waiting are dropped, and one being read stops after its current read
  // and closes its handle before this returns. So no handle of the file
  // stays open once the caller's is closed.
  void Forget(HANDLE file);

 private:
  // What the threads share; made at the first hint and never freed, since
  // the threads may outlive this object.
  struct Shared;
  Shared* shared_ = nullptr;
};

}  // namespace zolt
