#include "windows/console_output.h"

#include "windows/console_control.h"
#include "windows/wide_text.h"

namespace zolt {
namespace {

// Held bytes are sent on Flush, or when this many have gathered.
constexpr std::size_t kHeldLimit = 16 * 1024;

}  // namespace

ConsoleOutputState::ConsoleOutputState(HANDLE output) : output_(output) {
  ::GetConsoleMode(output_, &mode_);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (::GetConsoleScreenBufferInfo(output_, &info)) attributes_ = info.wAttributes;
  KeepOutputState(output_, mode_, attributes_);
}

ConsoleOutputState::~ConsoleOutputState() {
  ForgetOutputState();
  ::SetConsoleTextAttribute(output_, attributes_);
  ::SetConsoleMode(output_, mode_);
}

void ClaimConsoleBuffer(HANDLE output, WORD attributes) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!::GetConsoleScreenBufferInfo(output, &info)) return;
  const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
  DWORD done = 0;
  ::FillConsoleOutputCharacterW(output, L' ', cells, COORD{0, 0}, &done);
  ::FillConsoleOutputAttribute(output, attributes, cells, COORD{0, 0}, &done);
  const SMALL_RECT top{0, 0, static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left),
                       static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top)};
  ::SetConsoleWindowInfo(output, TRUE, &top);
  ::SetConsoleCursorPosition(output, COORD{0, 0});
}

ConsoleSink::~ConsoleSink() { Flush(); }

// No signal breaks a console write off on Windows: a failed one means the
// console is gone.
SinkResult ConsoleSink::Write(std::string_view bytes) {
  held_.append(bytes);
  if (held_.size() >= kHeldLimit && Flush() != SinkResult::kWritten) lost_ = true;  // told again at the next flush
  return lost_ ? SinkResult::kGone : SinkResult::kWritten;
}

SinkResult ConsoleSink::Flush() {
  // A character cut off at the end waits for its rest.
  const std::size_t whole = WholeUtf8Prefix(held_);
  const bool written = WriteConsoleUtf8(output_, std::string_view(held_).substr(0, whole));
  held_.erase(0, whole);
  const bool ok = written && !lost_;
  lost_ = false;
  return ok ? SinkResult::kWritten : SinkResult::kGone;
}

}  // namespace zolt
