// KeyInput: where keystrokes come from: a raw terminal, or a stream (a pipe
// or a file) when standard input is not a terminal.
#pragma once

#include <cstdint>

namespace zolt {

class KeyInput {
 public:
  virtual ~KeyInput() = default;
  // True when a keystroke is waiting, or when the input has ended (so that
  // the read that follows can report it).
  virtual bool Poll() = 0;
  // Waits until Poll() would be true; may return early when a signal
  // arrives, so the caller can act on a break.
  virtual void Wait() = 0;
  // The next keystroke, waiting for it; throws InputEnded when the input has ended.
  virtual std::uint8_t Next() = 0;
};

// Takes one whole keystroke from `keys` and gives its first code: a key
// without a character code (an arrow, a function key) is its 0 and its scan
// code together, as the console's readers take it, so it never counts twice.
// Throws InputEnded as Next does.
std::uint8_t TakeKeystroke(KeyInput& keys);

}  // namespace zolt
