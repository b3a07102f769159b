// Keystrokes from standard input when it is no console: a pipe or a file,
// as when the set-up's answers come from a script.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "terminal/key_input.h"

namespace zolt {

// A line end (LF, CR or CR LF, even split across reads) is one Enter key;
// the end of the input, or a read error, ends it.
class HandleKeyInput : public KeyInput {
 public:
  explicit HandleKeyInput(HANDLE input);  // not owned

  bool Poll() override;
  // For a pipe, returns early at a Ctrl-C or Ctrl-Break.
  void Wait() override;
  std::uint8_t Next() override;

 private:
  // True when a key waits or the input ended; false when nothing has come
  // yet (only a pipe can be empty without being at its end).
  bool Ready(bool block);
  bool Fill(bool block);

  HANDLE input_;
  bool pipe_;
  std::string buffer_;
  std::size_t next_ = 0;
  bool ended_ = false;
  bool skipLineFeed_ = false;  // the last key was a CR: an LF right after it is part of it
};

}  // namespace zolt
