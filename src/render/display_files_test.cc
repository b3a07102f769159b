#include "render/display_files.h"

#include <gtest/gtest.h>

namespace zolt::render {
namespace {

TEST(DisplayFilesTest, NamesTheFilesShownInsteadOfTheBulletin) {
  const std::vector<std::string> listing = {
      "TOPTEN.asc", "topten.ANS",     "TopTen.avt", "TOPTEN.RIP", "TOPTEN.a3c",  "TOPTEN.A0S",
      "topten.a6t", "TOPTEN.r1p",     "TOPTEN.txt", "TOPTEN.axc", "TOPTEN1.ans", "TOPTE.ans",
      "OTHER.ans",  "TOPTEN.ans.bak", "TOPTEN_ans", "TOPTEN.an",
  };
  const std::vector<DisplayFile> files = FilesShownInstead(listing, "TOPTEN");
  const DisplayFile wanted[] = {
      {"topten.ANS", DisplayKind::kAnsi, false, std::nullopt},
      {"TopTen.avt", DisplayKind::kAvatar, true, std::nullopt},
      {"TOPTEN.RIP", DisplayKind::kRip, true, std::nullopt},
      {"TOPTEN.a3c", DisplayKind::kText, false, 3},
      {"TOPTEN.A0S", DisplayKind::kAnsi, false, 0},
      {"topten.a6t", DisplayKind::kAvatar, true, 6},
      {"TOPTEN.r1p", DisplayKind::kRip, true, 1},
  };
  ASSERT_EQ(files.size(), std::size(wanted));
  for (std::size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(files[i].name, wanted[i].name);
    EXPECT_EQ(files[i].kind, wanted[i].kind) << wanted[i].name;
    EXPECT_EQ(files[i].beforeRelease125Only, wanted[i].beforeRelease125Only) << wanted[i].name;
    EXPECT_EQ(files[i].day, wanted[i].day) << wanted[i].name;
  }
}

}  // namespace
}  // namespace zolt::render
