/*
 * Feeds blocks read from the descriptor to the key decoder: Poll, Wait and Next all go through
 * Ready, which repeats Fill until a key waits, the input ends, or a signal or timeout cuts in.
 */
#include "posix/stream_key_input.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "core/run_end.h"
#include "posix/signals.h"

namespace zolt {

bool StreamKeyInput::Fill(int timeoutMs) {
  pollfd pfds[2] = {{fd_, POLLIN, 0}, {WakeUpFd(), POLLIN, 0}};
  const int ready = ::poll(pfds, pfds[1].fd >= 0 ? 2 : 1, timeoutMs);
  if (ready <= 0) return false;  // timed out, or a signal to act on
  if (pfds[1].revents != 0) {
    // Left in the pipe, the byte would end every later poll at once.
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
  keys_.Add(std::string_view(block, static_cast<std::size_t>(got)));
  return true;
}

bool StreamKeyInput::Ready(int timeoutMs) {
  // A read can bring bytes but no key, such as the LF of a CR LF split across reads.
  while (!keys_.HasKey() && !ended_) {
    if (!Fill(timeoutMs)) return false;
  }
  return true;
}

bool StreamKeyInput::Poll() { return Ready(0); }

void StreamKeyInput::Wait() { Ready(-1); }

std::uint8_t StreamKeyInput::Next() {
  while (!Ready(-1)) {
  }
  // Keys read before the end are handed out first.
  if (!keys_.HasKey()) throw InputEnded{};
  return keys_.Take();
}

}  // namespace zolt
