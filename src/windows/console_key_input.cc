#include "windows/console_key_input.h"

#include <array>

#include "console/console.h"
#include "core/run_end.h"
#include "terminal/key_decoder.h"
#include "text/cp437.h"
#include "windows/console_control.h"

namespace zolt {
namespace {

std::uint8_t ScanCode(WORD virtualKey) {
  if (virtualKey >= VK_F1 && virtualKey <= VK_F10) return static_cast<std::uint8_t>(scan::kF1 + (virtualKey - VK_F1));
  switch (virtualKey) {
    case VK_F11: return scan::kF11;
    case VK_F12: return scan::kF12;
    case VK_HOME: return scan::kHome;
    case VK_UP: return scan::kUp;
    case VK_PRIOR: return scan::kPageUp;
    case VK_LEFT: return scan::kLeft;
    case VK_RIGHT: return scan::kRight;
    case VK_END: return scan::kEnd;
    case VK_DOWN: return scan::kDown;
    case VK_NEXT: return scan::kPageDown;
    case VK_INSERT: return scan::kInsert;
    case VK_DELETE: return scan::kDelete;
    default: return 0;
  }
}

void AppendCharacter(wchar_t ch, std::deque<std::uint8_t>& keys, int times) {
  const std::optional<std::uint8_t> byte = UnicodeToCp437(static_cast<char32_t>(ch));
  if (!byte) return;  // not in code page 437 (or half of a surrogate pair)
  for (int i = 0; i < times; ++i) keys.push_back(*byte);
}

}  // namespace

void AppendKeyCodes(const KEY_EVENT_RECORD& event, std::deque<std::uint8_t>& keys) {
  const wchar_t ch = event.uChar.UnicodeChar;
  const int times = event.wRepeatCount > 0 ? event.wRepeatCount : 1;
  if (!event.bKeyDown) {
    if (event.wVirtualKeyCode == VK_MENU && ch != 0) AppendCharacter(ch, keys, 1);  // Alt and the keypad
    return;
  }
  const DWORD state = event.dwControlKeyState;
  const bool alt = (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
  const bool ctrl = (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
  if (const std::uint8_t code = ScanCode(event.wVirtualKeyCode); code != 0) {
    // With Alt held, the keypad's cursor keys type the digits of a composed character.
    const bool keypad = (state & ENHANCED_KEY) == 0 && code >= scan::kHome && code <= scan::kDelete;
    if (alt && keypad) return;
    for (int i = 0; i < times; ++i) {
      keys.push_back(key::kExtended);
      keys.push_back(code);
    }
    return;
  }
  if (ch == 0) return;  // Shift, Ctrl, Alt alone, and keys the PC gives no code for here
  if (alt && !ctrl) return;
  // A line feed (Ctrl+Enter, or the Enter of a terminal that a console host
  // reads, as Wine's does) is Enter, as CR and LF both are on a terminal.
  AppendCharacter(ch == L'\n' ? L'\r' : ch, keys, times);
}

ConsoleKeyInput::ConsoleKeyInput(HANDLE input) : input_(input) {
  if (!::GetConsoleMode(input_, &original_)) return;
  DWORD mode = original_ & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_WINDOW_INPUT |
                                               ENABLE_MOUSE_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT);
  mode |= ENABLE_PROCESSED_INPUT;
  KeepInputMode(input_, original_);
  modeSet_ = ::SetConsoleMode(input_, mode) != 0;
  if (!modeSet_) ForgetInputMode();
}

ConsoleKeyInput::~ConsoleKeyInput() {
  if (!modeSet_) return;
  ::SetConsoleMode(input_, original_);
  ForgetInputMode();
}

void ConsoleKeyInput::Drain() {
  for (;;) {
    DWORD waiting = 0;
    if (!::GetNumberOfConsoleInputEvents(input_, &waiting)) {
      ended_ = true;  // the console is gone
      return;
    }
    if (waiting == 0) return;
    std::array<INPUT_RECORD, 64> events{};
    DWORD read = 0;
    if (!::ReadConsoleInputW(input_, events.data(), static_cast<DWORD>(events.size()), &read)) {
      ended_ = true;
      return;
    }
    for (DWORD i = 0; i < read; ++i) {
      if (events[i].EventType == KEY_EVENT) AppendKeyCodes(events[i].Event.KeyEvent, keys_);
    }
  }
}

bool ConsoleKeyInput::Poll() {
  if (keys_.empty() && !ended_) Drain();
  return !keys_.empty() || ended_;
}

void ConsoleKeyInput::Wait() {
  if (Poll()) return;
  const std::array<HANDLE, 2> handles = {input_, BreakEvent()};
  const DWORD count = handles[1] != nullptr ? 2 : 1;
  // Signalled by any input event (a key, a release, focus, the mouse):
  // the caller polls again and waits again when it was no key.
  if (::WaitForMultipleObjects(count, handles.data(), FALSE, INFINITE) == WAIT_FAILED) ended_ = true;
}

std::uint8_t ConsoleKeyInput::Next() {
  for (;;) {
    if (!keys_.empty()) {
      const std::uint8_t k = keys_.front();
      keys_.pop_front();
      return k;
    }
    if (ended_) throw InputEnded{};
    Wait();
    Drain();
  }
}

}  // namespace zolt
