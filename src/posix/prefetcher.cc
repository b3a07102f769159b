/*
 * Passes read-ahead hints to the kernel on a background thread, so a slow posix_fadvise does not
 * hold up the caller. Add starts the thread with the first hint and queues; Run gives each hint
 * with the lock released. Forget has to run before a descriptor is closed, because its number may
 * be reused for another file.
 */
#include "posix/prefetcher.h"

#include <fcntl.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "posix/signals.h"

namespace zolt {
namespace {

constexpr std::size_t kMostWaiting = 16;

struct Hint {
  int fd;
  std::uint64_t offset;
  std::uint64_t length;
};

void Advise(const Hint& hint) {
  constexpr auto kMost = static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());
  // A zero length would mean up to the end of the file to posix_fadvise; the cap below keeps
  // offset plus length within off_t.
  if (hint.offset >= kMost || hint.length == 0) return;
  (void)::posix_fadvise(hint.fd, static_cast<off_t>(hint.offset),
                        static_cast<off_t>(std::min(hint.length, kMost - hint.offset)), POSIX_FADV_WILLNEED);
}

}  // namespace

struct Prefetcher::Shared {
  std::mutex lock;
  std::condition_variable wake;      // a hint waits, or the end
  std::condition_variable finished;  // the thread is done with a hint
  std::deque<Hint> hints;
  bool stopping = false;
  int advising = -1;  // the descriptor of the hint being given, or -1

  void Run() {
    std::unique_lock held(lock);
    for (;;) {
      wake.wait(held, [&] { return stopping || !hints.empty(); });
      if (stopping) return;
      const Hint hint = hints.front();
      hints.pop_front();
      // Set under the lock that covered the pop, so Forget sees the hint either queued or being
      // given.
      advising = hint.fd;
      held.unlock();
      Advise(hint);
      held.lock();
      advising = -1;
      finished.notify_all();
    }
  }
};

Prefetcher::~Prefetcher() {
  if (shared_ == nullptr) return;
  // Shared is left allocated, since the detached thread may still be in Advise and will take the
  // lock again.
  const std::lock_guard held(shared_->lock);
  shared_->stopping = true;
  shared_->hints.clear();
  shared_->wake.notify_all();
}

void Prefetcher::Add(int fd, std::uint64_t offset, std::uint64_t length) {
  const Hint hint{fd, offset, length};
  if (shared_ == nullptr && !noThread_) {
    shared_ = new (std::nothrow) Shared;
    bool started = false;
    if (shared_ != nullptr) {
      try {
        StartQuietThread([shared = shared_] { shared->Run(); }).detach();
        started = true;
      } catch (const std::system_error&) {
      }
    }
    if (!started) {
      delete shared_;
      shared_ = nullptr;
      noThread_ = true;
    }
  }
  if (shared_ != nullptr) {
    const std::lock_guard held(shared_->lock);
    if (shared_->hints.size() < kMostWaiting) {
      shared_->hints.push_back(hint);
      shared_->wake.notify_one();
      return;
    }
  }
  // With no thread, or 16 hints already waiting, the caller gives it itself.
  Advise(hint);
}

void Prefetcher::Forget(int fd) {
  if (shared_ == nullptr) return;
  std::unique_lock held(shared_->lock);
  std::erase_if(shared_->hints, [fd](const Hint& hint) { return hint.fd == fd; });
  shared_->finished.wait(held, [&] { return shared_->advising != fd; });
}

}  // namespace zolt
