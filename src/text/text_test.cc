/*
 * Checks the text helpers and ShortText against literal expected values, mostly through tables of
 * input and result whose loops name the failing input. The cases sit on the edges of the rules:
 * empty text, exact fit, cut-off codes and values just out of range.
 */
#include "text/text.h"

#include <gtest/gtest.h>

#include "text/short_text.h"

namespace zolt {
namespace {

TEST(ShortTextTest, StoringCutsToCapacity) {
  ShortText<12> name = "ABCDEFGHIJKLMNO";
  EXPECT_EQ(name.view(), "ABCDEFGHIJKL");
  name = "SHORT";
  EXPECT_EQ(name.view(), "SHORT");
  // Converting between capacities cuts again: the seven bytes of the path shrink to the first
  // four.
  const ShortText<4> narrower = ShortText<79>("C:\\BBS\\");
  EXPECT_EQ(narrower.view(), "C:\\B");
  ShortText<79> wider;
  wider = ShortText<12>("TOP10");
  EXPECT_EQ(wider, "TOP10");
}

struct CentreCase {
  std::string_view text;
  int width;
  std::string_view expected;
};

// The table also covers a text cut to the width, an exact fit that starts at offset 0, and an
// empty text that leaves only spaces.
TEST(CentreTextTest, PlacesTheTextByTheRule) {
  const CentreCase cases[] = {
      {"abc", 8, "   abc  "},    // (8 div 2) - (3 div 2) + 1 = 4
      {"abcd", 9, "  abcd   "},  // 4 - 2 + 1 = 3
      {"abcdef", 4, "abcd"},    {"abc", 3, "abc"}, {"", 3, "   "}, {"x", 1, "x"},
  };
  for (const CentreCase& c : cases) {
    EXPECT_EQ(CentreText(c.text, c.width), c.expected) << c.text << " in " << c.width;
  }
}

TEST(CentreTextTest, CountsColourCodesAsCharacters) {
  // 29 characters in 92 columns: start at 46 - 14 + 1 = 33, so 32 spaces before.
  const std::string line = CentreText("|09Top |1510 |09Popular Files", 92);
  EXPECT_EQ(line.size(), 92u);
  // find counts from 0, so column 33 is index 32. The colour codes are counted in the length
  // although they would not show.
  EXPECT_EQ(line.find('|'), 32u);
}

TEST(ZeroFillTest, TurnsLeadingSpacesOnly) {
  EXPECT_EQ(ZeroFill("   42"), "00042");
  EXPECT_EQ(ZeroFill("     "), "00000");
  EXPECT_EQ(ZeroFill("4 2"), "4 2");
  EXPECT_EQ(ZeroFill(""), "");
}

TEST(InsertThousandsTest, GroupsByThreeFromTheRight) {
  // In "  1234" the comma goes in because a digit stands before the last three. In "   999" a
  // blank stands there, so nothing is inserted.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"1234567", "1,234,567"},
      {"123456", "123,456"},
      {"1234", "1,234"},
      {"999", "999"},
      {"12", "12"},
      {"65535", "65,535"},
      {"", ""},
      {"  1234", "  1,234"},
      {"   999", "   999"},
  };
  for (const auto& [digits, expected] : cases) EXPECT_EQ(InsertThousands(digits), expected) << digits;
}

TEST(StripColourCodesTest, DropsCodesWithTheirArguments) {
  // Codes at the very end lack some or all of their argument bytes, and whatever is there goes
  // with them.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"|09Cool ^3BBS|", "Cool BBS"},
      {"", ""},
      {"|09|10^1", ""},
      {"plain", "plain"},
      {"end|0", "end"},
      {"a^", "a"},
      {"||||x", ""},  // the first '|' takes two bars with it, the last one takes 'x'
      {"^|x", "x"},   // '^' takes the bar, so it starts no code
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(StripColourCodes(text), expected) << text;
}

TEST(TrimRightTest, RemovesTrailingSpacesAndNuls) {
  EXPECT_EQ(TrimRight("    "), "");
  EXPECT_EQ(TrimRight("  ab \0 \0"), "  ab");
  // The explicit length brings the two NULs into the view; one made from the bare literal would
  // end before them.
  EXPECT_EQ(TrimRight(std::string_view("ab\0\0", 4)), "ab");
  EXPECT_EQ(TrimRight("a b"), "a b");
}

TEST(UpperAsciiTest, ChangesOnlyAsciiLetters) {
  EXPECT_EQ(UpperAscii("top10.cfg"), "TOP10.CFG");
  // '`' and '{' are the bytes just before 'a' and just after 'z', so a range one too wide would
  // change them.
  EXPECT_EQ(UpperAscii("\x81\x84z{`"), "\x81\x84Z{`");  // code page 437 letters stay
}

TEST(NumberTextTest, RightAlignsAndNeverCuts) {
  EXPECT_EQ(NumberText(7, 4), "   7");
  EXPECT_EQ(NumberText(12345, 4), "12345");
  EXPECT_EQ(NumberText(42, 5), "   42");
  EXPECT_EQ(NumberText(0, 0), "0");
  EXPECT_EQ(NumberText(-5, 3), " -5");
  // Written as a subtraction because 2147483648 does not fit an int. The result fills all 11
  // columns.
  EXPECT_EQ(NumberText(-2147483647 - 1, 11), "-2147483648");
}

TEST(ParseCountTest, AcceptsPlainCountsOnly) {
  // Leading zeros stay decimal. 65536 fails on the range alone, while the twenty nines overflow
  // the parser itself.
  const std::pair<std::string_view, std::optional<std::uint16_t>> cases[] = {
      {"10", 10},           {"0", 0},
      {"65535", 65535},     {"+7", 7},
      {"007", 7},           {"65536", std::nullopt},
      {"-1", std::nullopt}, {"$FF", std::nullopt},
      {"", std::nullopt},   {"+", std::nullopt},
      {"1x", std::nullopt}, {"99999999999999999999", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(ParseCount(text), expected) << text;
}

}  // namespace
}  // namespace zolt
