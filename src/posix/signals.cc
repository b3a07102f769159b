#include "posix/signals.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "console/break_signal.h"

namespace zolt {
namespace {

// The handlers read this state at any moment, so it is only ever replaced
// whole: the screen bytes through a second copy and a switch of the index,
// the modes by disarming the descriptor while they are rewritten.
struct ScreenBytes {
  char bytes[kMaxScreenRestore];
  std::size_t size;
};
ScreenBytes screenBytes[2];
volatile std::sig_atomic_t screenCopy = 0;
volatile std::sig_atomic_t screenFd = -1;

termios originalModes;
termios rawModes;
volatile std::sig_atomic_t modesFd = -1;

volatile std::sig_atomic_t continued = 0;

void PutTerminalBack() {
  const int fd = screenFd;
  if (fd >= 0) {
    const ScreenBytes& restore = screenBytes[screenCopy];
    std::size_t done = 0;
    while (done < restore.size) {
      const ssize_t wrote = ::write(fd, restore.bytes + done, restore.size - done);
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) break;
      done += static_cast<std::size_t>(wrote);
    }
  }
  const int modes = modesFd;
  if (modes >= 0) ::tcsetattr(modes, TCSANOW, &originalModes);
}

void Handle(int signal, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);
}

void OnBreak(int) { RequestBreak(); }

void OnTerminate(int signal) {
  PutTerminalBack();
  Handle(signal, SIG_DFL, 0);
  ::raise(signal);  // delivered as soon as this handler returns
}

void TakeTerminalAgain() {
  const int modes = modesFd;
  if (modes >= 0) ::tcsetattr(modes, TCSANOW, &rawModes);
  continued = 1;
}

void OnStop(int) {
  const int savedErrno = errno;
  PutTerminalBack();
  Handle(SIGTSTP, SIG_DFL, 0);
  ::raise(SIGTSTP);
  // The stop is taken here, so that the terminal is taken back below even
  // when it is not: the kernel drops it for an orphaned process group.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  Handle(SIGTSTP, OnStop, SA_RESTART);
  TakeTerminalAgain();
  errno = savedErrno;
}

// After a stop by SIGSTOP, which no handler sees; after SIGTSTP it comes
// before the stop handler resumes, which does the same again.
void OnContinue(int) {
  const int savedErrno = errno;
  TakeTerminalAgain();
  errno = savedErrno;
}

bool Ignored(int signal) {
  struct sigaction current {};
  return ::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

}  // namespace

void InstallSignalHandlers() {
  // No SA_RESTART: a key wait blocked in poll() must return to act on the break.
  if (!Ignored(SIGINT)) Handle(SIGINT, OnBreak, 0);
  for (const int signal : {SIGTERM, SIGHUP, SIGQUIT, SIGABRT}) {
    if (!Ignored(signal)) Handle(signal, OnTerminate, 0);
  }
  if (!Ignored(SIGTSTP)) {
    Handle(SIGTSTP, OnStop, SA_RESTART);
    Handle(SIGCONT, OnContinue, SA_RESTART);
  }
}

void SetTerminalModes(int fd, const termios& original, const termios& raw) {
  modesFd = -1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  originalModes = original;
  rawModes = raw;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  modesFd = fd;
}

void ClearTerminalModes() { modesFd = -1; }

void SetScreenRestore(int fd, std::string_view bytes) {
  const int spare = 1 - screenCopy;
  ScreenBytes& copy = screenBytes[spare];
  copy.size = std::min(bytes.size(), kMaxScreenRestore);
  std::memcpy(copy.bytes, bytes.data(), copy.size);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  screenCopy = spare;
  screenFd = fd;
}

void ClearScreenRestore() { screenFd = -1; }

bool TakeContinued() noexcept {
  if (continued == 0) return false;
  continued = 0;
  return true;
}

}  // namespace zolt
