#include "bulletin/renditions.h"

#include <gtest/gtest.h>

#include "core/run_settings.h"
#include "ranking/ranking_table.h"

namespace zolt {
namespace {

using namespace std::string_view_literals;

// The page shows what the bulletin shows: an escape (0x1B) and a bell (0x07)
// as spaces, and a '%' in a description followed by the description's cyan
// and, before "PA", a space, so that "%PA" is text, not a pause; a name reads
// no codes, so its '%' gets no guard.
TEST(RenditionsTest, TheListShowsWhatTheBulletinShows) {
  RankingTable table = CreateRankingTable(5);
  Offer(table, FileRecord{"A\x1b%.ZIP", "x%PA\x07|14y", 9});
  Offer(table, FileRecord{"B.ZIP", "plain", 3});
  RunSettings settings;
  settings.bbsName = "Cool BBS"sv;
  const render::FileList list = ListOf(settings, table);
  EXPECT_EQ(list.boardName, "Cool BBS");
  ASSERT_EQ(list.files.size(), 2u);
  EXPECT_EQ(list.files[0].fileName, "A %.ZIP");
  EXPECT_EQ(list.files[0].downloads, 9u);
  EXPECT_EQ(list.files[0].description, "x%|03 PA |14y");
  EXPECT_EQ(list.files[1].fileName, "B.ZIP");
  EXPECT_EQ(list.files[1].description, "plain");
}

}  // namespace
}  // namespace zolt
