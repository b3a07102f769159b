#include "terminal/plain_console.h"

#include "core/run_end.h"
#include "text/cp437.h"

namespace zolt {

PlainConsole::PlainConsole(std::FILE* out, std::unique_ptr<KeyInput> keys, bool utf8, bool keysFromTerminal)
    : PlainConsole(MakeFileSink(out), std::move(keys), utf8, keysFromTerminal) {}

PlainConsole::PlainConsole(std::unique_ptr<ByteSink> out, std::unique_ptr<KeyInput> keys, bool utf8,
                           bool keysFromTerminal)
    : out_(std::move(out)), keys_(std::move(keys)), utf8_(utf8), keysFromTerminal_(keysFromTerminal) {}

PlainConsole::~PlainConsole() {
  if (streamColumn_ != 1 || runsOn_) EmitControl("\n");  // a log's last line ends like the others
  Flush();
}

void PlainConsole::Put(std::string_view bytes) {
  if (gone_ || bytes.empty()) return;
  if (out_->Write(bytes) != SinkResult::kWritten) Lost();
}

void PlainConsole::Flush() {
  if (!gone_ && out_->Flush() != SinkResult::kWritten) Lost();
}

void PlainConsole::Lost() {
  // Output that cannot be written (a reader that went away, a full disk
  // under a log) is dropped from then on: the run goes on without it.
  gone_ = true;
}

void PlainConsole::EmitControl(std::string_view bytes) {
  Put(bytes);
  if (bytes.find('\n') != std::string_view::npos) Flush();  // line by line, so a log shows how far a run got
}

void PlainConsole::Emit(std::string_view bytes) { Put(utf8_ ? Cp437ToUtf8(bytes) : Cp437ToPrintableBytes(bytes)); }

void PlainConsole::MoveStreamTo(int column, int row) {
  if (runsOn_) {
    // Text that ran past the window's edge: the line goes on only where the
    // screen's cursor is now.
    if (column == streamColumn_ && row == streamRow_) return;
    EmitControl("\n");
    runsOn_ = false;
    streamColumn_ = 1;
    streamRow_ = row;
  }
  if (streamColumn_ != 1 || column < streamColumn_) {
    if (row == streamRow_ && column < streamColumn_) {
      EmitControl(std::string(static_cast<std::size_t>(streamColumn_ - column), '\b'));
      streamColumn_ = column;
      return;
    }
    if (row != streamRow_) {
      EmitControl("\n");
      streamColumn_ = 1;
    }
  }
  if (column > streamColumn_) Emit(std::string(static_cast<std::size_t>(column - streamColumn_), ' '));
  streamColumn_ = column;
  streamRow_ = row;
}

void PlainConsole::Render(const ConsoleEvent& event) {
  switch (event.kind) {
    case ConsoleEvent::Kind::kText: {
      MoveStreamTo(event.column, event.row);
      // Written whole: a log's line is never cut where the screen wraps it.
      const int width = screen().window().right - screen().window().left + 1;
      Emit(event.text);
      runsOn_ = runsOn_ || streamColumn_ + static_cast<int>(event.text.size()) > width;
      streamColumn_ = screen().column();
      streamRow_ = screen().row();
      break;
    }
    case ConsoleEvent::Kind::kNewLine:
      // A line end written where the stream is not (a new window, a cleared
      // one) ends the old line first, so every line end written shows.
      MoveStreamTo(event.column, event.row);
      EmitControl("\n");
      runsOn_ = false;
      streamColumn_ = 1;
      streamRow_ = screen().row();
      break;
    case ConsoleEvent::Kind::kWindow:
      streamRow_ = 0;  // rows of the old window say nothing about the new one
      break;
    case ConsoleEvent::Kind::kCleared:
      // What was written is gone from the screen: text after a clear that
      // moved the cursor away belongs on a fresh line, not over the old one.
      if (screen().column() != streamColumn_ || screen().row() != streamRow_) streamRow_ = 0;
      break;
    case ConsoleEvent::Kind::kPulse: Flush(); break;
    default: break;  // moves and colours are not written
  }
}

bool PlainConsole::PollKey() { return keys_->Poll(); }

void PlainConsole::BlockForKey() {
  Flush();
  keys_->Wait();
}

std::uint8_t PlainConsole::NextKey() {
  Flush();
  return keys_->Next();
}

}  // namespace zolt
