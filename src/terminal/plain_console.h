// PlainConsole: the console for output that is not a terminal (a pipe, a
// file, a nightly batch log). It writes the text and line ends in the order
// they are written and never an escape sequence; a text that the screen
// wraps at the window's edge stays one line. Cursor moves are not
// written; they shape where the next text lands instead: further along the
// same line it is padded with spaces, back along the same line it is reached
// with backspaces (only line editing does that), and anywhere else (another
// row, another window, after a clear) it starts on a fresh line.
#pragma once

#include <cstdio>
#include <memory>

#include "console/console.h"
#include "terminal/byte_sink.h"
#include "terminal/key_input.h"

namespace zolt {

class PlainConsole : public Console {
 public:
  // Writes to `out` (not owned; flushed at every line end, every key wait, every
  // pulse and at the end). Once `out` cannot be written, nothing more is
  // written to it, and the run goes on without its output.
  // `utf8` shows code page 437 bytes as UTF-8; otherwise they are written as
  // they are, with the control ranges replaced (Cp437ToPrintableBytes).
  // `keysFromTerminal`: the keys are typed on a terminal that shows nothing
  // of this output (QuestionsSeen is then false).
  PlainConsole(std::FILE* out, std::unique_ptr<KeyInput> keys, bool utf8, bool keysFromTerminal = false);
  // The same over a sink of the platform's.
  PlainConsole(std::unique_ptr<ByteSink> out, std::unique_ptr<KeyInput> keys, bool utf8, bool keysFromTerminal = false);
  ~PlainConsole() override;

  bool QuestionsSeen() const override { return !keysFromTerminal_; }

 protected:
  void Render(const ConsoleEvent& event) override;
  bool PollKey() override;
  void BlockForKey() override;
  std::uint8_t NextKey() override;

 private:
  void Put(std::string_view bytes);
  void Flush();
  void Lost();
  void Emit(std::string_view bytes);         // characters of code page 437
  void EmitControl(std::string_view bytes);  // line ends and backspaces, as they are
  void MoveStreamTo(int column, int row);

  std::unique_ptr<ByteSink> out_;
  std::unique_ptr<KeyInput> keys_;
  bool utf8_;
  bool keysFromTerminal_;
  bool gone_ = false;     // `out` failed: nothing more is written
  int streamColumn_ = 1;  // where the next byte written lands, window-relative
  int streamRow_ = 1;     // 0: on no row of the current window
  // The line being written ran past the window's edge: the screen wrapped
  // it, the stream did not, so the stream's line is not the screen's row.
  bool runsOn_ = false;
};

}  // namespace zolt
