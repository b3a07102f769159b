#include "windows/wide_text.h"

#include <gtest/gtest.h>

namespace zolt {
namespace {

TEST(WideTextTest, CodePage437BothWays) {
  // ASCII stays (a backslash too, and control bytes are no glyphs in a name);
  // the high half is the code page's letters and lines.
  EXPECT_EQ(Cp437ToWide("C:\\RG\\DATA/"), L"C:\\RG\\DATA/");
  EXPECT_EQ(Cp437ToWide(std::string("\x01\x7F", 2)), std::wstring(L"\x01\x7F", 2));
  EXPECT_EQ(Cp437ToWide("\x80\x8E\xB3\xE1\xFF"), L"\u00C7\u00C4\u2502\u00DF\u00A0");
  EXPECT_EQ(WideToCp437(L"\u00C7\u00C4\u2502\u00DF\u00A0 A"), "\x80\x8E\xB3\xE1\xFF A");
  // A character the code page lacks, and a surrogate pair, are one '?' each.
  EXPECT_EQ(WideToCp437(L"a\u20ACb\U0001F600c"), "a?b?c");
}

TEST(WideTextTest, WholeUtf8PrefixHoldsBackACutCharacter) {
  const std::pair<std::string, std::size_t> cases[] = {
      {"", 0},
      {"abc", 3},
      {"a\xC3\xA9", 3},      // é whole
      {"a\xC3", 1},          // é cut after its lead byte
      {"a\xE2\x94\x82", 4},  // │ whole
      {"a\xE2\x94", 1},      // │ cut
      {"a\xE2", 1},
      {"\xF0\x9F\x98", 0},  // four bytes, one missing
      {"\xF0\x9F\x98\x80", 4},
      {"\x1b[5;1H", 6},
  };
  for (const auto& [bytes, whole] : cases) EXPECT_EQ(WholeUtf8Prefix(bytes), whole) << bytes.size();
}

}  // namespace
}  // namespace zolt
