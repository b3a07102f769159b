// The ways a run ends early. Each is an exception that unwinds to Main, which
// reports it where needed and returns the exit status, so the console is
// restored in one place whatever the way out.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "run/screen_model.h"

namespace zolt {

class Console;

// Exit statuses that are not DOS error numbers.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitBreak = 255;
inline constexpr int kExitInputEnded = 100;

// A reported stop (already written to the console) or the quiet stop.
struct RunStop {
  int status = kExitSuccess;
};

// Ctrl-C: Main writes "^C" and a line end and returns 255.
struct BreakStop {};

// Standard input ended while the program waited for a key or a line.
struct InputEnded {};

// A failure no stage handles itself: Main reports "Runtime error <code>"
// and returns `code`.
struct FatalError {
  int code;
  std::string detail;  // what failed, for the report; may be empty
};

// Text in one colour; "\n" in `text` writes a line end.
struct ColouredText {
  Colour colour;
  std::string_view text;
};

// Writes a stage's own fault report: `headline` in white, `fileName` in light
// red, a line end, an empty line, then the advice; sets light grey and ends
// the run with status 0. The advice supplies its own line ends.
[[noreturn]] void ReportStop(Console& console, std::string_view headline, std::string_view fileName,
                             std::initializer_list<ColouredText> advice);

// Ends the run with status 0 and nothing more on the console.
[[noreturn]] void QuietStop();

// Writes coloured texts in order; "\n" inside a text writes a line end.
void WriteColoured(Console& console, std::initializer_list<ColouredText> parts);

}  // namespace zolt
