// TtyKeyInput: keystrokes from a terminal, one at a time, as they are typed.
#pragma once

#include <termios.h>

#include <chrono>
#include <cstdint>

#include "terminal/key_decoder.h"
#include "terminal/key_input.h"

namespace zolt {

class TtyKeyInput : public KeyInput {
 public:
  // How long an Esc waits for the rest of an escape sequence before it
  // counts as the Esc key.
  static constexpr std::chrono::milliseconds kEscapeWait{50};

  // Reads the terminal on `fd` (not owned). Its modes are left alone until a
  // key is wanted; from then on, while the program holds the terminal's
  // foreground and until destroyed, it is in raw mode: no line editing and
  // no echo, while Ctrl-C and Ctrl-Z still raise their signals. The modes
  // are registered with the signal handlers so that a signal puts them back
  // too. `utf8`: the terminal sends UTF-8.
  TtyKeyInput(int fd, bool utf8);
  ~TtyKeyInput() override;
  TtyKeyInput(const TtyKeyInput&) = delete;
  TtyKeyInput& operator=(const TtyKeyInput&) = delete;

  bool Poll() override;
  void Wait() override;
  // Throws BreakStop when a break arrives while it waits.
  std::uint8_t Next() override;

 private:
  // Takes the terminal into raw mode when it is not yet; in the background
  // it first waits to be brought to the foreground (the job stops). False
  // when the raw modes are still not in effect (continued in the background).
  bool TakeTerminal();
  // Reads what the terminal sends within `timeoutMs` (-1: no limit); returns
  // early, with nothing read, when a signal arrives.
  void Read(int timeoutMs);
  // The time a held Esc still waits, in whole milliseconds (-1: none held).
  int EscapeWaitLeft() const;
  void ExpireWhenDue();

  int fd_;
  KeyDecoder decoder_;
  bool ended_ = false;
  bool modesTaken_ = false;  // the modes are registered with the signal handlers
  bool woken_ = false;       // a read took a signal's wake-up
  std::chrono::steady_clock::time_point lastRead_;
};

}  // namespace zolt
