#include "console/break_signal.h"

#include <atomic>

namespace zolt {
namespace {
// Set from a signal handler on POSIX and from the console's control thread on
// Windows: a lock-free atomic is safe in both.
std::atomic<bool> breakFlag{false};
static_assert(std::atomic<bool>::is_always_lock_free);
}  // namespace

void RequestBreak() noexcept { breakFlag.store(true); }
bool BreakRequested() noexcept { return breakFlag.load(); }
void ClearBreak() noexcept { breakFlag.store(false); }

}  // namespace zolt
