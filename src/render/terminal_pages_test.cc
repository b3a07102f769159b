#include "render/terminal_pages.h"

#include <gtest/gtest.h>

#include <string>

#include "render/renderer.h"

namespace zolt::render {
namespace {

// Sequences as the writer spells them.
const std::string kStart = "\x1b[0m\x1b[H\x1b[2J";
const std::string kReset = "\x1b[0m";
const std::string kGrey = "\x1b[0;37m";
const std::string kYellow = "\x1b[0;93m";
const std::string kWhite = "\x1b[0;97m";
const std::string kYellowOnBlue = "\x1b[0;93;44m";
const std::string kPrompt = "\x1b[0;97m(Key)" + kReset;

TEST(TerminalPagesTest, PagesDrawnOneAtATime) {
  const std::string full(80, 'a');
  const std::string almost(78, 'a');
  const struct {
    std::string name;
    std::string bulletin;
    std::vector<TerminalPage> pages;
  } cases[] = {
      {"no text, no page", "", {}},
      {"a screen from the top-left corner, the cursor left where the text ends",
       "ab",
       {{kStart + kGrey + "ab" + kReset, "", ""}}},
      // PC yellow (14) is SGR 93; PC blue (1) behind it SGR 44. The line end
      // turns the colour to the scheme's white on black (SGR 97), and the
      // terminal's pen drops the background before it.
      {"colours, and a pause: the prompt at the cursor, erased by drawing the row again",
       "|14a|17b\r\nc%PA",
       {{kStart + kYellow + "a" + kYellowOnBlue + "b" + kReset + "\r\n" + kWhite + "c" + kReset, kPrompt,
         "\r\x1b[K" + kWhite + "c" + kReset}}},
      {"after a pause the next page starts at column 1 of the cursor's row",
       "ab\r\n%PAcd",
       {{kStart + kGrey + "ab\r\n" + kReset, kPrompt, "\r\x1b[K" + kReset}, {"\r" + kGrey + "cd" + kReset, "", ""}}},
      {"a pause in a row draws the row again",
       "ab%PAcd",
       {{kStart + kGrey + "ab" + kReset, kPrompt, "\r\x1b[K" + kGrey + "ab" + kReset},
        {"\r" + kGrey + "abcd" + kReset, "", ""}}},
      // 78 columns leave room for 2 of the prompt's 5: it starts at column 76.
      {"a prompt that would not fit in the row moves left",
       almost + "%PA",
       {{kStart + kGrey + almost + kReset, "\x1b[76G" + kPrompt, "\r\x1b[K" + kGrey + almost + kReset}}},
      {"a full row wraps at the next character, so it gets its line end",
       full + "\r\nb",
       {{kStart + kGrey + full + "\r\n\r\nb" + kReset, "", ""}}},
      {"a clear starts the next screen",
       "a%CLb",
       {{kStart + kGrey + "a" + kReset, "", ""}, {kStart + kGrey + "b" + kReset, "", ""}}},
      // "X" over "abc" leaves the cursor on column 2; trailing blanks are not drawn.
      {"the cursor is put where the text left it",
       "abc\rX%PA",
       {{kStart + kGrey + "Xbc\x1b[2G" + kReset, kPrompt, "\r\x1b[K" + kGrey + "Xbc\x1b[2G" + kReset}}},
      {"blanks on black are left out", "a  ", {{kStart + kGrey + "a\x1b[4G" + kReset, "", ""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<TerminalPage> pages = TerminalPages(RenderPages(c.bulletin), TextEncoding::kUtf8, "(Key)");
    ASSERT_EQ(pages.size(), c.pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i) {
      SCOPED_TRACE("page " + std::to_string(i + 1));
      EXPECT_EQ(pages[i].draw, c.pages[i].draw);
      EXPECT_EQ(pages[i].showPrompt, c.pages[i].showPrompt);
      EXPECT_EQ(pages[i].erasePrompt, c.pages[i].erasePrompt);
    }
  }
}

// A marked cell shows its colours turned round: the background in front,
// the foreground without its brightness behind; where those are one
// colour, light grey behind (black behind light grey).
TEST(TerminalPagesTest, MarkedCellsInReverseColours) {
  const struct {
    Attribute attribute;
    Attribute marked;
  } cases[] = {
      {{14, 0, false}, {0, 6, false}},  // yellow on black: black on brown
      {{3, 1, true}, {1, 3, true}},     // cyan on blue, blinking: blue on cyan, blinking
      {{8, 0, false}, {0, 7, false}},   // dark grey on black: black on light grey
      {{9, 1, false}, {1, 7, false}},   // light blue on blue: blue on light grey
      {{15, 7, false}, {7, 0, false}},  // white on light grey: light grey on black
  };
  for (const auto& c : cases) EXPECT_EQ(MarkedAttribute(c.attribute), c.marked);

  // Line 1 ("|14b c", the blank in yellow too) is marked; its cells are drawn black (30) on brown (43),
  // even its trailing blank, which on black would be left out.
  const std::vector<Page> pages = RenderPages("a\r\n|14b \r\nc", Caller::kAnsi, {false, true});
  EXPECT_EQ(TerminalPages(pages, TextEncoding::kUtf8, "").front().draw,
            kStart + kGrey + "a\r\n\x1b[0;30;43mb \x1b[0m\r\n" + kYellow + "c" + kReset);
}

TEST(TerminalPagesTest, GlyphsInTheTerminalsEncoding) {
  // 0x01 is a smiling face (U+263A), 0xCD a double line (U+2550); a NUL is a blank.
  const std::vector<Page> pages = RenderPages(std::string("\x01\xCD\0x", 4));
  EXPECT_EQ(TerminalPages(pages, TextEncoding::kUtf8, "").front().draw,
            kStart + kGrey + "\xE2\x98\xBA\xE2\x95\x90 x" + kReset);
  EXPECT_EQ(TerminalPages(pages, TextEncoding::kCp437, "").front().draw, kStart + kGrey + "?\xCD x" + kReset);
}

}  // namespace
}  // namespace zolt::render
