#include "render/display_files.h"

#include <gtest/gtest.h>

namespace zolt::render {
namespace {

// A file expected in brief: its name, its callers, its day (-1: none), the
// file a day variant stands in for, and how often it is picked.
struct Wanted {
  std::string name;
  DisplayKind kind;
  int day;
  std::string of;
  int oneIn;
};

TEST(DisplayFilesTest, NamesTheFilesTheBoardMayShowInsteadOfTheBulletin) {
  const struct {
    std::string name;
    std::vector<std::string> listing;
    std::vector<Wanted> files;
  } cases[] = {
      {"each kind, its day variants, any letter case; days run from 0 to 6 only",
       {"TOPTEN.asc", "topten.ANS", "TopTen.avt", "TOPTEN.RIP", "TOPTEN.a3c", "TOPTEN.A0S", "topten.a6t", "TOPTEN.r1p",
        "TOPTEN.a7c", "TOPTEN.a9s", "TOPTEN.txt", "TOPTEN.axc", "TOPTEN1.ans", "TOPTE.ans", "OTHER.ans",
        "TOPTEN.ans.bak", "TOPTEN_ans", "TOPTEN.an"},
       {{"topten.ANS", DisplayKind::kAnsi, -1, "", 1},
        {"TopTen.avt", DisplayKind::kAvatar, -1, "", 1},
        {"TOPTEN.RIP", DisplayKind::kRip, -1, "", 1},
        {"TOPTEN.a3c", DisplayKind::kText, 3, "", 1},
        {"TOPTEN.A0S", DisplayKind::kAnsi, 0, "topten.ANS", 1},
        {"topten.a6t", DisplayKind::kAvatar, 6, "TopTen.avt", 1},
        {"TOPTEN.r1p", DisplayKind::kRip, 1, "TOPTEN.RIP", 1}}},
      // Once .an1 is there, the board picks among the .ans and the .anN there
      // are; a picked .an5 has its own day variant, .a35.
      {"picked at random",
       {"T.asc", "T.ans", "T.an1", "T.an5", "T.a35", "T.a3s", "T.an2.bak", "T.ri1"},
       {{"T.ans", DisplayKind::kAnsi, -1, "", 3},
        {"T.an1", DisplayKind::kAnsi, -1, "", 3},
        {"T.an5", DisplayKind::kAnsi, -1, "", 3},
        {"T.a35", DisplayKind::kAnsi, 3, "T.an5", 1},
        {"T.a3s", DisplayKind::kAnsi, 3, "T.ans", 1}}},
      {"no .ans, no ANSI file at all", {"T.asc", "T.an1", "T.a3s", "T.av1", "T.a3t"}, {}},
      {"no .an1, no pick", {"T.ans", "T.an5", "T.a35"}, {{"T.ans", DisplayKind::kAnsi, -1, "", 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<DisplayFile> files = FilesShownInstead(c.listing, c.name == cases[0].name ? "TOPTEN" : "T");
    ASSERT_EQ(files.size(), c.files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
      const Wanted& wanted = c.files[i];
      EXPECT_EQ(files[i].name, wanted.name);
      EXPECT_EQ(files[i].kind, wanted.kind) << wanted.name;
      EXPECT_EQ(files[i].beforeRelease125Only, wanted.kind == DisplayKind::kAvatar || wanted.kind == DisplayKind::kRip)
          << wanted.name;
      EXPECT_EQ(files[i].day, wanted.day < 0 ? std::nullopt : std::optional<int>(wanted.day)) << wanted.name;
      EXPECT_EQ(files[i].dayVariantOf, wanted.of) << wanted.name;
      EXPECT_EQ(files[i].oneIn, wanted.oneIn) << wanted.name;
    }
  }
}

}  // namespace
}  // namespace zolt::render
