/*
 * Flattens rendered pages into lines of text. FinalScreens gives the rows, but the pauses are
 * known from the pages alone, so PlainText first sorts the pauses by screen and then walks rows
 * and pauses together. One index is enough for that walk because the renderer's cursor never moves
 * up within a screen.
 */
#include "render/plain_text.h"

#include <algorithm>

#include "render/renderer.h"
#include "text/cp437.h"

namespace zolt::render {
namespace {

// Looks at the glyph alone, so trailing blanks on a coloured background are cut too.
bool IsBlank(const Cell& cell) { return cell.glyph == ' ' || cell.glyph == 0; }

std::string RowText(const Row& row) {
  std::size_t length = row.size();
  while (length > 0 && IsBlank(row[length - 1])) --length;
  std::string bytes;
  bytes.reserve(length);
  for (std::size_t i = 0; i < length; ++i) bytes.push_back(static_cast<char>(row[i].glyph));
  return bytes;
}

}  // namespace

std::string PlainText(const std::vector<Page>& pages, TextEncoding encoding) {
  const std::vector<Screen> screens = FinalScreens(pages);
  // Where each screen paused.
  std::vector<std::vector<Position>> pauses(screens.size());
  // The index of the page's screen; it stays in range because FinalScreens adds a screen after the
  // last clear.
  std::size_t on = 0;
  for (const Page& page : pages) {
    if (page.end == PageEnd::kPause) pauses[on].push_back(page.cursor);
    if (page.end == PageEnd::kClear) ++on;
  }
  std::string text;
  auto mark = [&text] {
    text += kPauseMark;
    text.push_back('\n');
  };
  for (std::size_t s = 0; s < screens.size(); ++s) {
    const std::vector<Row>& rows = screens[s].rows;
    const std::vector<Position>& paused = pauses[s];
    std::size_t pause = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      for (; pause < paused.size() && paused[pause].row == r && paused[pause].column == 0; ++pause) mark();
      const std::string bytes = RowText(rows[r]);
      text += encoding == TextEncoding::kUtf8 ? Cp437ToUtf8(bytes) : Cp437ToPrintableBytes(bytes);
      if (std::any_of(rows[r].begin(), rows[r].end(), [](const Cell& cell) { return cell.marked; })) text += kRowMark;
      text.push_back('\n');
      for (; pause < paused.size() && paused[pause].row == r; ++pause) mark();
    }
    // Pauses below the last row: "ab", a line end and %PA leave one row, with the cursor in row 1.
    for (; pause < paused.size(); ++pause) mark();
  }
  return text;
}

}  // namespace zolt::render
