#include "posix/tty_key_input.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "console/break_signal.h"
#include "core/run_end.h"
#include "posix/signals.h"

namespace zolt {

TtyKeyInput::TtyKeyInput(int fd, bool utf8) : fd_(fd), decoder_(utf8) {}

TtyKeyInput::~TtyKeyInput() {
  if (modesTaken_) PutBackTerminalModes();
}

bool TtyKeyInput::TakeTerminal() {
  if (!modesTaken_) {
    termios original{};
    if (::tcgetattr(fd_, &original) != 0) return true;  // not a terminal after all: read it as it is
    termios raw = original;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    SetTerminalModes(fd_, original, raw);
    modesTaken_ = true;
  }
  if (UseRawModes()) return true;
  // In the background: a read stops the job ("Stopped (tty input)") until
  // the shell brings it to the foreground; a group that no shell can
  // continue gets EIO instead, and the input has ended.
  char none = 0;
  if (::read(fd_, &none, 0) < 0 && errno != EINTR) {
    ended_ = true;
    return true;
  }
  return UseRawModes();
}

void TtyKeyInput::Read(int timeoutMs) {
  pollfd pfds[2] = {{fd_, POLLIN, 0}, {WakeUpFd(), POLLIN, 0}};
  if (::poll(pfds, pfds[1].fd >= 0 ? 2 : 1, timeoutMs) <= 0) return;  // the time ran out, or a signal arrived
  if (pfds[1].revents != 0) {
    DrainWakeUps();
    woken_ = true;
    return;  // a signal to act on
  }
  char block[256];
  const ssize_t got = ::read(fd_, block, sizeof block);
  if (got > 0) {
    decoder_.Feed(std::string_view(block, static_cast<std::size_t>(got)));
    lastRead_ = std::chrono::steady_clock::now();
  } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
    ended_ = true;  // end of file or EIO: the terminal hung up
  }
}

int TtyKeyInput::EscapeWaitLeft() const {
  if (!decoder_.Waiting()) return -1;
  const auto waited = std::chrono::steady_clock::now() - lastRead_;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(kEscapeWait - waited).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

void TtyKeyInput::ExpireWhenDue() {
  if (EscapeWaitLeft() == 0) decoder_.Expire();
}

bool TtyKeyInput::Poll() {
  if (!decoder_.HasKey() && !ended_) {
    if (!TakeTerminal()) return false;
    Read(0);
    ExpireWhenDue();
  }
  return decoder_.HasKey() || ended_;
}

void TtyKeyInput::Wait() {
  // A signal whose wake-up an earlier poll took (one that came while the
  // modes were taken, say) is not waited past: the caller acts on it first.
  if (Poll() || std::exchange(woken_, false) || !TakeTerminal()) return;
  Read(EscapeWaitLeft());
  woken_ = false;  // the caller acts on it now
  ExpireWhenDue();
}

std::uint8_t TtyKeyInput::Next() {
  for (;;) {
    if (decoder_.HasKey()) return decoder_.TakeKey();
    if (ended_) throw InputEnded{};
    Wait();
  }
}

}  // namespace zolt
