// Keystrokes from the Windows console, one at a time, as they are typed.
#pragma once

#include <windows.h>

#include <cstdint>
#include <deque>

#include "terminal/key_input.h"

namespace zolt {

// The key codes that one console key event gives, as ReadKey hands them
// out: a character as its code page 437 byte (none when the code page lacks
// it), a key without a character as 0 and its PC scan code (the cursor
// block and F1 to F12, with any modifier ignored), every other key nothing.
// Alt with a character gives nothing, as on the terminal; AltGr (Alt with
// Ctrl) gives its character. A character composed with Alt and the keypad
// comes with the release of Alt. A line feed is Enter.
void AppendKeyCodes(const KEY_EVENT_RECORD& event, std::deque<std::uint8_t>& keys);

class ConsoleKeyInput : public KeyInput {
 public:
  // Takes the console input `input` (not owned) over until destroyed: no
  // line editing and no echo, while Ctrl-C and Ctrl-Break still come as
  // control events. The old mode is kept for the control handler too.
  explicit ConsoleKeyInput(HANDLE input);
  ~ConsoleKeyInput() override;
  ConsoleKeyInput(const ConsoleKeyInput&) = delete;
  ConsoleKeyInput& operator=(const ConsoleKeyInput&) = delete;

  bool Poll() override;
  // Returns early at a Ctrl-C or Ctrl-Break.
  void Wait() override;
  std::uint8_t Next() override;

 private:
  // Reads the events waiting, without blocking.
  void Drain();

  HANDLE input_;
  DWORD original_ = 0;
  bool modeSet_ = false;
  bool ended_ = false;
  std::deque<std::uint8_t> keys_;
};

}  // namespace zolt
