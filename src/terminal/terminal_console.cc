#include "terminal/terminal_console.h"

#include <algorithm>

#include "core/run_end.h"
#include "text/cp437.h"

namespace zolt {
namespace {

constexpr int kColumns = ScreenModel::kColumns;
constexpr int kRows = ScreenModel::kRows;

// The ANSI foreground code of each PC colour (the bright ones are 90-97).
constexpr std::array<int, 16> kForeground = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};

std::string Csi(int a, int b, char final) { return "\x1b[" + std::to_string(a) + ";" + std::to_string(b) + final; }

bool IsBlank(const Cell& cell) { return cell.ch == ' ' || cell.ch == 0; }

// Cells that look the same on the terminal: a blank shows no foreground colour.
bool LookAlike(const Cell& a, const Cell& b) {
  if (IsBlank(a) || IsBlank(b)) return IsBlank(a) && IsBlank(b);
  return a.ch == b.ch && a.colour == b.colour;
}

}  // namespace

TerminalConsole::TerminalConsole(std::FILE* out, std::unique_ptr<KeyInput> keys, const TerminalOptions& options)
    : TerminalConsole(MakeFileSink(out), std::move(keys), options) {}

TerminalConsole::TerminalConsole(std::unique_ptr<ByteSink> out, std::unique_ptr<KeyInput> keys,
                                 const TerminalOptions& options)
    : out_(std::move(out)),
      keys_(std::move(keys)),
      rows_(std::max(options.rows, kRows)),
      refresh_(options.refresh),
      handBack_(options.handBack),
      colours_(options.colours),
      lastFlush_(std::chrono::steady_clock::now()) {
  for (int byte = 0; byte < 256; ++byte) {
    const std::string one(1, static_cast<char>(byte));
    glyphs_[static_cast<std::size_t>(byte)] = options.utf8 ? Cp437ToUtf8(one) : Cp437ToPrintableBytes(one);
  }
  model().SetScrollListener([this](const Window& window) { OnScroll(window); });
  Invalidate();
}

TerminalConsole::~TerminalConsole() {
  Flush();
  // Registered until written: a signal in between writes it twice, harmlessly.
  if (!gone_) {
    out_->Write(RestoreSequence());
    out_->Flush();
  }
  if (handBack_ != nullptr) handBack_->Forget();
}

Cell& TerminalConsole::Shown(int column, int row) {
  return shown_[static_cast<std::size_t>((row - 1) * kColumns + (column - 1))];
}

const Cell& TerminalConsole::Shown(int column, int row) const {
  return shown_[static_cast<std::size_t>((row - 1) * kColumns + (column - 1))];
}

void TerminalConsole::Invalidate() {
  pending_ += "\x1b[H\x1b[2J";
  shown_.fill(Cell{});
  cursorColumn_ = 1;
  cursorRow_ = 1;
  colour_ = -1;
  regionTop_ = regionBottom_ = 0;
  dirty_ = true;
}

void TerminalConsole::MoveTo(int column, int row) {
  if (column == cursorColumn_ && row == cursorRow_) return;
  const std::string jump = Csi(row, column, 'H');
  if (row == cursorRow_ && cursorColumn_ > 0 && column > cursorColumn_) {
    // A few cells on: sending again what they show can be shorter than the
    // move, as long as none of them needs another colour.
    std::string again;
    int c = cursorColumn_;
    for (; c < column && again.size() < jump.size(); ++c) {
      const Cell& cell = Shown(c, row);
      if (!IsBlank(cell) && static_cast<int>(cell.colour) != colour_) break;
      again += glyphs_[cell.ch];
    }
    if (c == column && again.size() < jump.size()) {
      pending_ += again;
      cursorColumn_ = column;
      return;
    }
  }
  pending_ += jump;
  cursorColumn_ = column;
  cursorRow_ = row;
}

void TerminalConsole::UseColour(Colour colour) {
  const int number = static_cast<int>(colour);
  if (number == colour_) return;
  // Without colours it is only noted: the cells are tracked as if it had been sent.
  if (colours_) pending_ += "\x1b[" + std::to_string(kForeground[static_cast<std::size_t>(number)]) + "m";
  colour_ = number;
}

void TerminalConsole::UseScrollRegion(int top, int bottom) {
  if (top == regionTop_ && bottom == regionBottom_) return;
  pending_ += Csi(top, bottom, 'r');
  regionTop_ = top;
  regionBottom_ = bottom;
  cursorColumn_ = cursorRow_ = 0;  // setting the region moves the cursor
}

void TerminalConsole::DrawCell(int column, int row, const Cell& cell) {
  MoveTo(column, row);
  if (!IsBlank(cell)) UseColour(cell.colour);
  pending_ += glyphs_[cell.ch];
  Shown(column, row) = cell;
  // After the last column the cursor waits to wrap, or, on a wider terminal,
  // stands beyond the screen: either way the next cell needs a move.
  cursorColumn_ = column < kColumns ? column + 1 : 0;
}

// The model has just moved the window's rows up. A full-width window is
// scrolled on the terminal too, so that what the terminal shows moves with
// it and only the new bottom row has to be drawn; a narrower one cannot be,
// and the diff redraws it.
void TerminalConsole::OnScroll(const Window& window) {
  if (window.left != 1 || window.right != kColumns) return;
  UseScrollRegion(window.top, window.bottom);
  MoveTo(1, window.bottom);
  pending_ += '\n';  // on the region's bottom row a line feed scrolls the region
  for (int row = window.top; row < window.bottom; ++row) {
    for (int column = 1; column <= kColumns; ++column) Shown(column, row) = Shown(column, row + 1);
  }
  for (int column = 1; column <= kColumns; ++column) Shown(column, window.bottom) = Cell{};
}

void TerminalConsole::DrawChanges() {
  const ScreenModel& screen = this->screen();
  for (int row = 1; row <= kRows; ++row) {
    int lastWanted = 0;  // the last column that is not blank, in the model and on the terminal
    int lastShown = 0;
    for (int column = 1; column <= kColumns; ++column) {
      if (!IsBlank(screen.At(column, row))) lastWanted = column;
      if (!IsBlank(Shown(column, row))) lastShown = column;
    }
    for (int column = 1; column <= lastWanted; ++column) {
      const Cell& wanted = screen.At(column, row);
      if (!LookAlike(wanted, Shown(column, row))) DrawCell(column, row, wanted);
    }
    if (lastShown > lastWanted) {  // the rest of the row is blank: erase it in one go
      MoveTo(lastWanted + 1, row);
      pending_ += "\x1b[K";
      for (int column = lastWanted + 1; column <= kColumns; ++column) Shown(column, row) = Cell{};
    }
  }
  const Window& window = screen.window();
  MoveTo(window.left + screen.column() - 1, window.top + screen.row() - 1);
}

std::string TerminalConsole::RestoreSequence() const {
  const ScreenModel& screen = this->screen();
  int lastUsed = 0;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      if (!IsBlank(Shown(column, row))) lastUsed = row;
    }
  }
  const int cursorRow = screen.window().top + screen.row() - 1;
  const bool cursorInText = screen.window().left + screen.column() - 1 > 1;
  const int leave = std::max(lastUsed + 1, cursorInText ? cursorRow + 1 : cursorRow);
  std::string bytes = "\x1b[r\x1b[39m\x1b[?25h";
  if (leave <= rows_) return bytes + Csi(leave, 1, 'H');
  return bytes + Csi(rows_, 1, 'H') + "\n";  // below the last row: make a fresh one
}

void TerminalConsole::Flush() {
  if (handBack_ != nullptr && handBack_->TakeContinued())
    Invalidate();  // the shell used the terminal while the program was stopped
  const bool changed = dirty_;
  if (dirty_) DrawChanges();
  dirty_ = false;
  if (!pending_.empty() && !gone_) {
    const SinkResult written = out_->Write(pending_);
    const SinkResult result = std::max(written, out_->Flush());
    pending_.clear();
    if (result == SinkResult::kInterrupted) {
      // Some bytes may be lost (a signal broke the write off): what the
      // terminal shows is not known any more, so the next flush redraws it.
      Invalidate();
    } else if (result == SinkResult::kGone) {
      // The terminal is gone (hung up, or not ours to write): the run goes
      // on without its output.
      gone_ = true;
    }
  }
  if (gone_) pending_.clear();
  if (changed && handBack_ != nullptr) handBack_->Keep(RestoreSequence());
  lastFlush_ = std::chrono::steady_clock::now();
}

void TerminalConsole::Render(const ConsoleEvent& event) {
  if (event.kind != ConsoleEvent::Kind::kPulse) dirty_ = true;
  if (std::chrono::steady_clock::now() - lastFlush_ >= refresh_) Flush();
}

bool TerminalConsole::PollKey() {
  // The keys first: they take the terminal's modes, so that a key typed as
  // soon as the question shows is never echoed by the terminal itself.
  const bool ready = keys_->Poll();
  Flush();
  return ready;
}

void TerminalConsole::BlockForKey() {
  Flush();
  keys_->Wait();  // returns early on a signal: a break, or a continue that needs a redraw
}

std::uint8_t TerminalConsole::NextKey() { return keys_->Next(); }

}  // namespace zolt
