/*
 * Turns the bytes sent to a terminal into a grid of cells by having an emulator script replay them
 * in a child process. Replay puts the bytes in a temporary file, runs the script on it and parses
 * the lines it prints; At then reads single cells. An emulator that is not installed is noted in
 * problem_, while a failed run or output that does not parse throws.
 */
#include "terminal_screen.h"

#ifndef _WIN32
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#if !defined(ZOLT_TERMINAL_SCREEN_SCRIPT) || !defined(ZOLT_PYTHON3)
#error "ZOLT_TERMINAL_SCREEN_SCRIPT must name tests/support/terminal_screen.py, ZOLT_PYTHON3 its interpreter"
#endif

namespace zolt::testing {

#ifdef _WIN32

// The emulator is a POSIX child process (python3 with pyte), which a Windows
// test program under Wine cannot start.
TerminalScreen TerminalScreen::Replay(std::string_view, int, int, bool) {
  TerminalScreen screen;
  screen.problem_ = "not on Windows: the terminal emulator runs as a POSIX child process";
  return screen;
}

#else
namespace {

constexpr int kSkipped = 125;  // the script's status when pyte is missing

// popen hands the command to a shell, so each word goes in single quotes. A quote inside closes
// the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string Quoted(const std::string& word) {
  std::string quoted = "'";
  for (const char ch : word) quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return quoted + "'";
}

// The bytes in a file of their own for the script to read, removed at the end of the scope.
class BytesFile {
 public:
  explicit BytesFile(std::string_view bytes) {
    path_ = (std::filesystem::temp_directory_path() / "zolt-sent-XXXXXX").string();
    // mkstemp replaces the X's in the string itself, so path_ then holds the real name for the
    // script and for the destructor.
    const int fd = ::mkstemp(path_.data());
    if (fd < 0) throw std::runtime_error("cannot make a file for the bytes to replay");
    const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ::close(fd);
    if (!written) throw std::runtime_error("cannot write the bytes to replay to " + path_);
  }
  BytesFile(const BytesFile&) = delete;
  BytesFile& operator=(const BytesFile&) = delete;
  ~BytesFile() { ::unlink(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

std::string RunScript(const std::string& command, int& status) {
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("cannot run " + command);
  std::string output;
  char block[65536];
  // Reads to the end of the output before pclose waits for the child, which could otherwise stay
  // blocked on a full pipe.
  for (std::size_t got; (got = std::fread(block, 1, sizeof block, pipe)) > 0;) output.append(block, got);
  const int ended = ::pclose(pipe);
  // A child ended by a signal has no exit status; -1 cannot be mistaken for one, and Replay treats
  // it as a failure.
  status = ended >= 0 && WIFEXITED(ended) ? WEXITSTATUS(ended) : -1;
  return output;
}

int HexValue(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  throw std::runtime_error(std::string("not a hex digit: ") + ch);
}

// An item is the glyph's bytes in hex, the foreground and the background: "41,7,0" gives "A", 7
// and 0. A "-" leaves the glyph empty, and a glyph of several UTF-8 bytes has two digits for each.
ShownCell ParseCell(const std::string& item) {
  ShownCell cell;
  const std::size_t first = item.find(',');
  const std::size_t second = item.find(',', first + 1);
  if (first == std::string::npos || second == std::string::npos) throw std::runtime_error("bad cell: " + item);
  const std::string hex = item.substr(0, first);
  if (hex != "-") {
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
      cell.glyph.push_back(static_cast<char>(HexValue(hex[i]) * 16 + HexValue(hex[i + 1])));
    }
  }
  cell.foreground = std::stoi(item.substr(first + 1, second - first - 1));
  cell.background = std::stoi(item.substr(second + 1));
  return cell;
}

}  // namespace

TerminalScreen TerminalScreen::Replay(std::string_view bytes, int rows, int columns, bool utf8) {
  // Must live until RunScript returns, since its destructor removes the file the script reads.
  const BytesFile sent(bytes);
  // Error output is joined to the normal output so that the exception below can show why the
  // script failed.
  const std::string command = Quoted(ZOLT_PYTHON3) + " " + Quoted(ZOLT_TERMINAL_SCREEN_SCRIPT) + " " +
                              std::to_string(rows) + " " + std::to_string(columns) + (utf8 ? " utf-8 " : " cp437 ") +
                              Quoted(sent.path()) + " 2>&1";
  int status = 0;
  const std::string output = RunScript(command, status);
  TerminalScreen screen;
  // 127 is the shell's status for a command it cannot find.
  if (status == kSkipped || status == 127) {
    screen.problem_ = status == kSkipped ? output : "python3 is not installed";
    return screen;
  }
  if (status != 0) throw std::runtime_error("the terminal emulator failed (" + command + "):\n" + output);

  screen.columns_ = columns;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    if (kind == "error") {
      // Skips "error " (six characters) and keeps the spacing of the message, which reading by
      // words would lose.
      screen.errors_.push_back(line.substr(6));
    } else if (kind == "cursor") {
      int shown = 0;
      words >> screen.cursorColumn_ >> screen.cursorRow_ >> shown;
      screen.cursorShown_ = shown != 0;
    } else if (kind == "region") {
      words >> screen.regionTop_ >> screen.regionBottom_;
    } else if (kind == "row") {
      // Cells are appended as they come, so At relies on rows arriving from the top and each from
      // the left.
      for (std::string item; words >> item;) screen.cells_.push_back(ParseCell(item));
    } else {
      throw std::runtime_error("unexpected line from the terminal emulator: " + line);
    }
  }
  // A short or long row would shift the cells after it, so the total has to match before At can be
  // used.
  if (screen.cells_.size() != static_cast<std::size_t>(rows * columns)) {
    throw std::runtime_error("the terminal emulator showed " + std::to_string(screen.cells_.size()) + " cells");
  }
  return screen;
}

#endif  // _WIN32

const ShownCell& TerminalScreen::At(int column, int row) const {
  // Positions count from 1: with 80 columns, column 3 of row 2 is index 80 + 3 - 1 = 82.
  return cells_.at(static_cast<std::size_t>((row - 1) * columns_ + column - 1));
}

}  // namespace zolt::testing
