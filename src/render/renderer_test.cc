#include "render/renderer.h"

#include <gtest/gtest.h>

#include <string>

namespace zolt::render {
namespace {

// One expected row: its glyphs, and per glyph a hex digit for the foreground,
// one for the background and a '1' where it blinks ("" for all light grey,
// all black, none blinking). Cells right of the glyphs must be blank in light
// grey on black.
struct RowWant {
  std::string glyphs;
  // When not empty, this string and the two below need a digit for each glyph, as ExpectRows
  // indexes them by the glyph's column.
  std::string foreground;
  std::string background;
  std::string blink;
};

// Takes 0 to 9 and capital A to F without checking: 'E' gives 'E' - 'A' + 10 = 14, but a small 'e'
// would give 46.
std::uint8_t HexDigit(char digit) { return static_cast<std::uint8_t>(digit <= '9' ? digit - '0' : digit - 'A' + 10); }

// Returns nothing because ASSERT_EQ needs a void function. A wrong row count ends this helper
// before want is read out of range, but the calling test goes on.
void ExpectRows(const std::vector<Row>& rows, const std::vector<RowWant>& want) {
  ASSERT_EQ(rows.size(), want.size());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const RowWant& w = want[r];
    for (std::size_t c = 0; c < static_cast<std::size_t>(kColumns); ++c) {
      // Starts as the default cell, which is what the columns right of the glyphs must hold; an
      // empty colour string leaves that default in place too.
      Cell expected;
      if (c < w.glyphs.size()) {
        expected.glyph = static_cast<std::uint8_t>(w.glyphs[c]);
        if (!w.foreground.empty()) expected.attribute.foreground = HexDigit(w.foreground[c]);
        if (!w.background.empty()) expected.attribute.background = HexDigit(w.background[c]);
        if (!w.blink.empty()) expected.attribute.blink = w.blink[c] == '1';
      }
      const Cell& got = rows[r][c];
      EXPECT_EQ(got.glyph, expected.glyph) << "row " << r << ", column " << c;
      EXPECT_EQ(got.attribute.foreground, expected.attribute.foreground) << "row " << r << ", column " << c;
      EXPECT_EQ(got.attribute.background, expected.attribute.background) << "row " << r << ", column " << c;
      EXPECT_EQ(got.attribute.blink, expected.attribute.blink) << "row " << r << ", column " << c;
    }
  }
}

// The text's one screen, as the caller last sees it.
std::vector<Row> OnlyScreen(const std::string& text, Caller caller) {
  const std::vector<Screen> screens = FinalScreens(RenderPages(text, caller));
  // EXPECT_EQ, because ASSERT_EQ cannot stand in a function that returns a value; the next line
  // therefore has to cope with having no screen.
  EXPECT_EQ(screens.size(), 1u);
  return screens.empty() ? std::vector<Row>{} : screens.back().rows;
}

// The glyphs of rows in light grey on black.
std::vector<RowWant> Glyphs(const std::vector<std::string>& rows) {
  std::vector<RowWant> want;
  // Empty colour strings make ExpectRows ask for the default colours, so these rows also show that
  // no colour code took effect.
  for (const std::string& row : rows) want.push_back({row, "", "", ""});
  return want;
}

// A text, the screen a caller with ANSI last sees, and the rows a caller
// without ANSI sees, all in light grey.
struct ScreenCase {
  std::string name;
  std::string text;
  std::vector<RowWant> ansi;
  std::vector<std::string> plain;
};

void ExpectScreens(const ScreenCase& c) {
  SCOPED_TRACE(c.name);
  {
    // The block ends this trace before the next one begins, so a failure names one caller and not
    // both.
    SCOPED_TRACE("with ANSI");
    ExpectRows(OnlyScreen(c.text, Caller::kAnsi), c.ansi);
  }
  SCOPED_TRACE("without ANSI");
  ExpectRows(OnlyScreen(c.text, Caller::kPlain), Glyphs(c.plain));
}

// Every example of the README's table of what the board does with a byte.
TEST(RendererTest, TheBoardsCodesAsTheReadmeShowsThem) {
  const std::string as254(254, 'a');
  const ScreenCase cases[] = {
      {"|00 to |15 set the foreground", "|14a|03b", {{"ab", "E3", "", ""}}, {"ab"}},
      {"|16 to |23 set the background and keep the foreground", "|14a|17b", {{"ab", "EE", "01", ""}}, {"ab"}},
      {"|24 to |99 are taken", "a|24b|99c", {{"abc", "", "", ""}}, {"abc"}},
      {"a bar without two digits shows", "|1x|", {{"|1x|", "", "", ""}}, {"|1x|"}},
      // The start-up scheme: ^3 is 11, ^6 31 (white on blue), ^8 142 (blinking yellow).
      {"a caret and a digit set a scheme colour", "^3a^6b^8c", {{"abc", "BFE", "010", "001"}}, {"abc"}},
      {"a caret without a digit shows", "^a^", {{"^a^", "", "", ""}}, {"^a^"}},
      {"Ctrl-S and a byte set a scheme colour by number",
       "\x13\x04"
       "a",
       {{"a", "B", "", ""}},
       {"a"}},
      {"%DE shows nothing", "a%DEb", {{"ab", "", "", ""}}, {"ab"}},
      {"%D and another character drop the %", "%Dx%DF", {{"DxDF", "", "", ""}}, {"DxDF"}},
      {"other percent codes show", "%UN%P4%|14x", {{"%UN%P4%x", "7777777E", "", ""}}, {"%UN%P4%x"}},
      {"a tab first in a piece is five spaces", "\ta", {{"     a", "", "", ""}}, {"     a"}},
      {"a tab inside a piece goes to the next tab stop", "a\tb", {{"a       b", "", "", ""}}, {"a       b"}},
      {"CR goes to column 1", "abc\rX", {{"Xbc", "", "", ""}}, {"Xbc"}},
      {"LF keeps the column; a background becomes white on black",
       "|17a\nb",
       {{"a", "7", "1", ""}, {" b", "7F", "00", ""}},
       {"a", " b"}},
      {"Ctrl-Z ends the text",
       "a\x1a"
       "b",
       {{"a", "", "", ""}},
       {"a"}},
      {"a code cut at byte 255 shows",
       as254 + "|14b",
       {{as254.substr(0, 80), "", "", ""},
        {as254.substr(0, 80), "", "", ""},
        {as254.substr(0, 80), "", "", ""},
        {as254.substr(0, 14) + "|14b", "", "", ""}},
       {as254.substr(0, 80), as254.substr(0, 80), as254.substr(0, 80), as254.substr(0, 14) + "|14b"}},
      {"control bytes are glyphs", "\x01", {{"\x01", "", "", ""}}, {"\x01"}},
  };
  for (const ScreenCase& c : cases) ExpectScreens(c);
}

TEST(RendererTest, MoreOfTheBoardsRules) {
  const std::string full(80, 'a');
  const ScreenCase cases[] = {
      {"a foreground keeps the background", "|20|09a", {{"a", "9", "4", ""}}, {"a"}},
      {"a foreground keeps the blinking", "^8|14a", {{"a", "E", "", "1"}}, {"a"}},
      {"the caret before a colour code shows", "^|14a", {{"^a", "7E", "", ""}}, {"^a"}},
      {"a bar before a code shows", "||14x", {{"|x", "7E", "", ""}}, {"|x"}},
      {"codes cut off by the end of the text show", "a%C|1^", {{"a%C|1^", "", "", ""}}, {"a%C|1^"}},
      {"%AO and %CL are filled in first, in any case", "%aoa%AOb", {{"ab", "", "", ""}}, {"ab"}},
      {"a caller without ANSI loses the codes first", "%|14DEx%^3Dy", {{"%DEx%Dy", "7EEEEBB", "", ""}}, {"xDy"}},
      {"taking the codes out makes no new ones", "|1|002x", {{"|12x", "7700", "", ""}}, {"x"}},
      {"Ctrl-S at the end of a piece shows nothing", "a\x13", {{"a", "", "", ""}}, {"a"}},
      {"a tab last in a piece is five spaces", "ab\t", {{"ab", "", "", ""}}, {"ab"}},
      {"CR LF starts the next row", "ab\r\ncd", {{"ab", "", "", ""}, {"cd", "", "", ""}}, {"ab", "cd"}},
      {"a line end adds no row of its own", "ab\r\n", {{"ab", "", "", ""}}, {"ab"}},
      {"the 81st character wraps", full + "b", {{full, "", "", ""}, {"b", "", "", ""}}, {full, "b"}},
      {"a line end after 80 characters leaves an empty row",
       full + "\r\nb",
       {{full, "", "", ""}, {"", "", "", ""}, {"b", "", "", ""}},
       {full, "", "b"}},
      {"a colour on black survives the line end", "|14a\r\nb", {{"a", "E", "", ""}, {"b", "E", "", ""}}, {"a", "b"}},
      {"blinking becomes white on black at the line end",
       "^8a\r\nb",
       {{"a", "E", "", "1"}, {"b", "F", "", ""}},
       {"a", "b"}},
      {"a wrap is no line end: the colour goes on",
       "|17" + full + "b",
       {{full, std::string(80, '7'), std::string(80, '1'), ""}, {"b", "7", "1", ""}},
       {full, "b"}},
      // "%DE" writes a space and backs over it: the blue cell stays.
      {"%DE paints the cell under the cursor", "|17a%DE", {{"a ", "77", "11", ""}}, {"a"}},
  };
  for (const ScreenCase& c : cases) ExpectScreens(c);
}

// The scheme colours are the board's: "^0" to "^9" its entries 1 to 10,
// Ctrl-S and a byte n its entry n up to 200 (0 and above 200 name none), and
// the line end after a background its entry 1.
TEST(RendererTest, SchemeColoursAreTheBoardsOwn) {
  Scheme scheme;
  scheme.colours.fill(0x02);   // green on black
  scheme.colours[0] = 0x1E;    // entry 1: yellow on blue
  scheme.colours[9] = 0xC5;    // entry 10: blinking magenta on red
  scheme.colours[10] = 0x0C;   // entry 11: light red
  scheme.colours[199] = 0x70;  // entry 200: black on light grey
  using namespace std::string_literals;
  const std::string text =
      "^9a^0b\x13\x0b"
      "c\x13\xc8"
      "d\x13\x00"
      "e\x13\xc9"
      "f|20\r\ng"s;
  const std::vector<Screen> screens = FinalScreens(RenderPages(text, Caller::kAnsi, {}, scheme));
  ASSERT_EQ(screens.size(), 1u);
  // |20 (red background) before the line end: entry 1 after it.
  ExpectRows(screens[0].rows, {{"abcdef", "5EC000", "410777", "100000"}, {"g", "E", "1", ""}});
}

// A page in brief: where it starts, its rows' glyphs, the cursor and its end.
struct PageWant {
  std::size_t firstRow;
  std::vector<std::string> glyphs;
  // Row and column at the cut, both from 0; after a line end the row can lie one below the last
  // row drawn.
  Position cursor;
  PageEnd end;
};

TEST(RendererTest, PagesAreCutAtPausesAndClears) {
  // A pause cuts a page even with nothing drawn, a clear when the screen has rows, and the end of
  // the text when something was drawn since the last cut. So "ab%PA%CL" gives two pages with the
  // same rows, while the carriage return after "ab%pa" gives no further page.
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
    const std::vector<Page> pages = RenderPages(c.text, Caller::kAnsi);
    // Ends the test on a difference, as the loop below reads both lists by the same index.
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
  // In the third case the first page holds "abc" and the second holds row 0 again as "Xbc".
  // FinalScreens drops the rows from the second page's firstRow on before it adds that page's own,
  // so the row is replaced and not doubled.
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

// One line feed and one row for each count, so on an empty screen n lines leave the cursor in row
// n, column 0.
std::string Lines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "L\r\n";
  return text;
}

// The board pauses after every 23 line feeds since the screen was cleared or
// the last pause; each case lists its pages' ends and the cursor's row there.
TEST(RendererTest, PausesAsTheBoardMakesThem) {
  using End = std::pair<PageEnd, std::size_t>;
  // The board's count starts at 1, and the 23rd line feed takes it to 24, which pauses and sets it
  // back to 1. So 46 lines give two pauses and no page for the end, as nothing is drawn after the
  // second. A pause keeps the rows, so the next one comes at row 20 + 23 = 43; a clear starts
  // again from row 0 and it comes at 23.
  const struct {
    std::string name;
    std::string text;
    Caller caller;
    std::vector<End> ends;
  } cases[] = {
      {"22 lines: no pause", Lines(22), Caller::kAnsi, {{PageEnd::kEndOfText, 22}}},
      {"after the 23rd line feed", Lines(30), Caller::kAnsi, {{PageEnd::kPause, 23}, {PageEnd::kEndOfText, 30}}},
      {"every 23 lines", Lines(46), Caller::kPlain, {{PageEnd::kPause, 23}, {PageEnd::kPause, 46}}},
      {"a clear starts the count again",
       Lines(20) + "%CL" + Lines(23),
       Caller::kAnsi,
       {{PageEnd::kClear, 20}, {PageEnd::kPause, 23}}},
      {"so does a pause", Lines(20) + "%PA" + Lines(23), Caller::kAnsi, {{PageEnd::kPause, 20}, {PageEnd::kPause, 43}}},
      // The README's examples of %PA, of a '%' before colour codes and PA, and of FF.
      {"%PA pauses", "a%PAb", Caller::kAnsi, {{PageEnd::kPause, 0}, {PageEnd::kEndOfText, 0}}},
      {"and without ANSI", "a%PAb", Caller::kPlain, {{PageEnd::kPause, 0}, {PageEnd::kEndOfText, 0}}},
      {"a caller without ANSI pauses where the codes are taken out", "%|14PA", Caller::kPlain, {{PageEnd::kPause, 0}}},
      {"a caller with ANSI sees the text", "%|14PA", Caller::kAnsi, {{PageEnd::kEndOfText, 0}}},
      {"FF clears the screen", "a\fb", Caller::kAnsi, {{PageEnd::kClear, 0}, {PageEnd::kEndOfText, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<End> ends;
    // Gathering the pairs first lets one comparison check the number of pages, their order and
    // their ends.
    for (const Page& page : RenderPages(c.text, c.caller)) ends.emplace_back(page.end, page.cursor.row);
    EXPECT_EQ(ends, c.ends);
  }
}

}  // namespace
}  // namespace zolt::render
