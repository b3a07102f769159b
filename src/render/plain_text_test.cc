#include "render/plain_text.h"

#include <gtest/gtest.h>

#include <string>

#include "render/renderer.h"

namespace zolt::render {
namespace {

using namespace std::string_literals;

TEST(PlainTextTest, RowsWithoutCodesInEitherEncoding) {
  const struct {
    std::string name;
    std::string bulletin;
    std::string utf8;
    std::string cp437;
  } cases[] = {
      {"no text", "", "", ""},
      {"codes go, leading blanks and empty rows stay, trailing blanks go", "%AO%CL  |14ab  \r\n\r\n|03c\xCD",
       "  ab\n\nc\xE2\x95\x90\n", "  ab\n\nc\xCD\n"},
      {"every screen once, as it last stands", "ab\r\n%PAcd%CLef", "ab\n-- pause --\ncd\nef\n",
       "ab\n-- pause --\ncd\nef\n"},
      {"a pause inside a row is marked after it", "ab%PAcd\r\n%PA", "abcd\n-- pause --\n-- pause --\n",
       "abcd\n-- pause --\n-- pause --\n"},
      {"the board's own pause after 23 lines", std::string(23, '\n') + "x", std::string(23, '\n') + "-- pause --\nx\n",
       std::string(23, '\n') + "-- pause --\nx\n"},
      {"control glyphs: their PC glyph, or '?'; a NUL is a trailing blank", "x\x01\x7F\0"s,
       "x\xE2\x98\xBA\xE2\x8C\x82\n", "x??\n"},
      {"a row of 80 characters and its line end", std::string(80, 'a') + "\r\nb", std::string(80, 'a') + "\n\nb\n",
       std::string(80, 'a') + "\n\nb\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Page> pages = RenderPages(c.bulletin, Caller::kPlain);
    EXPECT_EQ(PlainText(pages, TextEncoding::kUtf8), c.utf8);
    EXPECT_EQ(PlainText(pages, TextEncoding::kCp437), c.cp437);
  }
}

}  // namespace
}  // namespace zolt::render
