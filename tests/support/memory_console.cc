/*
 * Keeps the text and line ends of console events as a transcript and answers key reads from a
 * script.
 */
#include "memory_console.h"

#include "core/run_end.h"

namespace zolt {

std::string MemoryConsole::Row(int row) const {
  std::string text = screen().RowText(row);
  // On a blank row the search gives npos, and npos + 1 is 0, so the whole text goes.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

void MemoryConsole::Render(const ConsoleEvent& event) {
  if (event.kind == ConsoleEvent::Kind::kText) transcript_.append(event.text);
  if (event.kind == ConsoleEvent::Kind::kNewLine) transcript_.push_back('\n');
}

void MemoryConsole::BlockForKey() {}

std::uint8_t MemoryConsole::NextKey() {
  if (next_ >= keys_.size()) throw InputEnded{};
  return static_cast<std::uint8_t>(keys_[next_++]);
}

}  // namespace zolt
