#include "console/break_signal.h"

#include <csignal>

namespace zolt {
namespace {
volatile std::sig_atomic_t breakFlag = 0;
}  // namespace

void RequestBreak() noexcept { breakFlag = 1; }
bool BreakRequested() noexcept { return breakFlag != 0; }
void ClearBreak() noexcept { breakFlag = 0; }

}  // namespace zolt
