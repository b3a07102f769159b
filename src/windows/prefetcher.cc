#include "windows/prefetcher.h"

#include <algorithm>
#include <deque>
#include <new>

namespace zolt {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr std::size_t kThreads = 4;
constexpr std::size_t kMostWaiting = 16;
// One read's size, and each thread's buffer.
constexpr DWORD kChunk = 64 * 1024;
// Each thread needs little stack: reserve that much and no more.
constexpr SIZE_T kStack = 64 * 1024;

struct Job {
  HANDLE file;  // the thread's own, closed once read
  std::uint64_t offset;
  std::uint64_t length;
};

}  // namespace

struct Prefetcher::Shared {
  SRWLOCK lock = SRWLOCK_INIT;
  CONDITION_VARIABLE wake = CONDITION_VARIABLE_INIT;
  std::deque<Job> jobs;
  bool stopping = false;
  std::size_t started = 0;

  bool Stopping() {
    ::AcquireSRWLockShared(&lock);
    const bool stop = stopping;
    ::ReleaseSRWLockShared(&lock);
    return stop;
  }

  static DWORD WINAPI Work(void* shared) {
    static_cast<Shared*>(shared)->Run();
    return 0;
  }

  void Run() {
    auto* const buffer = new (std::nothrow) std::uint8_t[kChunk];
    for (;;) {
      ::AcquireSRWLockExclusive(&lock);
      while (!stopping && jobs.empty()) ::SleepConditionVariableSRW(&wake, &lock, INFINITE, 0);
      if (stopping) {
        ::ReleaseSRWLockExclusive(&lock);
        break;
      }
      const Job job = jobs.front();
      jobs.pop_front();
      ::ReleaseSRWLockExclusive(&lock);

      std::uint64_t done = 0;
      while (buffer != nullptr && done < job.length && !Stopping()) {
        // A read at an offset of its own, on a handle of its own.
        OVERLAPPED at{};
        const std::uint64_t offset = job.offset + done;
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        const auto size = static_cast<DWORD>(std::min<std::uint64_t>(kChunk, job.length - done));
        DWORD got = 0;
        if (!::ReadFile(job.file, buffer, size, &got, &at) || got == 0) break;
        done += got;
      }
      ::CloseHandle(job.file);
    }
    delete[] buffer;
  }
};

Prefetcher::~Prefetcher() {
  if (shared_ == nullptr) return;
  ::AcquireSRWLockExclusive(&shared_->lock);
  shared_->stopping = true;
  for (const Job& job : shared_->jobs) ::CloseHandle(job.file);
  shared_->jobs.clear();
  ::ReleaseSRWLockExclusive(&shared_->lock);
  ::WakeAllConditionVariable(&shared_->wake);
}

void Prefetcher::Add(HANDLE file, std::uint64_t offset, std::uint64_t length) {
  if (length == 0) return;
  if (shared_ == nullptr) shared_ = new (std::nothrow) Shared;
  if (shared_ == nullptr) return;
  Shared& shared = *shared_;
  ::AcquireSRWLockExclusive(&shared.lock);
  const bool room = !shared.stopping && shared.jobs.size() < kMostWaiting;
  // Threads start as hints come, up to kThreads, and stay until the end.
  if (room && shared.started < kThreads && shared.started <= shared.jobs.size()) {
    const HANDLE thread =
        ::CreateThread(nullptr, kStack, &Shared::Work, &shared, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (thread != nullptr) {
      ++shared.started;
      ::CloseHandle(thread);  // the thread runs on; nothing waits for it
    }
  }
  const HANDLE own = room && shared.started > 0 ? ::ReOpenFile(file, GENERIC_READ, kShareAll, FILE_FLAG_SEQUENTIAL_SCAN)
                                                : INVALID_HANDLE_VALUE;
  bool queued = false;
  if (own != INVALID_HANDLE_VALUE) {
    try {
      shared.jobs.push_back({own, offset, length});
      queued = true;
    } catch (const std::bad_alloc&) {
      ::CloseHandle(own);
    }
  }
  ::ReleaseSRWLockExclusive(&shared.lock);
  if (queued) ::WakeConditionVariable(&shared.wake);
}

}  // namespace zolt
