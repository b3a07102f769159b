#include "posix/stream_key_input.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "console/console.h"
#include "core/run_end.h"
#include "posix/signals.h"

namespace zolt {

bool StreamKeyInput::Fill(int timeoutMs) {
  if (next_ < buffer_.size() || ended_) return true;
  pollfd pfds[2] = {{fd_, POLLIN, 0}, {WakeUpFd(), POLLIN, 0}};
  const int ready = ::poll(pfds, pfds[1].fd >= 0 ? 2 : 1, timeoutMs);
  if (ready <= 0) return false;  // timed out, or a signal to act on
  if (pfds[1].revents != 0) {
    DrainWakeUps();
    return false;  // a signal to act on
  }
  char block[4096];
  const ssize_t got = ::read(fd_, block, sizeof block);
  if (got < 0) {
    if (errno == EINTR || errno == EAGAIN) return false;
    ended_ = true;
    return true;
  }
  if (got == 0) {
    ended_ = true;
    return true;
  }
  buffer_.assign(block, static_cast<std::size_t>(got));
  next_ = 0;
  return true;
}

bool StreamKeyInput::Ready(int timeoutMs) {
  for (;;) {
    if (!Fill(timeoutMs)) return false;
    if (next_ >= buffer_.size()) return true;  // ended
    if (!skipLineFeed_ || buffer_[next_] != '\n') return true;
    ++next_;
    skipLineFeed_ = false;
  }
}

bool StreamKeyInput::Poll() { return Ready(0); }

void StreamKeyInput::Wait() { Ready(-1); }

std::uint8_t StreamKeyInput::Next() {
  while (!Ready(-1)) {
  }
  if (next_ >= buffer_.size()) throw InputEnded{};
  const char ch = buffer_[next_++];
  skipLineFeed_ = ch == '\r';
  if (ch == '\r' || ch == '\n') return key::kEnter;
  return static_cast<std::uint8_t>(ch);
}

}  // namespace zolt
