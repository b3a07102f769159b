// The ways a run ends early. Each is a RunEnd: an exception that unwinds to
// Main, which writes its message (if any) and returns its exit status, so the
// console is restored in one place whatever the way out.
#pragma once

#include <string>
#include <string_view>

namespace zolt {

// Exit statuses that are not DOS error numbers.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitInputEnded = 100;
inline constexpr int kExitBreak = 255;
// A stop the program explained on the console (a missing or damaged board
// file, an unmapped drive, a bad count): a batch file's "if errorlevel 1"
// sees that the bulletin was not written.
inline constexpr int kExitReportedStop = 1;
// A command line the program cannot take (an unknown option, a bad value).
inline constexpr int kExitUsage = 2;

struct RunEnd {
  int status = kExitSuccess;
  // Written by Main when the run ends: on a line of its own in light grey, or
  // right at the cursor when `atCursor`. Empty: nothing is written.
  std::string message;
  bool atCursor = false;
};

// A reported stop (already written to the console): status 1; or the quiet
// stop of a count of 0, which the sysop sets on purpose: status 0.
struct RunStop : RunEnd {
  explicit RunStop(int exitStatus = kExitReportedStop) : RunEnd{exitStatus, {}, false} {}
};

// Ctrl-C: "^C" at the cursor, status 255.
struct BreakStop : RunEnd {
  BreakStop() : RunEnd{kExitBreak, "^C", true} {}
};

// Standard input ended while the program waited for a key or a line.
struct InputEnded : RunEnd {
  InputEnded() : RunEnd{kExitInputEnded, "Input ended while waiting for an answer.", false} {}
};

// A failure no stage handles itself: "Runtime error <code>: <description>
// (<detail>)", and the exit status is `code`.
struct FatalError : RunEnd {
  FatalError(int errorCode, std::string what);
  int code;
  std::string detail;  // what failed, for the report; may be empty
};

// The short description of a run-time error number ("File not found").
std::string_view DescribeRuntimeError(int code);

// Ends the run with status 0 and nothing more on the console (a count of 0).
[[noreturn]] void QuietStop();

}  // namespace zolt
