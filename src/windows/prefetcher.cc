#include "windows/prefetcher.h"

#include <algorithm>
#include <memory>

namespace zolt {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// One read's size, and each thread's buffer.
constexpr DWORD kChunk = 64 * 1024;
// Each thread needs little stack: reserve that much and no more.
constexpr SIZE_T kStack = 64 * 1024;

}  // namespace

Prefetcher::~Prefetcher() {
  ::AcquireSRWLockExclusive(&lock_);
  stopping_ = true;
  for (const Job& job : jobs_) ::CloseHandle(job.file);
  jobs_.clear();
  ::ReleaseSRWLockExclusive(&lock_);
  ::WakeAllConditionVariable(&wake_);
  if (started_ > 0) ::WaitForMultipleObjects(static_cast<DWORD>(started_), threads_.data(), TRUE, INFINITE);
  for (std::size_t i = 0; i < started_; ++i) ::CloseHandle(threads_[i]);
}

void Prefetcher::Add(HANDLE file, std::uint64_t offset, std::uint64_t length) {
  if (length == 0) return;
  ::AcquireSRWLockExclusive(&lock_);
  const bool room = !stopping_ && jobs_.size() < kMostWaiting;
  // Threads start as hints come, up to kThreads, and stay until the end.
  if (room && started_ < kThreads && started_ <= jobs_.size()) {
    const HANDLE thread =
        ::CreateThread(nullptr, kStack, &Prefetcher::Work, this, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (thread != nullptr) threads_[started_++] = thread;
  }
  const HANDLE own = room && started_ > 0 ? ::ReOpenFile(file, GENERIC_READ, kShareAll, FILE_FLAG_SEQUENTIAL_SCAN)
                                          : INVALID_HANDLE_VALUE;
  if (own != INVALID_HANDLE_VALUE) jobs_.push_back({own, offset, length});
  ::ReleaseSRWLockExclusive(&lock_);
  if (own != INVALID_HANDLE_VALUE) ::WakeConditionVariable(&wake_);
}

DWORD WINAPI Prefetcher::Work(void* self) {
  static_cast<Prefetcher*>(self)->Run();
  return 0;
}

void Prefetcher::Run() {
  const std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[kChunk]);
  for (;;) {
    ::AcquireSRWLockExclusive(&lock_);
    while (!stopping_ && jobs_.empty()) ::SleepConditionVariableSRW(&wake_, &lock_, INFINITE, 0);
    if (stopping_) {
      ::ReleaseSRWLockExclusive(&lock_);
      return;
    }
    const Job job = jobs_.front();
    jobs_.pop_front();
    ::ReleaseSRWLockExclusive(&lock_);

    std::uint64_t done = 0;
    while (buffer != nullptr && done < job.length) {
      ::AcquireSRWLockShared(&lock_);
      const bool stopping = stopping_;
      ::ReleaseSRWLockShared(&lock_);
      if (stopping) break;
      // A read at an offset of its own: the handle's file pointer is unused.
      OVERLAPPED at{};
      const std::uint64_t offset = job.offset + done;
      at.Offset = static_cast<DWORD>(offset);
      at.OffsetHigh = static_cast<DWORD>(offset >> 32);
      const auto size = static_cast<DWORD>(std::min<std::uint64_t>(kChunk, job.length - done));
      DWORD got = 0;
      if (!::ReadFile(job.file, buffer.get(), size, &got, &at) || got == 0) break;
      done += got;
    }
    ::CloseHandle(job.file);
  }
}

}  // namespace zolt
