#include "console/break_signal.h"

#include <atomic>

namespace zolt {
namespace {

enum BreakState : int { kOpen, kRequested, kShutOut };
// Lock-free, so a signal handler on POSIX or the console's control thread on
// Windows may change it at any moment.
std::atomic<int> breakState{kOpen};
static_assert(std::atomic<int>::is_always_lock_free);

}  // namespace

void RequestBreak() noexcept {
  int open = kOpen;
  breakState.compare_exchange_strong(open, kRequested);
}

bool BreakRequested() noexcept { return breakState.load() == kRequested; }

void ClearBreak() noexcept { breakState.store(kOpen); }

void ReopenToBreaks() noexcept {
  int shutOut = kShutOut;
  breakState.compare_exchange_strong(shutOut, kOpen);
}

bool ShutOutBreaks() noexcept {
  int state = kOpen;
  return breakState.compare_exchange_strong(state, kShutOut) || state == kShutOut;
}

}  // namespace zolt
