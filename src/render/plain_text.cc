#include "render/plain_text.h"

#include "render/renderer.h"
#include "text/cp437.h"

namespace zolt::render {
namespace {

bool IsBlank(const Cell& cell) { return cell.glyph == ' ' || cell.glyph == 0; }

std::string RowText(const Row& row) {
  std::size_t length = row.size();
  while (length > 0 && IsBlank(row[length - 1])) --length;
  std::string bytes;
  bytes.reserve(length);
  for (std::size_t i = 0; i < length; ++i) bytes.push_back(static_cast<char>(row[i].glyph));
  return bytes;
}

// One screen's rows, and where in them the text paused.
struct PlainScreen {
  std::vector<Row> rows;
  std::vector<Position> pauses;
};

std::vector<PlainScreen> Screens(const std::vector<Page>& pages) {
  std::vector<PlainScreen> screens(1);
  for (const Page& page : pages) {
    PlainScreen& screen = screens.back();
    screen.rows.resize(page.firstRow);
    screen.rows.insert(screen.rows.end(), page.rows.begin(), page.rows.end());
    if (page.end == PageEnd::kPause) screen.pauses.push_back(page.cursor);
    if (page.end == PageEnd::kClear) screens.emplace_back();
  }
  if (screens.back().rows.empty() && screens.back().pauses.empty()) screens.pop_back();
  return screens;
}

}  // namespace

std::string PlainText(const std::vector<Page>& pages, TextEncoding encoding) {
  std::string text;
  auto mark = [&text] {
    text += kPauseMark;
    text.push_back('\n');
  };
  for (const PlainScreen& screen : Screens(pages)) {
    std::size_t pause = 0;
    for (std::size_t r = 0; r < screen.rows.size(); ++r) {
      for (; pause < screen.pauses.size() && screen.pauses[pause].row == r && screen.pauses[pause].column == 0;
           ++pause) {
        mark();
      }
      const std::string bytes = RowText(screen.rows[r]);
      text += encoding == TextEncoding::kUtf8 ? Cp437ToUtf8(bytes) : Cp437ToPrintableBytes(bytes);
      text.push_back('\n');
      for (; pause < screen.pauses.size() && screen.pauses[pause].row == r; ++pause) mark();
    }
    for (; pause < screen.pauses.size(); ++pause) mark();
  }
  return text;
}

}  // namespace zolt::render
