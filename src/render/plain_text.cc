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

}  // namespace

std::string PlainText(const std::vector<Page>& pages, TextEncoding encoding) {
  std::string text;
  for (const Screen& screen : FinalScreens(pages)) {
    for (const Row& row : screen.rows) {
      const std::string bytes = RowText(row);
      text += encoding == TextEncoding::kUtf8 ? Cp437ToUtf8(bytes) : Cp437ToPrintableBytes(bytes);
      text.push_back('\n');
    }
  }
  return text;
}

}  // namespace zolt::render
