#include "windows/handle_key_input.h"

#include <array>

#include "console/break_signal.h"
#include "console/console.h"
#include "core/run_end.h"
#include "windows/console_control.h"

namespace zolt {
namespace {

// How often a wait on a pipe looks for input: anonymous pipes cannot be
// waited on, so the wait sleeps this long between looks (or until a break).
constexpr DWORD kPipeLookMs = 10;

}  // namespace

HandleKeyInput::HandleKeyInput(HANDLE input) : input_(input), pipe_(::GetFileType(input) == FILE_TYPE_PIPE) {}

bool HandleKeyInput::Fill(bool block) {
  if (next_ < buffer_.size() || ended_) return true;
  if (pipe_ && !block) {
    DWORD available = 0;
    if (::PeekNamedPipe(input_, nullptr, 0, nullptr, &available, nullptr)) {
      if (available == 0) return false;
    } else if (::GetLastError() != ERROR_BROKEN_PIPE) {
      pipe_ = false;  // a pipe that cannot be looked into: read it as it comes
    }
  }
  std::array<char, 4096> chunk{};
  DWORD got = 0;
  if (!::ReadFile(input_, chunk.data(), static_cast<DWORD>(chunk.size()), &got, nullptr) || got == 0) {
    ended_ = true;  // the end of the file, a writer that is gone, or a read error
    return true;
  }
  buffer_.assign(chunk.data(), got);
  next_ = 0;
  return true;
}

bool HandleKeyInput::Ready(bool block) {
  for (;;) {
    if (!Fill(block)) return false;
    if (next_ >= buffer_.size()) return true;  // ended
    if (!skipLineFeed_ || buffer_[next_] != '\n') return true;
    ++next_;
    skipLineFeed_ = false;
  }
}

bool HandleKeyInput::Poll() { return Ready(false); }

void HandleKeyInput::Wait() {
  while (!Ready(false)) {
    if (BreakRequested()) return;
    if (const HANDLE wake = BreakEvent(); wake != nullptr) {
      ::WaitForSingleObject(wake, kPipeLookMs);
    } else {
      ::Sleep(kPipeLookMs);
    }
  }
}

std::uint8_t HandleKeyInput::Next() {
  Ready(true);
  if (next_ >= buffer_.size()) throw InputEnded{};
  const char ch = buffer_[next_++];
  skipLineFeed_ = ch == '\r';
  if (ch == '\r' || ch == '\n') return key::kEnter;
  return static_cast<std::uint8_t>(ch);
}

}  // namespace zolt
