// Prefetcher: Windows' counterpart of POSIX_FADV_WILLNEED. Windows has no
// call that asks for a file's bytes and returns, so a few threads of this
// one read the ranges asked for, each through a handle of its own, into a
// buffer that is thrown away: the system's file cache then holds them when
// the program reads them, and several reads are in flight at once.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <deque>

namespace zolt {

class Prefetcher {
 public:
  Prefetcher() = default;
  Prefetcher(const Prefetcher&) = delete;
  Prefetcher& operator=(const Prefetcher&) = delete;
  // Drops what waits, lets the reads under way end and waits for the threads.
  ~Prefetcher();

  // Reads `length` bytes from `offset` of the open `file` soon, on another
  // thread, through a new handle of the same file (its own file pointer, so
  // that the caller's reads go on where they were). Returns at once; a hint
  // that finds kMostWaiting others waiting, or that cannot get a handle or a
  // thread, is dropped.
  void Add(HANDLE file, std::uint64_t offset, std::uint64_t length);

 private:
  struct Job {
    HANDLE file;  // our own, closed once read
    std::uint64_t offset;
    std::uint64_t length;
  };
  static constexpr std::size_t kThreads = 4;
  static constexpr std::size_t kMostWaiting = 16;
  static DWORD WINAPI Work(void* self);
  void Run();

  SRWLOCK lock_ = SRWLOCK_INIT;
  CONDITION_VARIABLE wake_ = CONDITION_VARIABLE_INIT;
  std::deque<Job> jobs_;
  bool stopping_ = false;
  std::array<HANDLE, kThreads> threads_{};
  std::size_t started_ = 0;
};

}  // namespace zolt
