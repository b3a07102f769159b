// MemoryConsole: the 80x25 screen in memory and a scripted keyboard, so that
// tests can drive any stage and read the screen back cell by cell.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "console/console.h"

namespace zolt {

class MemoryConsole : public Console {
 public:
  // `keys` are the keystrokes to hand out in order ("\r" is Enter); once
  // they run out, a read throws InputEnded.
  explicit MemoryConsole(std::string keys = {}) : keys_(std::move(keys)) {}

  void AddKeys(std::string_view keys) { keys_.append(keys); }
  std::size_t KeysLeft() const { return keys_.size() - next_; }

  // The characters of a screen row (absolute, 1-based) without trailing spaces.
  std::string Row(int row) const;
  // The colour of the cell at an absolute position.
  Colour ColourAt(int column, int row) const { return screen().At(column, row).colour; }
  // Every byte of text written, in order, with "\n" for each line end.
  const std::string& transcript() const { return transcript_; }

 protected:
  void Render(const ConsoleEvent& event) override;
  bool PollKey() override { return true; }  // a scripted key, or the end of the script
  void BlockForKey() override;
  std::uint8_t NextKey() override;

 private:
  std::string keys_;
  std::size_t next_ = 0;
  std::string transcript_;
};

}  // namespace zolt
