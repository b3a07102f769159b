// The break flag: set asynchronously (Ctrl-C: SIGINT, or the console's
// control event on Windows) and acted on at the next console operation,
// which throws BreakStop.
#pragma once

namespace zolt {

// All async-signal-safe, and safe from any thread.
void RequestBreak() noexcept;
bool BreakRequested() noexcept;
// Clears the flag, so the break can be reported on the console, and opens
// the run to breaks again. The console calls it as the run ends
// (Console::EndRun); nothing else of the program does.
void ClearBreak() noexcept;
// Shuts breaks out until the next ClearBreak or ReopenToBreaks, unless one
// is pending: false when one was (it stays pending), true when none was. A
// break requested while they are shut out is dropped: once a run's result
// is in place, its status must say so.
bool ShutOutBreaks() noexcept;
// Ends a shut-out: a break requested from now on is pending again. Does
// nothing when breaks are not shut out.
void ReopenToBreaks() noexcept;

}  // namespace zolt
