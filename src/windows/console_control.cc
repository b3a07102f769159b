/*
 * Handles console control events on the system's handler thread and holds the console state to
 * restore if the run ends there. A break sets the flag and wakes a key wait, leaving the restoring
 * to the program; other events restore the console at once. The Keep and Forget functions share
 * that state with the handler through one lock.
 */
#include "windows/console_control.h"

#include <string>

#include "console/break_signal.h"

namespace zolt {
namespace {

// The handler runs on a thread of its own, beside the program's: the kept
// state is read and replaced under the lock.
SRWLOCK lock = SRWLOCK_INIT;

// A null handle means that its group has nothing to put back; the values beside it are then
// ignored, so Forget need not reset them.
struct Kept {
  HANDLE input = nullptr;
  DWORD inputMode = 0;
  HANDLE output = nullptr;
  DWORD outputMode = 0;
  WORD attributes = 0;
  HANDLE screen = nullptr;
  std::string screenBytes;
};
Kept kept;

// Created before the handler is registered, and read without the lock. Stays null if creation
// fails, so users have to check it.
HANDLE breakEvent = nullptr;

// Holds the lock for a scope. An SRW lock is not recursive: code inside such a scope must not call
// a Keep or Forget function.
class Locked {
 public:
  Locked() { ::AcquireSRWLockExclusive(&lock); }
  ~Locked() { ::ReleaseSRWLockExclusive(&lock); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
};

void PutConsoleBack() {
  const Locked locked;
  // Written before the mode is put back, since the old mode may not understand virtual-terminal
  // sequences.
  if (kept.screen != nullptr) WriteConsoleUtf8(kept.screen, kept.screenBytes);
  if (kept.output != nullptr) {
    ::SetConsoleTextAttribute(kept.output, kept.attributes);
    ::SetConsoleMode(kept.output, kept.outputMode);
  }
  if (kept.input != nullptr) ::SetConsoleMode(kept.input, kept.inputMode);
  kept = Kept{};
}

BOOL WINAPI OnControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      // The flag goes first, so that a wait woken by the event already finds it set.
      RequestBreak();
      if (breakEvent != nullptr) ::SetEvent(breakEvent);
      return TRUE;
    default:
      // The console goes away and the program with it, once this returns.
      PutConsoleBack();
      return FALSE;
  }
}

}  // namespace

void InstallControlHandler() {
  if (breakEvent == nullptr) breakEvent = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  ::SetConsoleCtrlHandler(OnControl, TRUE);
}

HANDLE BreakEvent() { return breakEvent; }

void KeepInputMode(HANDLE input, DWORD mode) {
  const Locked locked;
  kept.input = input;
  kept.inputMode = mode;
}

void ForgetInputMode() {
  const Locked locked;
  kept.input = nullptr;
}

void KeepOutputState(HANDLE output, DWORD mode, WORD attributes) {
  const Locked locked;
  kept.output = output;
  kept.outputMode = mode;
  kept.attributes = attributes;
}

void ForgetOutputState() {
  const Locked locked;
  kept.output = nullptr;
}

void KeepScreenRestore(HANDLE output, std::string_view bytes) {
  const Locked locked;
  kept.screen = output;
  kept.screenBytes.assign(bytes);
}

void ForgetScreenRestore() {
  const Locked locked;
  kept.screen = nullptr;
  kept.screenBytes.clear();
}

bool WriteConsoleUtf8(HANDLE output, std::string_view bytes) {
  // MultiByteToWideChar fails on a size of 0, so nothing to write is settled here as success.
  if (bytes.empty()) return true;
  const int size = static_cast<int>(bytes.size());
  const int length = ::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), size, nullptr, 0);
  if (length <= 0) return false;
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), size, wide.data(), length);
  std::size_t done = 0;
  while (done < wide.size()) {
    DWORD wrote = 0;
    const auto rest = static_cast<DWORD>(wide.size() - done);
    // A console may take part of the text, and the loop sends the rest. Zero written counts as
    // failure, or the loop would not end.
    if (!::WriteConsoleW(output, wide.data() + done, rest, &wrote, nullptr) || wrote == 0) return false;
    done += wrote;
  }
  return true;
}

}  // namespace zolt
