/*
 * Runs byte strings through a fresh decoder and compares every key code it gives with the expected
 * string. Most cases sit in one table: each feeds its pieces in order, may let the wait run out,
 * then drains the keys. Two separate tests cover what the table cannot show: the state between
 * feeds, and a decoder without UTF-8.
 */
#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zolt {
namespace {

using namespace std::string_literals;

// A key without a character: 0, then its scan code.
std::string Ext(int code) { return {'\0', static_cast<char>(code)}; }
// Joins several keys, so Ext(72, 80) gives the bytes 0, 72, 0, 80. The recursion ends at the
// overload above, which wins over the template when one code is left.
template <typename... Codes>
std::string Ext(int code, Codes... more) {
  return Ext(code) + Ext(more...);
}

struct DecodeCase {
  const char* name;
  // Each string is its own Feed call, so the splits matter: a sequence cut between two strings
  // must be held and then completed.
  std::vector<std::string> feeds;  // bytes as they arrive, read by read
  bool expire;                     // nothing follows the last feed in time
  std::string keys;                // what ReadKey hands out, in order
  // GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
  // struct's raw bytes.
  friend void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }
};

class KeyDecoderTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(KeyDecoderTest, GivesThePcKeyCodes) {
  KeyDecoder decoder(/*utf8=*/true);
  for (const std::string& bytes : GetParam().feeds) decoder.Feed(bytes);
  if (GetParam().expire) decoder.Expire();
  std::string keys;
  while (decoder.HasKey()) keys.push_back(static_cast<char>(decoder.TakeKey()));
  // Compared as std::string, so the zero bytes before scan codes count too.
  EXPECT_EQ(keys, GetParam().keys);
  // Nothing may stay held, so a case whose last feed ends in mid-sequence must set `expire`.
  EXPECT_FALSE(decoder.Waiting());
}

// Names become test names, so they must be unique and hold no spaces. The euro sign's literal is
// cut before "e" because a hex escape would take that letter as another digit. The overlong bytes
// E0 83 87 would decode to U+00C7, which code page 437 has, so only the overlong check can drop
// them.
INSTANTIATE_TEST_SUITE_P(
    Sequences, KeyDecoderTest,
    ::testing::Values(
        DecodeCase{"Letters", {"aZ1 "}, false, "aZ1 "}, DecodeCase{"BothBackspaces", {"\x7f\x08"}, false, "\b\b"},
        DecodeCase{"CrAndLfAreEnter", {"\r\n"}, false, "\r\r"},
        DecodeCase{"ControlKeysPass", {"\x01\t\x03"}, false, "\x01\t\x03"},
        DecodeCase{"CursorKeys", {"\x1b[A\x1b[B\x1b[C\x1b[D\x1bOA\x1bOD"}, false, Ext(72, 80, 77, 75, 72, 75)},
        DecodeCase{"HomeAndEnd",
                   {"\x1b[H\x1b[F\x1b[1~\x1b[4~\x1b[7~\x1b[8~\x1bOH\x1bOF"},
                   false,
                   Ext(71, 79, 71, 79, 71, 79, 71, 79)},
        DecodeCase{"EditingBlock", {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~"}, false, Ext(82, 83, 73, 81)},
        DecodeCase{"F1ToF4", {"\x1bOP\x1bOQ\x1bOR\x1bOS"}, false, Ext(59, 60, 61, 62)},
        DecodeCase{"F1ToF12",
                   {"\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~"},
                   false,
                   Ext(59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 133, 134)},
        DecodeCase{"LinuxConsoleF1ToF5", {"\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E"}, false, Ext(59, 60, 61, 62, 63)},
        DecodeCase{"ModifiersAreIgnored", {"\x1b[1;5A\x1b[3;2~\x1b[1;2P"}, false, Ext(72, 83, 59)},
        DecodeCase{
            "UnknownSequencesAreSwallowedWhole", {"\x1b[99~x\x1b[?1;2cy\x1bOzq\x1b[[Zr\x1b[200~s"}, false, "xyqrs"},
        DecodeCase{"AltWithAKeyIsSwallowed",
                   {"\x1b"
                    "xa"},
                   false,
                   "a"},
        DecodeCase{"LoneEsc", {"\x1b"}, true, "\x1b"},
        DecodeCase{"EscThenASequence", {"\x1b\x1b[A"}, false, "\x1b"s + Ext(72)},
        DecodeCase{"TildeWithoutANumberIsHome", {"\x1b[~"}, false, Ext(71)},
        DecodeCase{"SequenceSplitAcrossReads", {"\x1b", "[", "2", "~", "k"}, false, Ext(82) + "k"},
        DecodeCase{"UnfinishedSequenceIsDropped", {"\x1b[1;"}, true, ""},
        DecodeCase{"BrokenSequenceKeepsTheByteThatBrokeIt", {"\x1b[1\rz"}, false, "\rz"},
        DecodeCase{"Utf8Letters", {"\xc3\xa9\xc3\xa4\xe2\x96\x91"}, false, "\x82\x84\xb0"},
        DecodeCase{"Utf8SplitAcrossReads", {"\xc3", "\xa9"}, false, "\x82"},
        DecodeCase{"Utf8MissingFromTheCodePageIsDropped",
                   {"\xe2\x82\xac"
                    "e\xf0\x9f\x98\x80"},
                   false,
                   "e"},
        DecodeCase{"StrayContinuationIsDropped", {"\xa9x"}, false, "x"},
        DecodeCase{"OverlongUtf8IsDropped",
                   {"\xe0\x83\x87"
                    "x"},
                   false,
                   "x"},
        DecodeCase{"CutShortUtf8KeepsTheNextByte", {"\xc3x"}, false, "x"},
        DecodeCase{"UnfinishedUtf8IsDropped", {"\xe2\x96"}, true, ""}),
    [](const auto& instance) { return std::string(instance.param.name); });

// The "a" must come out at once although the Esc behind it is held; the Down key then appears only
// with its final "B", as 0 and 80.
TEST(KeyDecoderHoldTest, HoldsAnEscUntilItsFollowUpOrExpiry) {
  KeyDecoder decoder(true);
  decoder.Feed("a\x1b");
  EXPECT_TRUE(decoder.Waiting());
  EXPECT_EQ(decoder.TakeKey(), 'a');
  EXPECT_FALSE(decoder.HasKey());
  decoder.Feed("[");
  EXPECT_TRUE(decoder.Waiting());
  decoder.Feed("B");
  EXPECT_FALSE(decoder.Waiting());
  EXPECT_EQ(decoder.TakeKey(), 0);
  EXPECT_EQ(decoder.TakeKey(), 80);
}

TEST(KeyDecoderHoldTest, WithoutUtf8HighBytesAreCodePageLetters) {
  KeyDecoder decoder(/*utf8=*/false);
  // As UTF-8, C3 A9 would become the single byte 82; here all three bytes come through unchanged.
  decoder.Feed("\x82\xc3\xa9");
  std::string keys;
  while (decoder.HasKey()) keys.push_back(static_cast<char>(decoder.TakeKey()));
  EXPECT_EQ(keys, "\x82\xc3\xa9");
  EXPECT_FALSE(decoder.Waiting());
}

}  // namespace
}  // namespace zolt
