// The break flag: set asynchronously (Ctrl-C: SIGINT, or the console's
// control event on Windows) and acted on at the next console operation,
// which throws BreakStop.
#pragma once

namespace zolt {

// Async-signal-safe, and safe from any thread.
void RequestBreak() noexcept;
bool BreakRequested() noexcept;
// Clears the flag, so the break can be reported on the console.
void ClearBreak() noexcept;

}  // namespace zolt
