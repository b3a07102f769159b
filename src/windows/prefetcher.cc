#include "windows/prefetcher.h"

#include <algorithm>
#include <array>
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
  HANDLE source;  // the caller's handle the hint was given for
  HANDLE file;    // the thread's own, closed once read
  std::uint64_t offset;
  std::uint64_t length;
};

}  // namespace

struct Prefetcher::Shared {
  SRWLOCK lock = SRWLOCK_INIT;
  CONDITION_VARIABLE wake = CONDITION_VARIABLE_INIT;      // a job waits, or the end
  CONDITION_VARIABLE finished = CONDITION_VARIABLE_INIT;  // a thread is done with a job
  std::deque<Job> jobs;
  bool stopping = false;
  std::size_t started = 0;
  // Per thread: the source of the job it reads (nullptr: none), and whether
  // that job is to stop.
  std::array<HANDLE, kThreads> reading{};
  std::array<bool, kThreads> cancelled{};

  struct Start {
    Shared* shared;
    std::size_t slot;
  };
  static DWORD WINAPI Work(void* start) {
    const Start how = *static_cast<Start*>(start);
    delete static_cast<Start*>(start);
    how.shared->Run(how.slot);
    return 0;
  }

  bool GoOn(std::size_t slot) {
    ::AcquireSRWLockShared(&lock);
    const bool go = !stopping && !cancelled[slot];
    ::ReleaseSRWLockShared(&lock);
    return go;
  }

  void Run(std::size_t slot) {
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
      reading[slot] = job.source;
      cancelled[slot] = false;
      ::ReleaseSRWLockExclusive(&lock);

      std::uint64_t done = 0;
      while (buffer != nullptr && done < job.length && GoOn(slot)) {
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
      ::AcquireSRWLockExclusive(&lock);
      reading[slot] = nullptr;
      ::ReleaseSRWLockExclusive(&lock);
      ::WakeAllConditionVariable(&finished);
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
    auto* const start = new (std::nothrow) Shared::Start{&shared, shared.started};
    const HANDLE thread = start == nullptr ? nullptr
                                           : ::CreateThread(nullptr, kStack, &Shared::Work, start,
                                                            STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (thread != nullptr) {
      ++shared.started;
      ::CloseHandle(thread);  // the thread runs on; nothing waits for it
    } else {
      delete start;
    }
  }
  const HANDLE own = room && shared.started > 0 ? ::ReOpenFile(file, GENERIC_READ, kShareAll, FILE_FLAG_SEQUENTIAL_SCAN)
                                                : INVALID_HANDLE_VALUE;
  bool queued = false;
  if (own != INVALID_HANDLE_VALUE) {
    try {
      shared.jobs.push_back({file, own, offset, length});
      queued = true;
    } catch (const std::bad_alloc&) {
      ::CloseHandle(own);
    }
  }
  ::ReleaseSRWLockExclusive(&shared.lock);
  if (queued) ::WakeConditionVariable(&shared.wake);
}

void Prefetcher::Forget(HANDLE file) {
  if (shared_ == nullptr) return;
  Shared& shared = *shared_;
  ::AcquireSRWLockExclusive(&shared.lock);
  for (auto job = shared.jobs.begin(); job != shared.jobs.end();) {
    if (job->source != file) {
      ++job;
      continue;
    }
    ::CloseHandle(job->file);
    job = shared.jobs.erase(job);
  }
  const auto readingIt = [&] { return std::find(shared.reading.begin(), shared.reading.end(), file); };
  for (auto at = readingIt(); at != shared.reading.end(); at = readingIt()) {
    shared.cancelled[static_cast<std::size_t>(at - shared.reading.begin())] = true;
    ::SleepConditionVariableSRW(&shared.finished, &shared.lock, INFINITE, 0);
  }
  ::ReleaseSRWLockExclusive(&shared.lock);
}

}  // namespace zolt
