// Keystrokes from standard input when it is no console: a pipe or a file,
// as when the set-up's answers come from a script.
#pragma once

#include <windows.h>

#include <cstdint>

#include "terminal/key_input.h"
#include "terminal/stream_keys.h"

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
  // Reads once: true when bytes came or the input ended.
  bool Fill(bool block);

  HANDLE input_;
  bool pipe_;
  StreamKeys keys_;
  bool ended_ = false;
};

}  // namespace zolt
