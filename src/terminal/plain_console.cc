#include "terminal/plain_console.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "console/break_signal.h"
#include "core/run_end.h"
#include "text/cp437.h"

namespace zolt {

PlainConsole::PlainConsole(std::FILE* out, std::unique_ptr<KeyInput> keys, bool utf8)
    : out_(out), keys_(std::move(keys)), utf8_(utf8) {}

PlainConsole::~PlainConsole() {
  if (streamColumn_ != 1) EmitControl("\n");  // a log's last line ends like the others
  std::fflush(out_);
}

void PlainConsole::EmitControl(std::string_view bytes) { std::fwrite(bytes.data(), 1, bytes.size(), out_); }

void PlainConsole::Emit(std::string_view bytes) {
  const std::string shown = utf8_ ? Cp437ToUtf8(bytes) : Cp437ToPrintableBytes(bytes);
  std::fwrite(shown.data(), 1, shown.size(), out_);
}

void PlainConsole::MoveStreamTo(int column, int row) {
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
      const int width = screen().window().right - screen().window().left + 1;
      std::string_view rest = event.text;
      while (!rest.empty()) {
        const auto room = static_cast<std::size_t>(width - streamColumn_ + 1);
        const std::string_view piece = rest.substr(0, room);
        Emit(piece);
        rest.remove_prefix(piece.size());
        streamColumn_ += static_cast<int>(piece.size());
        if (streamColumn_ > width) {
          EmitControl("\n");
          streamColumn_ = 1;
        }
      }
      streamColumn_ = screen().column();
      streamRow_ = screen().row();
      break;
    }
    case ConsoleEvent::Kind::kNewLine:
      // A line end written where the stream is not (a new window, a cleared
      // one) ends the old line first, so every line end written shows.
      MoveStreamTo(event.column, event.row);
      EmitControl("\n");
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
    default:
      break;  // moves and colours are not written
  }
}

bool PlainConsole::PollKey() { return keys_->Poll(); }

void PlainConsole::BlockForKey() {
  std::fflush(out_);
  keys_->Wait();
}

std::uint8_t PlainConsole::NextKey() {
  std::fflush(out_);
  return keys_->Next();
}

bool StreamKeyInput::Fill(int timeoutMs) {
  if (next_ < buffer_.size() || ended_) return true;
  pollfd pfd{fd_, POLLIN, 0};
  const int ready = ::poll(&pfd, 1, timeoutMs);
  if (ready <= 0) return false;  // timed out, or a signal to act on
  char block[4096];
  const ssize_t got = ::read(fd_, block, sizeof block);
  if (got < 0) return errno != EINTR && errno != EAGAIN && (ended_ = true);
  if (got == 0) {
    ended_ = true;
    return true;
  }
  buffer_.assign(block, static_cast<std::size_t>(got));
  next_ = 0;
  return true;
}

bool StreamKeyInput::Poll() { return Fill(0); }

void StreamKeyInput::Wait() { Fill(-1); }

std::uint8_t StreamKeyInput::Next() {
  for (;;) {
    while (!Fill(-1)) {
      if (BreakRequested()) throw BreakStop{};
    }
    if (next_ >= buffer_.size()) throw InputEnded{};
    const char ch = buffer_[next_++];
    const bool skip = skipLineFeed_ && ch == '\n';
    skipLineFeed_ = ch == '\r';
    if (skip) continue;
    if (ch == '\r' || ch == '\n') return key::kEnter;
    return static_cast<std::uint8_t>(ch);
  }
}

}  // namespace zolt
