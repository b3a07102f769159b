#include "render/renderer.h"

#include <algorithm>
#include <string>

namespace zolt::render {
namespace {

// The most bytes the board reads of a line at once.
constexpr std::size_t kPieceBytes = 255;
constexpr char kCtrlS = '\x13';
constexpr char kCtrlZ = '\x1a';
constexpr int kTabStop = 8;

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

char UpperAscii(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; }

int Digit(char ch) { return ch - '0'; }

// What the board's output sends one byte at a time; every other byte goes
// out as it is, in runs.
bool OutputActsOn(char ch) {
  switch (ch) {
    case kCtrlS:
    case '^':
    case '|':
    case '%':
    case '\a':
    case '\f':
    case '\x16':
    case '\x19':
    case '\n':
    case '\x1b': return true;
    default: return false;
  }
}

// The '%' codes filled in: "%CL" becomes the form feed that clears the
// screen, "%AO" nothing; any other '%' stays, and what follows it is read on
// its own.
std::string FillInCodes(std::string_view piece) {
  std::string filled;
  filled.reserve(piece.size());
  for (std::size_t i = 0; i < piece.size(); ++i) {
    if (piece[i] == '%' && i + 2 < piece.size()) {
      const char first = UpperAscii(piece[i + 1]);
      const char second = UpperAscii(piece[i + 2]);
      if (first == 'C' && second == 'L') {
        filled += '\f';
        i += 2;
        continue;
      }
      if (first == 'A' && second == 'O') {
        i += 2;
        continue;
      }
    }
    filled += piece[i];
  }
  return filled;
}

// The colour codes taken out, as for a caller without ANSI: "|" and two
// digits, "^" and a digit, Ctrl-S and the byte after it.
std::string WithoutColourCodes(std::string_view text) {
  std::string plain;
  plain.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (ch == kCtrlS || (ch == '^' && i + 1 < text.size() && IsDigit(text[i + 1]))) {
      ++i;
    } else if (ch == '|' && i + 2 < text.size() && IsDigit(text[i + 1]) && IsDigit(text[i + 2])) {
      i += 2;
    } else {
      plain += ch;
    }
  }
  return plain;
}

Attribute FromPc(std::uint8_t pc) {
  return {static_cast<std::uint8_t>(pc & 15), static_cast<std::uint8_t>((pc >> 4) & 7), (pc & 128) != 0};
}

// Draws the text onto a screen of as many rows as it reaches. The cursor
// never moves up (nothing in the text moves it there, and a clear starts a
// new screen), so a page after a pause only changes the rows from the
// cursor's row on: that is what it holds.
class ScreenRenderer {
 public:
  ScreenRenderer(Caller caller, const std::vector<bool>& markedLines, const Scheme& scheme)
      : ansi_(caller == Caller::kAnsi), markedLines_(markedLines), scheme_(scheme) {}

  std::vector<Page> Render(std::string_view text) {
    text = text.substr(0, text.find(kCtrlZ));
    std::size_t line = 0;
    for (std::size_t at = 0; at < text.size();) {
      std::size_t end = std::min(text.size(), at + kPieceBytes);
      const std::size_t lineFeed = text.find('\n', at);
      if (lineFeed < end) end = lineFeed + 1;
      const std::string filled = FillInCodes(text.substr(at, end - at));
      marking_ = line < markedLines_.size() && markedLines_[line];
      Send(ansi_ ? filled : WithoutColourCodes(filled));
      if (text[end - 1] == '\n') ++line;
      at = end;
    }
    if (drawnSinceCut_) Cut(PageEnd::kEndOfText);
    return std::move(pages_);
  }

 private:
  // The board's output of one piece, once its codes are filled in.
  void Send(std::string_view s) {
    const std::size_t n = s.size();
    for (std::size_t i = 0; i < n;) {
      const char ch = s[i];
      switch (ch) {
        case '%':
          if (i + 2 < n && UpperAscii(s[i + 1]) == 'P' && UpperAscii(s[i + 2]) == 'A') {
            i += 2;
            Pause();
          } else if (i + 2 < n && UpperAscii(s[i + 1]) == 'D') {
            // "%DE": a space and a backspace, then a delay; "%D" and any other
            // character: the '%' is dropped and the rest shown.
            if (UpperAscii(s[i + 2]) == 'E') {
              i += 2;
              Glyph(' ');
              if (cursor_.column > 0) --cursor_.column;
            }
          } else {
            Glyph('%');
          }
          break;
        case kCtrlS:
          // A scheme colour by number; a caller without ANSI never gets one.
          if (i + 1 < n) {
            const auto number = static_cast<std::uint8_t>(s[++i]);
            if (number >= 1 && number <= Scheme::kEntries) SetColour(scheme_.Entry(number));
          }
          break;
        case '|':
          if (i + 2 < n && IsDigit(s[i + 1]) && IsDigit(s[i + 2])) {
            const int number = Digit(s[i + 1]) * 10 + Digit(s[i + 2]);
            if (ansi_ && number <= 15) {
              attribute_.foreground = static_cast<std::uint8_t>(number);
            } else if (ansi_ && number <= 23) {
              attribute_.background = static_cast<std::uint8_t>(number - 16);
              attribute_.blink = false;
            }
            i += 2;
          } else {
            Glyph('|');
          }
          break;
        case '\t':
          for (int k = 0; k < 5; ++k) Glyph(' ');
          break;
        case '^':
          if (i + 1 < n && IsDigit(s[i + 1])) {
            SetColour(scheme_.Entry(static_cast<std::size_t>(Digit(s[++i])) + 1));
          } else {
            Glyph('^');
          }
          break;
        default: OneByte(ch);
      }
      ++i;
      // The bytes up to the next one the output acts on go out as they are;
      // the last byte of a piece is always taken on its own.
      for (; i + 1 < n && !OutputActsOn(s[i]); ++i) AsItIs(s[i]);
    }
  }

  // A byte the output sends on its own.
  void OneByte(char ch) {
    if (ch == '\n') {
      // A coloured background (or blinking) becomes scheme colour 1 before
      // the line feed, so the colour cannot bleed into the next row.
      if (attribute_.background != kBlack || attribute_.blink) SetColour(scheme_.Entry(1));
      drawnSinceCut_ = true;
      ReachCursorRow();
      ++cursor_.row;
      if (++linesOnPage_ >= kLinesPerPause + 1) Pause();
    } else if (ch == '\f') {
      if (!rows_.empty()) Cut(PageEnd::kClear);
      linesOnPage_ = 1;
    } else {
      AsItIs(ch);
    }
  }

  // A byte as the caller's terminal takes it.
  void AsItIs(char ch) {
    if (ch == '\r') {
      cursor_.column = 0;
    } else if (ch == '\t') {
      cursor_.column = std::min(kColumns - 1, (cursor_.column / kTabStop + 1) * kTabStop);
    } else {
      Glyph(static_cast<std::uint8_t>(ch));
    }
  }

  void Glyph(std::uint8_t byte) {
    drawnSinceCut_ = true;
    ReachCursorRow();
    rows_[cursor_.row][static_cast<std::size_t>(cursor_.column)] = Cell{byte, attribute_, marking_};
    if (++cursor_.column == kColumns) {
      cursor_.column = 0;
      ++cursor_.row;
    }
  }

  // A caller without ANSI sees every byte in light grey.
  void SetColour(std::uint8_t pc) {
    if (ansi_) attribute_ = FromPc(pc);
  }

  void Pause() {
    Cut(PageEnd::kPause);
    linesOnPage_ = 1;
  }

  // A row exists once something is written on it or a line end leaves it.
  void ReachCursorRow() {
    if (rows_.size() <= cursor_.row) rows_.resize(cursor_.row + 1, Row{});
  }

  void Cut(PageEnd end) {
    Page page;
    page.firstRow = firstRow_;
    page.rows.assign(rows_.begin() + static_cast<std::ptrdiff_t>(firstRow_), rows_.end());
    page.cursor = cursor_;
    page.end = end;
    pages_.push_back(std::move(page));
    drawnSinceCut_ = false;
    if (end == PageEnd::kClear) {
      rows_.clear();
      cursor_ = Position{};
      firstRow_ = 0;
    } else {
      firstRow_ = cursor_.row;
    }
  }

  bool ansi_;
  const std::vector<bool>& markedLines_;
  const Scheme& scheme_;
  bool marking_ = false;  // the piece being sent is of a marked line
  std::vector<Row> rows_;
  Position cursor_;
  Attribute attribute_ = kDefaultAttribute;
  std::size_t firstRow_ = 0;  // the first row the next page can change
  bool drawnSinceCut_ = false;
  int linesOnPage_ = 1;  // as the board counts them: 1 after a clear or a pause
  std::vector<Page> pages_;
};

}  // namespace

std::vector<Page> RenderPages(std::string_view bulletin, Caller caller, const std::vector<bool>& markedLines,
                              const Scheme& scheme) {
  return ScreenRenderer(caller, markedLines, scheme).Render(bulletin);
}

std::vector<Screen> FinalScreens(const std::vector<Page>& pages) {
  std::vector<Screen> screens;
  Screen screen;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (screen.rows.capacity() == 0) {
      // Room for the screen's rows at once: its last page has them all.
      std::size_t last = i;
      while (last + 1 < pages.size() && pages[last].end != PageEnd::kClear) ++last;
      screen.rows.reserve(pages[last].RowCount());
    }
    const Page& page = pages[i];
    screen.rows.resize(page.firstRow);
    screen.rows.insert(screen.rows.end(), page.rows.begin(), page.rows.end());
    screen.cursor = page.cursor;
    if (page.end == PageEnd::kClear) {
      screens.push_back(std::move(screen));
      screen = Screen{};
    }
  }
  if (!pages.empty()) screens.push_back(std::move(screen));
  return screens;
}

}  // namespace zolt::render
