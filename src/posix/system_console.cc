#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>

#include "app/platform.h"
#include "posix/locale.h"
#include "posix/signals.h"
#include "posix/stream_key_input.h"
#include "posix/tty_key_input.h"
#include "terminal/plain_console.h"
#include "terminal/terminal_console.h"

namespace zolt {
namespace {

// The height of the terminal on standard output when it can hold the whole
// 80x25 screen, else 0.
//
// The screen is drawn at the terminal's top-left corner, so a terminal of 80
// columns and 25 rows or more is used as it is: on exactly 80x25 it shows the
// screen cell for cell, on a larger one the columns to the right and the rows
// below stay empty, and the cursor is left on the first row below the text at
// the end. A terminal that reports no size is taken as 80x25. A smaller one
// cannot show the screen (the title row would scroll away and the window
// would not fit), so the run falls back to the plain line-by-line output, as
// into a file: the same text and line ends in order, without colours or
// cursor moves. So does a terminal that calls itself "dumb", or has no TERM
// at all. The size is read once at the start; a terminal resized during the
// run is not followed.
int ScreenTerminalRows() {
  if (!TermTakesSequences()) return 0;
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
    return ScreenModel::kRows;
  }
  if (size.ws_col < ScreenModel::kColumns || size.ws_row < ScreenModel::kRows) return 0;
  return size.ws_row;
}

// The signal handlers' copy of the restore bytes, for standard output.
class SignalHandBack : public TerminalHandBack {
 public:
  void Keep(std::string_view restoreBytes) override { SetScreenRestore(STDOUT_FILENO, restoreBytes); }
  void Forget() override { ClearScreenRestore(); }
  bool TakeContinued() override { return zolt::TakeContinued(); }
};

}  // namespace

std::unique_ptr<Console> MakeSystemConsole() {
  static SignalHandBack handBack;
  InstallSignalHandlers();
  const bool utf8 = LocaleIsUtf8();
  std::unique_ptr<KeyInput> keys;
  const bool keysFromTerminal = ::isatty(STDIN_FILENO) != 0;
  if (keysFromTerminal) {
    keys = std::make_unique<TtyKeyInput>(STDIN_FILENO, utf8);
  } else {
    keys = std::make_unique<StreamKeyInput>(STDIN_FILENO);
  }
  const bool outputToTerminal = ::isatty(STDOUT_FILENO) != 0;
  if (outputToTerminal) {
    if (const int rows = ScreenTerminalRows(); rows > 0) {
      return std::make_unique<TerminalConsole>(
          stdout, std::move(keys),
          TerminalOptions{utf8, rows, std::chrono::milliseconds(40), &handBack, !NoColourWanted()});
    }
  }
  // Output to a file or a pipe, keys from the terminal (a set-up started as
  // `zolt -C >> log &`): questions would go where nobody reads them.
  return std::make_unique<PlainConsole>(stdout, std::move(keys), utf8, keysFromTerminal && !outputToTerminal);
}

}  // namespace zolt
