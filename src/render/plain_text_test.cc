/*
 * Renders short bulletins for a caller without ANSI and compares the whole output of PlainText, so
 * a stray line end or a misplaced pause line fails a case. The first test puts the same pages
 * through both encodings; the second covers the marks at the ends of rows.
 */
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
    // One bulletin holds a NUL: the s suffix on its literal keeps that byte, where a string made
    // from the bare literal would stop before it.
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

// Every row a marked line draws on ends with the mark, a line that wraps
// onto two rows on both; the line feeds count the lines, wherever the
// pieces of 255 bytes fall.
TEST(PlainTextTest, RowsOfMarkedLinesEndWithTheMark) {
  const std::string longLine(300, 'x');  // two pieces, and 300 = 80 + 80 + 80 + 60 columns: four rows
  const std::string bulletin = "a\r\n" + longLine + "\r\nb\r\nc";
  const std::vector<bool> marked = {false, true, false, true};
  const std::string x80(80, 'x');
  EXPECT_EQ(PlainText(RenderPages(bulletin, Caller::kPlain, marked), TextEncoding::kUtf8),
            "a\n" + x80 + "  <- new\n" + x80 + "  <- new\n" + x80 + "  <- new\n" + std::string(60, 'x') +
                "  <- new\nb\nc  <- new\n");
  // A line without an entry is not marked, so an empty list gives the same rows with no marks.
  EXPECT_EQ(PlainText(RenderPages(bulletin, Caller::kPlain, {}), TextEncoding::kUtf8),
            "a\n" + x80 + "\n" + x80 + "\n" + x80 + "\n" + std::string(60, 'x') + "\nb\nc\n");
}

}  // namespace
}  // namespace zolt::render
