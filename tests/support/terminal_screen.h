// What a real terminal emulator shows after it is sent some bytes: the bytes
// replayed through pyte by tests/support/terminal_screen.py, the one emulator
// the unit and end-to-end tests share.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zolt::testing {

// One cell as the emulator shows it: its character in the terminal's encoding
// (empty for the second half of a wide character) and its SGR colour codes.
struct ShownCell {
  std::string glyph;
  int foreground = 39;  // 39: the terminal's default
  int background = 49;  // 49: the terminal's default
};

class TerminalScreen {
 public:
  // Replays `bytes` on a fresh terminal of `rows` x `columns` that takes UTF-8,
  // or code page 437 bytes when `utf8` is false. When the emulator cannot run
  // (python3 or pyte missing), available() is false and problem() says why.
  static TerminalScreen Replay(std::string_view bytes, int rows = 25, int columns = 80, bool utf8 = false);

  bool available() const { return problem_.empty(); }
  const std::string& problem() const { return problem_; }
  // What the terminal was sent beyond the controls the program may use.
  const std::vector<std::string>& errors() const { return errors_; }
  // 1-based absolute positions.
  const ShownCell& At(int column, int row) const;
  int cursorColumn() const { return cursorColumn_; }
  int cursorRow() const { return cursorRow_; }
  bool cursorShown() const { return cursorShown_; }
  int regionTop() const { return regionTop_; }
  int regionBottom() const { return regionBottom_; }

 private:
  std::string problem_;
  std::vector<std::string> errors_;
  int columns_ = 0;
  std::vector<ShownCell> cells_;
  int cursorColumn_ = 0;
  int cursorRow_ = 0;
  bool cursorShown_ = false;
  int regionTop_ = 0;
  int regionBottom_ = 0;
};

}  // namespace zolt::testing
