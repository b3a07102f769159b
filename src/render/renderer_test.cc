#include "render/renderer.h"

#include <gtest/gtest.h>

#include <string>

namespace zolt::render {
namespace {

// One expected row: its glyphs, and per glyph a hex digit for the foreground
// and one for the background ("" for all light grey, or all black). Cells
// right of the glyphs must be blank in light grey on black.
struct RowWant {
  std::string glyphs;
  std::string foreground;
  std::string background;
};

std::uint8_t HexDigit(char digit) { return static_cast<std::uint8_t>(digit <= '9' ? digit - '0' : digit - 'A' + 10); }

void ExpectRows(const std::vector<Row>& rows, const std::vector<RowWant>& want) {
  ASSERT_EQ(rows.size(), want.size());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const RowWant& w = want[r];
    for (std::size_t c = 0; c < static_cast<std::size_t>(kColumns); ++c) {
      Cell expected;
      if (c < w.glyphs.size()) {
        expected.glyph = static_cast<std::uint8_t>(w.glyphs[c]);
        if (!w.foreground.empty()) expected.attribute.foreground = HexDigit(w.foreground[c]);
        if (!w.background.empty()) expected.attribute.background = HexDigit(w.background[c]);
      }
      const Cell& got = rows[r][c];
      EXPECT_EQ(got.glyph, expected.glyph) << "row " << r << ", column " << c;
      EXPECT_EQ(got.attribute.foreground, expected.attribute.foreground) << "row " << r << ", column " << c;
      EXPECT_EQ(got.attribute.background, expected.attribute.background) << "row " << r << ", column " << c;
      EXPECT_FALSE(got.attribute.blink) << "row " << r << ", column " << c;
    }
  }
}

struct ScreenCase {
  std::string name;
  std::string text;
  std::vector<RowWant> rows;
};

// The text's one screen, as the caller last sees it.
std::vector<Row> OnlyScreen(const std::string& text) {
  const std::vector<Screen> screens = FinalScreens(RenderPages(text));
  EXPECT_EQ(screens.size(), 1u);
  return screens.empty() ? std::vector<Row>{} : screens.back().rows;
}

TEST(RendererTest, CodesColourTheCellsAndShowNothing) {
  const ScreenCase cases[] = {
      {"plain text", "ab", {{"ab", "", ""}}},
      {"|00 to |15 set the foreground", "|14a|03b|15c|00d", {{"abcd", "E3F0", ""}}},
      {"|16 to |23 set the background and keep the foreground", "|14a|17b|23c|16d", {{"abcd", "EEEE", "0170"}}},
      {"a foreground keeps the background", "|20|09a", {{"a", "9", "4"}}},
      {"|24 to |99 are taken", "a|24b|31c|99d", {{"abcd", "", ""}}},
      {"a bar without two digits shows", "|1x|a1|5", {{"|1x|a1|5", "", ""}}},
      {"a bar before a code shows", "||14x", {{"|x", "7E", ""}}},
      {"a bar at the end shows", "a|", {{"a|", "", ""}}},
      {"%AO in any case shows nothing", "%AOa%aob%aOc", {{"abc", "", ""}}},
      {"other percent codes show", "%UN%XYz%", {{"%UN%XYz%", "", ""}}},
      {"a percent with one character left shows", "a%C", {{"a%C", "", ""}}},
      {"a percent before a colour code shows, then the colour applies", "%|14a%|03b", {{"%a%b", "7EE3", ""}}},
      {"a caret and a digit are taken, the colour stays", "|12a^1b^9c", {{"abc", "CCC", ""}}},
      {"a caret without a digit shows", "^a^", {{"^a^", "", ""}}},
      {"a caret before a colour code shows", "^|14a", {{"^a", "7E", ""}}},
      {"code page 437 bytes are glyphs", "\xCD\x01\x1B\xFF", {{"\xCD\x01\x1B\xFF", "", ""}}},
  };
  for (const ScreenCase& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectRows(OnlyScreen(c.text), c.rows);
  }
}

TEST(RendererTest, LineEndsAndWrapping) {
  const std::string full(80, 'a');
  const ScreenCase cases[] = {
      {"CR goes to column 1", "abc\rX", {{"Xbc", "", ""}}},
      {"LF keeps the column", "ab\ncd", {{"ab", "", ""}, {"  cd", "", ""}}},
      {"CR LF starts the next row", "ab\r\ncd", {{"ab", "", ""}, {"cd", "", ""}}},
      {"a line end leaves an empty row behind", "\r\n\r\nx", {{"", "", ""}, {"", "", ""}, {"x", "", ""}}},
      {"a line end adds no row of its own", "ab\r\n", {{"ab", "", ""}}},
      {"the 81st character wraps", full + "b", {{full, "", ""}, {"b", "", ""}}},
      {"a line end after 80 characters leaves an empty row",
       full + "\r\nb",
       {{full, "", ""}, {"", "", ""}, {"b", "", ""}}},
      {"a colour on black survives the line end", "|14a\r\nb", {{"a", "E", ""}, {"b", "E", ""}}},
      {"a background returns to light grey on black at the line end",
       "|14|17a\r\nb",
       {{"a", "E", "1"}, {"b", "7", "0"}}},
      {"the line end's row keeps its colours", "|14|17ab\rc\nd", {{"cb", "EE", "11"}, {" d", "77", "00"}}},
      {"a wrap is no line end: the colour goes on",
       "|17" + full + "b",
       {{full, std::string(80, '7'), std::string(80, '1')}, {"b", "7", "1"}}},
  };
  for (const ScreenCase& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectRows(OnlyScreen(c.text), c.rows);
  }
}

// A page in brief: where it starts, its rows' glyphs, the cursor and its end.
struct PageWant {
  std::size_t firstRow;
  std::vector<std::string> glyphs;
  Position cursor;
  PageEnd end;
};

std::vector<RowWant> Glyphs(const std::vector<std::string>& rows) {
  std::vector<RowWant> want;
  for (const std::string& row : rows) want.push_back({row, "", ""});
  return want;
}

TEST(RendererTest, PagesAreCutAtPausesAndClears) {
  const struct {
    std::string name;
    std::string text;
    std::vector<PageWant> pages;
  } cases[] = {
      {"no text, no page", "", {}},
      {"a clear on an empty screen cuts nothing", "%AO%CLab\r\n%PA", {{0, {"ab"}, {1, 0}, PageEnd::kPause}}},
      {"after a pause the page holds the rows from the cursor's on",
       "ab\r\n%PAcd\r\nef",
       {{0, {"ab"}, {1, 0}, PageEnd::kPause}, {1, {"cd", "ef"}, {2, 2}, PageEnd::kEndOfText}}},
      {"a pause in a row: the next page holds that row again",
       "ab%PAcd",
       {{0, {"ab"}, {0, 2}, PageEnd::kPause}, {0, {"abcd"}, {0, 4}, PageEnd::kEndOfText}}},
      {"a clear starts the next page on an empty screen",
       "ab\r\ncd%CL%cLef",
       {{0, {"ab", "cd"}, {1, 2}, PageEnd::kClear}, {0, {"ef"}, {0, 2}, PageEnd::kEndOfText}}},
      {"a pause on an empty screen still pauses",
       "%PA%PAx",
       {{0, {}, {0, 0}, PageEnd::kPause}, {0, {}, {0, 0}, PageEnd::kPause}, {0, {"x"}, {0, 1}, PageEnd::kEndOfText}}},
      {"a clear after a pause cuts the unchanged screen",
       "ab%PA%CL",
       {{0, {"ab"}, {0, 2}, PageEnd::kPause}, {0, {"ab"}, {0, 2}, PageEnd::kClear}}},
      {"a carriage return draws nothing", "ab%pa\r", {{0, {"ab"}, {0, 2}, PageEnd::kPause}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Page> pages = RenderPages(c.text);
    ASSERT_EQ(pages.size(), c.pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i) {
      SCOPED_TRACE("page " + std::to_string(i + 1));
      EXPECT_EQ(pages[i].firstRow, c.pages[i].firstRow);
      ExpectRows(pages[i].rows, Glyphs(c.pages[i].glyphs));
      EXPECT_EQ(pages[i].cursor, c.pages[i].cursor);
      EXPECT_EQ(pages[i].end, c.pages[i].end);
    }
  }
}

TEST(RendererTest, FinalScreensAreWhatStaysBeforeEachClear) {
  const struct {
    std::string name;
    std::string text;
    std::vector<std::vector<std::string>> screens;
  } cases[] = {
      {"no text, no screen", "", {}},
      {"a pause leaves the screen to the next page", "ab\r\n%PAcd%CLef%PA", {{"ab", "cd"}, {"ef"}}},
      {"text written over after a pause", "abc%PA\rX", {{"Xbc"}}},
      {"a clear at the end leaves an empty screen", "ab%CL", {{"ab"}, {}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Screen> screens = FinalScreens(RenderPages(c.text));
    ASSERT_EQ(screens.size(), c.screens.size());
    for (std::size_t i = 0; i < screens.size(); ++i) ExpectRows(screens[i].rows, Glyphs(c.screens[i]));
  }
}

}  // namespace
}  // namespace zolt::render
