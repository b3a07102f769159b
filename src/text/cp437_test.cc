#include "text/cp437.h"

#include <gtest/gtest.h>

namespace zolt {
namespace {

TEST(Cp437Test, ShowsGlyphsNotControls) {
  EXPECT_EQ(Cp437ToUtf8("A\xCD"), "A\u2550");
  EXPECT_EQ(Cp437ToUtf8("\x1b"), "\u2190");  // an escape byte shows as an arrow, never acts
  EXPECT_EQ(Cp437ToUtf8("\x01\x7f\xff"), "\u263A\u2302\u00A0");
}

TEST(Cp437Test, MapsBackWhereTheCodePageHasTheCharacter) {
  EXPECT_EQ(UnicodeToCp437(U'\u00E9'), std::optional<std::uint8_t>(0x82));
  EXPECT_EQ(UnicodeToCp437(U'x'), std::optional<std::uint8_t>('x'));
  EXPECT_EQ(UnicodeToCp437(U'\u20AC'), std::nullopt);  // no euro sign in code page 437
}

}  // namespace
}  // namespace zolt
