#include "history/bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zolt::history {
namespace {

// Both writers of a varint give the bytes of the format, and the reader
// takes them back, at each boundary of a byte more.
TEST(VarintTest, WrittenAndReadAtEveryLength) {
  struct Case {
    std::uint32_t value;
    std::vector<std::uint8_t> bytes;
  };
  const std::vector<Case> cases = {
      {0, {0x00}},
      {1, {0x01}},
      {127, {0x7F}},
      {128, {0x80, 0x01}},
      {300, {0xAC, 0x02}},
      {16383, {0xFF, 0x7F}},
      {16384, {0x80, 0x80, 0x01}},
      {65535, {0xFF, 0xFF, 0x03}},
      {2097151, {0xFF, 0xFF, 0x7F}},
      {2097152, {0x80, 0x80, 0x80, 0x01}},
      {268435455, {0xFF, 0xFF, 0xFF, 0x7F}},
      {268435456, {0x80, 0x80, 0x80, 0x80, 0x01}},
      {0xFFFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const std::string expected(c.bytes.begin(), c.bytes.end());
    std::string put;
    PutVarint(put, c.value);
    EXPECT_EQ(put, expected);
    char room[8 + 8] = {};
    const char* end = PutVarint32At(room, c.value);
    EXPECT_EQ(std::string(room, static_cast<std::size_t>(end - room)), expected);
    Reader in(AsBytes(expected));
    EXPECT_EQ(in.Varint(), c.value);
    EXPECT_FALSE(in.bad());
    EXPECT_EQ(in.left(), 0u);
  }
}

}  // namespace
}  // namespace zolt::history
