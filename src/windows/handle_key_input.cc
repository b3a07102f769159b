#include "windows/handle_key_input.h"

#include <array>

#include "console/break_signal.h"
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
  keys_.Add(std::string_view(chunk.data(), got));
  return true;
}

bool HandleKeyInput::Ready(bool block) {
  while (!keys_.HasKey() && !ended_) {
    if (!Fill(block)) return false;
  }
  return true;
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
  if (!keys_.HasKey()) throw InputEnded{};
  return keys_.Take();
}

}  // namespace zolt
