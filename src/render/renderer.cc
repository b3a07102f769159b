#include "render/renderer.h"

#include "render/codes.h"

namespace zolt::render {
namespace {

// Draws the text onto a screen of as many rows as it reaches. The cursor
// never moves up (nothing in the text moves it there, and a clear starts a
// new screen), so a page after a pause only changes the rows from the
// cursor's row on: that is what it holds.
class ScreenRenderer {
 public:
  std::vector<Page> Render(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
      const Code code = ReadCode(text.substr(at));
      at += code.length;
      switch (code.kind) {
        case CodeKind::kGlyph: Put(code.value); break;
        case CodeKind::kForeground: attribute_.foreground = code.value; break;
        case CodeKind::kBackground: attribute_.background = code.value; break;
        case CodeKind::kNothing: break;
        case CodeKind::kClear:
          if (!rows_.empty()) Cut(PageEnd::kClear);
          break;
        case CodeKind::kPause: Cut(PageEnd::kPause); break;
      }
    }
    if (drawnSinceCut_) Cut(PageEnd::kEndOfText);
    return std::move(pages_);
  }

 private:
  void Put(std::uint8_t byte) {
    if (byte == '\r') {
      cursor_.column = 0;
      return;
    }
    drawnSinceCut_ = true;
    if (byte == '\n') {
      // The board drops a coloured background (or blinking) before it sends
      // the line end, so the colour cannot bleed into the next row.
      if (attribute_.background != kBlack || attribute_.blink) attribute_ = kDefaultAttribute;
      ReachCursorRow();
      ++cursor_.row;
    } else {
      ReachCursorRow();
      rows_[cursor_.row][static_cast<std::size_t>(cursor_.column)] = Cell{byte, attribute_};
      if (++cursor_.column == kColumns) {
        cursor_.column = 0;
        ++cursor_.row;
      }
    }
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

  std::vector<Row> rows_;
  Position cursor_;
  Attribute attribute_ = kDefaultAttribute;
  std::size_t firstRow_ = 0;  // the first row the next page can change
  bool drawnSinceCut_ = false;
  std::vector<Page> pages_;
};

}  // namespace

std::vector<Page> RenderPages(std::string_view bulletin) { return ScreenRenderer().Render(bulletin); }

std::vector<Screen> FinalScreens(const std::vector<Page>& pages) {
  std::vector<Screen> screens;
  Screen screen;
  for (const Page& page : pages) {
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
