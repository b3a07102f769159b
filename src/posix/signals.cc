#include "posix/signals.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include "console/break_signal.h"

namespace zolt {
namespace {

// Signals whose default action ends the program and that may come from
// outside at any moment. SIGSEGV and its kind are the program's own faults
// and are left to their default action.
constexpr int kEndingSignals[] = {SIGTERM, SIGHUP,  SIGQUIT, SIGABRT, SIGALRM, SIGUSR1,
                                  SIGUSR2, SIGPROF, SIGIO,   SIGPWR,  SIGXCPU, SIGVTALRM};

// The handlers read this state at any moment, so it is only ever replaced
// whole: the screen bytes through a second copy and a switch of the index,
// the modes by disarming the descriptor while they are rewritten, a path to
// remove by clearing its slot's flag while it is rewritten.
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
volatile std::sig_atomic_t rawInEffect = 0;

volatile std::sig_atomic_t continued = 0;

// The pipe a handler writes a byte into, so that a key wait wakes up.
int wakeUp[2] = {-1, -1};

void WakeUp() {
  if (wakeUp[1] < 0) return;
  const int savedErrno = errno;
  const char byte = 0;
  [[maybe_unused]] const ssize_t ignored = ::write(wakeUp[1], &byte, 1);  // full: it wakes the wait anyway
  errno = savedErrno;
}

struct RemovedFile {
  char path[kMaxRemovedPath];
  volatile std::sig_atomic_t used;
};
RemovedFile removedFiles[kMaxRemovedOnEnd];

// Every signal a handler acts on, and SIGTTOU: a handler that puts the modes
// back from the background must not be stopped for it.
sigset_t HeldSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kEndingSignals) sigaddset(&set, signal);
  for (const int signal : {SIGINT, SIGTSTP, SIGCONT, SIGTTOU}) sigaddset(&set, signal);
  return set;
}

// True unless `fd` is the controlling terminal and another process group
// holds its foreground. A terminal that is not the controlling one has no
// job control: its modes may be set from anywhere.
bool InForeground(int fd) {
  const pid_t foreground = ::tcgetpgrp(fd);
  return foreground < 0 || foreground == ::getpgrp();
}

void RemoveFiles() {
  for (RemovedFile& file : removedFiles) {
    if (file.used != 0) ::unlink(file.path);
  }
}

void WriteScreenBytes() {
  const int fd = screenFd;
  if (fd < 0) return;
  const ScreenBytes& restore = screenBytes[screenCopy];
  std::size_t done = 0;
  while (done < restore.size) {
    const ssize_t wrote = ::write(fd, restore.bytes + done, restore.size - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) break;
    done += static_cast<std::size_t>(wrote);
  }
}

// Puts the original modes back when the raw ones are in effect. `forget`:
// the modes are dropped first, so that nothing (a SIGCONT that follows) can
// put the raw ones into effect again.
void PutModesBack(bool forget) {
  const int fd = modesFd;
  if (forget) modesFd = -1;
  if (fd >= 0 && rawInEffect != 0) ::tcsetattr(fd, TCSANOW, &originalModes);
  rawInEffect = 0;
}

void Handle(int signal, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  action.sa_mask = HeldSignals();
  ::sigaction(signal, &action, nullptr);
}

void OnBreak(int) {
  RequestBreak();
  WakeUp();
}

void OnEnd(int signal) {
  RemoveFiles();
  WriteScreenBytes();
  screenFd = -1;
  PutModesBack(true);
  Handle(signal, SIG_DFL, 0);
  ::raise(signal);  // blocked here: delivered as soon as this handler returns
}

// After a continue: the raw modes again, when the program holds the
// terminal's foreground (continued in the background, it leaves the
// terminal to the shell until a key is needed).
void TakeTerminalAgain() {
  const int fd = modesFd;
  if (fd >= 0 && rawInEffect == 0 && InForeground(fd)) {
    if (::tcsetattr(fd, TCSANOW, &rawModes) == 0) rawInEffect = 1;
  }
  continued = 1;
  WakeUp();
}

void OnStop(int) {
  const int savedErrno = errno;
  WriteScreenBytes();
  PutModesBack(false);
  Handle(SIGTSTP, SIG_DFL, 0);
  ::raise(SIGTSTP);
  // The stop is taken here, so that the terminal is taken back below even
  // when it is not: the kernel drops it for an orphaned process group.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  // Held again before the handler is back: a stop that comes now waits
  // until this one has returned, so a flood of them never nests.
  ::sigprocmask(SIG_BLOCK, &stop, nullptr);
  Handle(SIGTSTP, OnStop, SA_RESTART);
  TakeTerminalAgain();
  errno = savedErrno;
}

// After a stop by SIGSTOP, which no handler sees; after SIGTSTP it comes
// once the stop handler has returned, which did the same already.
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
  if (wakeUp[0] < 0 && ::pipe2(wakeUp, O_CLOEXEC | O_NONBLOCK) != 0) wakeUp[0] = wakeUp[1] = -1;
  // SA_RESTART: a write to a slow pipe goes on after Ctrl-C; key waits
  // (poll) return on a signal whatever the flag says.
  if (!Ignored(SIGINT)) Handle(SIGINT, OnBreak, SA_RESTART);
  for (const int signal : kEndingSignals) {
    if (!Ignored(signal)) Handle(signal, OnEnd, 0);
  }
  if (!Ignored(SIGTSTP)) {
    Handle(SIGTSTP, OnStop, SA_RESTART);
    Handle(SIGCONT, OnContinue, SA_RESTART);
  }
  Handle(SIGPIPE, SIG_IGN, 0);
  Handle(SIGXFSZ, SIG_IGN, 0);
}

int WakeUpFd() { return wakeUp[0]; }

void DrainWakeUps() {
  if (wakeUp[0] < 0) return;
  char bytes[64];
  while (::read(wakeUp[0], bytes, sizeof bytes) > 0) {
  }
}

std::thread StartQuietThread(std::function<void()> work) {
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  if (const int error = ::pthread_sigmask(SIG_BLOCK, &all, &previous); error != 0)
    throw std::system_error(error, std::generic_category());
  // The new thread starts with this thread's mask.
  std::thread thread;
  try {
    thread = std::thread(std::move(work));
  } catch (...) {
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    throw;
  }
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return thread;
}

SignalsHeld::SignalsHeld() {
  const sigset_t held = HeldSignals();
  ::sigprocmask(SIG_BLOCK, &held, &previous_);
}

SignalsHeld::~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }

void SetTerminalModes(int fd, const termios& original, const termios& raw) {
  const SignalsHeld held;
  PutModesBack(true);
  originalModes = original;
  rawModes = raw;
  modesFd = fd;
}

bool TerminalModesSet() { return modesFd >= 0; }

bool UseRawModes() {
  const SignalsHeld held;
  const int fd = modesFd;
  if (fd < 0) return false;
  if (rawInEffect == 0 && InForeground(fd) && ::tcsetattr(fd, TCSANOW, &rawModes) == 0) rawInEffect = 1;
  return rawInEffect != 0;
}

void PutBackTerminalModes() {
  const SignalsHeld held;
  PutModesBack(true);
}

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

bool RemoveOnEnd(std::string_view path) {
  if (path.size() >= kMaxRemovedPath) return false;
  for (RemovedFile& file : removedFiles) {
    if (file.used != 0) continue;
    std::memcpy(file.path, path.data(), path.size());
    file.path[path.size()] = '\0';
    std::atomic_signal_fence(std::memory_order_seq_cst);
    file.used = 1;
    return true;
  }
  return false;
}

void KeepOnEnd(std::string_view path) {
  for (RemovedFile& file : removedFiles) {
    if (file.used != 0 && std::string_view(file.path) == path) file.used = 0;
  }
}

}  // namespace zolt
