// A pseudo-terminal pair for tests of code that needs a real terminal: the
// test plays the user on `master()`, the code under test gets `slave()`.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <string_view>

namespace zolt::testing {

class PseudoTerminal {
 public:
  PseudoTerminal() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0) {
      slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
    }
  }
  ~PseudoTerminal() {
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  bool ok() const { return slave_ >= 0; }
  int master() const { return master_; }
  int slave() const { return slave_; }

  termios Modes() const {
    termios modes{};
    ::tcgetattr(slave_, &modes);
    return modes;
  }
  // What the terminal's user types.
  void Type(std::string_view bytes) const {
    if (::write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) ::abort();
  }
  // The user's side goes away: the code under test sees a hang-up.
  void HangUp() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }
  // What was written to the terminal so far (with its output processing).
  std::string Shown() const {
    std::string shown;
    char block[4096];
    pollfd pfd{master_, POLLIN, 0};
    while (::poll(&pfd, 1, 50) > 0) {
      const ssize_t got = ::read(master_, block, sizeof block);
      if (got <= 0) break;
      shown.append(block, static_cast<std::size_t>(got));
    }
    return shown;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
};

// The modes a raw-mode key reader changes, for comparing.
inline bool SameLineModes(const termios& a, const termios& b) {
  return a.c_lflag == b.c_lflag && a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cc[VMIN] == b.c_cc[VMIN] &&
         a.c_cc[VTIME] == b.c_cc[VTIME];
}

}  // namespace zolt::testing
