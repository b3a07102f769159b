// Keystrokes from a stream that is not a terminal: a pipe or a file on
// standard input, as when the set-up's answers come from a script.
#pragma once

#include <cstdint>

#include "terminal/key_input.h"
#include "terminal/stream_keys.h"

namespace zolt {

// A line end (LF, CR or CR LF, even split across reads) is one Enter key;
// the end of the stream, or a read error, is the end of the input.
class StreamKeyInput : public KeyInput {
 public:
  explicit StreamKeyInput(int fd) : fd_(fd) {}
  bool Poll() override;
  void Wait() override;
  std::uint8_t Next() override;

 private:
  // True when a key waits or the input ended; false when `timeoutMs` ran out
  // or a signal arrived first (-1 waits without a limit).
  bool Ready(int timeoutMs);
  // Reads once: true when bytes came or the input ended.
  bool Fill(int timeoutMs);

  int fd_;
  StreamKeys keys_;
  bool ended_ = false;
};

}  // namespace zolt
