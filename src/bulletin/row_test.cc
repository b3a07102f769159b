#include "bulletin/row.h"

#include <gtest/gtest.h>

#include <string>

namespace zolt {
namespace {

std::string Repeat(std::string_view part, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += part;
  return text;
}

std::string RowOf(std::uint32_t downloads, std::string_view fileName, std::string_view description) {
  RankingTable table = CreateRankingTable(1);
  table.Offer(downloads, fileName, description);
  return std::string(BulletinRow(table.Ranked(1)).bytes());
}

// What the uploader wrote, and the row's text after "] |03" as written. A
// caller without ANSI gets the row with its colour codes taken out, and the
// board then reads "%PA" and "%D" in what is left: the space after the guard
// keeps the '%' from being read with what follows it.
TEST(BulletinRowTest, DescriptionsAreWrittenInert) {
  const struct {
    std::string name;
    std::string description;
    std::string written;
  } cases[] = {
      {"plain text stays", "The fastest zipper", "The fastest zipper"},
      {"a pause gets a space after its guard", "pause %PA", "pause %|03 PA"},
      {"in any case", "%pa %Pa", "%|03 pa %|03 Pa"},
      {"a colour code between the % and the code", "%|14PA", "%|03 |14PA"},
      {"a scheme colour between", "%^3D", "%|03 ^3D"},
      {"a colour code inside the code", "%P|03A", "%|03 P|03A"},
      {"a delay, and any other %D", "%DE %Dx %dF", "%|03 DE %|03 Dx %|03 dF"},
      {"other codes keep the guard alone", "%P4 %UN %BN %P", "%|03P4 %|03UN %|03BN %|03P"},
      {"a bar that starts no code is no colour code", "%|1PA", "%|03|1PA"},
      {"a '%' before a pause: only the second is spaced", "%%PA", "%|03%|03 PA"},
      {"a '%' at the end", "100%", "100%|03"},
      {"Ctrl-S and the byte after it",
       "ctrl-S\x13"
       "Ahidden",
       "ctrl-S Ahidden"},
      {"the other bytes the board or a terminal acts on",
       "a\x1d"
       "b\x1b[2Jc\x07\x09\x1a\x16\x19",
       "a b [2Jc     "},
      {"the uploader's colour codes stay", "|14yellow^3cyan", "|14yellow^3cyan"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RowOf(1, "A.ZIP", c.description), "|14A.ZIP |12[   1] |03" + c.written);
  }
}

TEST(BulletinRowTest, NamesAreWrittenInertInTheirYellow) {
  EXPECT_EQ(RowOf(7, "A%PA\x13%B.ZIP", "x"), "|14A%|14 PA %|14B.ZIP |12[   7] |03x");
}

// A row never passes 255 bytes before its line end: the description's end is
// left out, a whole '%' with its guard or a whole colour code at a time.
TEST(BulletinRowTest, RowsStopAt255Bytes) {
  const struct {
    std::string name;
    std::uint32_t downloads;
    std::string fileName;
    std::string description;
    std::string row;
  } cases[] = {
      // 3 + 12 * 4 + 5 + 4 + 5 = 65 bytes before the description, 190 left:
      // 47 of its 60 '%' with their guards (188 bytes).
      {"twelve % and sixty", 1, std::string(12, '%'), std::string(60, '%'),
       "|14" + Repeat("%|14", 12) + " |12[   1] |03" + Repeat("%|03", 47)},
      // 29 bytes before, 226 left: 56 '%' take 224, and the colour code after
      // them would not fit whole.
      {"a colour code is not cut", 1, "ABCDEFGH.ZIP", std::string(56, '%') + "|14x",
       "|14ABCDEFGH.ZIP |12[   1] |03" + Repeat("%|03", 56)},
      // 2 bytes left after 56: a '%' with its guard and space takes 5.
      {"a spaced '%' is not cut", 1, "ABCDEFGH.ZIP", std::string(56, '%') + "%PA",
       "|14ABCDEFGH.ZIP |12[   1] |03" + Repeat("%|03", 56)},
      // An eight-digit count: 33 bytes before, then 4 * 54 and "|14xxx": 255.
      {"a row that just fits is whole", 10000000, "ABCDEFGH.ZIP", std::string(54, '%') + "|14xxx",
       "|14ABCDEFGH.ZIP |12[10000000] |03" + Repeat("%|03", 54) + "|14xxx"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string row = RowOf(c.downloads, c.fileName, c.description);
    EXPECT_EQ(row, c.row);
    EXPECT_LE(row.size(), kMaxRowBytes);
  }
}

}  // namespace
}  // namespace zolt
