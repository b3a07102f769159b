#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "app/platform.h"
#include "terminal/plain_console.h"
#include "terminal/terminal_console.h"
#include "windows/classic_console.h"
#include "windows/console_control.h"
#include "windows/console_key_input.h"
#include "windows/console_output.h"
#include "windows/handle_key_input.h"

namespace zolt {
namespace {

constexpr std::chrono::milliseconds kRefresh{40};

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) != 0;
}

// The control handler's copy of the bytes that hand the screen back.
class ControlHandBack : public TerminalHandBack {
 public:
  explicit ControlHandBack(HANDLE output) : output_(output) {}
  void Keep(std::string_view restoreBytes) override { KeepScreenRestore(output_, restoreBytes); }
  void Forget() override { ForgetScreenRestore(); }
  bool TakeContinued() override { return false; }  // a Windows console program is never stopped and continued

 private:
  HANDLE output_;
};

// Some consoles take the virtual-terminal mode and still show the sequences
// as text (Wine's does). A colour reset moves the cursor of one of those,
// never of a console that obeys it; sent raw to a terminal, it does no harm.
bool ObeysTerminalSequences(HANDLE output) {
  CONSOLE_SCREEN_BUFFER_INFO before{};
  CONSOLE_SCREEN_BUFFER_INFO after{};
  DWORD wrote = 0;
  return ::GetConsoleScreenBufferInfo(output, &before) && ::WriteConsoleW(output, L"\x1b[m", 3, &wrote, nullptr) &&
         ::GetConsoleScreenBufferInfo(output, &after) && after.dwCursorPosition.X == before.dwCursorPosition.X &&
         after.dwCursorPosition.Y == before.dwCursorPosition.Y;
}

// Output that is no console (a pipe, a file): the line ends as they are
// written, never turned into CR LF, and the characters in UTF-8 when the
// code page of the console (or, with none, the system's OEM code page) is
// UTF-8, else as their code page 437 bytes, as a DOS program writes them.
// `keysFromConsole`: the keys are typed on a console that shows nothing of
// this output, so the set-up's questions would not be seen.
std::unique_ptr<Console> MakeStreamConsole(std::unique_ptr<KeyInput> keys, bool keysFromConsole) {
  std::fflush(stdout);
  _setmode(_fileno(stdout), _O_BINARY);
  UINT codePage = ::GetConsoleOutputCP();
  if (codePage == 0) codePage = ::GetOEMCP();
  return std::make_unique<PlainConsole>(stdout, std::move(keys), codePage == CP_UTF8, keysFromConsole);
}

// True when the user asked for no colour: NO_COLOR is set and not empty
// (the common convention).
bool NoColourWanted() {
  const char* value = std::getenv("NO_COLOR");
  return value != nullptr && *value != '\0';
}

}  // namespace

// The screen takes the console's top-left corner when its window holds 80
// columns and 25 rows: drawn with virtual-terminal sequences when the console
// takes them, else with the classic console functions. A smaller window
// gets the plain line-by-line output, as on a small terminal on POSIX.
std::unique_ptr<Console> MakeSystemConsole() {
  InstallControlHandler();
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  std::unique_ptr<KeyInput> keys;
  const bool keysFromConsole = IsConsole(input);
  if (keysFromConsole) {
    keys = std::make_unique<ConsoleKeyInput>(input);
  } else {
    keys = std::make_unique<HandleKeyInput>(input);
  }
  if (!IsConsole(output)) return MakeStreamConsole(std::move(keys), keysFromConsole);

  CONSOLE_SCREEN_BUFFER_INFO info{};
  ::GetConsoleScreenBufferInfo(output, &info);
  const int columns = info.srWindow.Right - info.srWindow.Left + 1;
  const int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  if (columns < ScreenModel::kColumns || rows < ScreenModel::kRows) {
    return std::make_unique<PlainConsole>(std::make_unique<ConsoleSink>(output), std::move(keys), true);
  }
  auto sink = std::make_unique<ConsoleSink>(output);
  const DWORD terminalMode =
      sink->state().mode() | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING | DISABLE_NEWLINE_AUTO_RETURN;
  if (::SetConsoleMode(output, terminalMode) && ObeysTerminalSequences(output)) {
    ClaimConsoleBuffer(output, sink->state().attributes());
    static ControlHandBack handBack(output);
    return std::make_unique<TerminalConsole>(std::move(sink), std::move(keys),
                                             TerminalOptions{true, rows, kRefresh, &handBack, !NoColourWanted()});
  }
  sink.reset();  // the console's mode as it was
  return std::make_unique<ClassicConsole>(output, std::move(keys), kRefresh, !NoColourWanted());
}

}  // namespace zolt
