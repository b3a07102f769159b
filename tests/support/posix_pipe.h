// A POSIX pipe to feed keystrokes through, for tests of key readers.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace zolt::testing {

class Pipe {
 public:
  Pipe() {
    int fds[2];
    if (::pipe(fds) == 0) read_ = fds[0], write_ = fds[1];
  }
  ~Pipe() {
    CloseWriteEnd();
    if (read_ >= 0) ::close(read_);
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;

  int readEnd() const { return read_; }
  void Send(std::string_view bytes) const {
    if (::write(write_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
  }
  // The reader sees the end of the input.
  void CloseWriteEnd() {
    if (write_ >= 0) ::close(write_);
    write_ = -1;
  }

 private:
  int read_ = -1;
  int write_ = -1;
};

}  // namespace zolt::testing
