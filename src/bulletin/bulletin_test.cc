#include "bulletin/bulletin.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "board_builder.h"
#include "core/run_end.h"
#include "faulty_file_system.h"
#include "files/file_system.h"
#include "memory_console.h"
#include "test_platform.h"

namespace zolt {
namespace {

using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;
using namespace std::string_view_literals;

const std::string kSeparator = "|03" + std::string(79, '\xCD');
const std::string kColumnTitles = "|11FileName     |11Times  |11Description";
const std::string kCreditLine = std::string(16, ' ') + "|09Popular Files list created with |15ZOLT |09version |152.0";

class BulletinTest : public ::testing::Test {
 protected:
  BulletinTest() {
    settings_.bulletinDir = dir_.path().string() + "/";
    settings_.bulletinFileName = "TopTen.asc"sv;
    settings_.bbsName = "Cool BBS"sv;
    console_.SetWindow(1, 5, 80, 25);
  }

  void Offer(std::uint16_t downloads, std::string_view fileName, std::string_view description) {
    zolt::Offer(table_, FileRecord{fileName, description, downloads});
  }
  void Write(FileSystem& files = SystemFileSystem()) { WriteBulletin(settings_, table_, console_, files); }
  std::filesystem::path BulletinPath() const { return dir_ / "TopTen.asc"; }
  std::string Bulletin() const { return ReadBytes(BulletinPath()); }

  ScratchDir dir_;
  RunSettings settings_;
  RankingTable table_ = CreateRankingTable(10);
  MemoryConsole console_;
};

TEST_F(BulletinTest, WritesHeaderRowsAndFooter) {
  Offer(7, "A.ARJ", "");
  Offer(65535, "ZIPPY.ZIP", "The fastest zipper on the board");
  Offer(7, "B.ARJ", " two  ");
  Write();
  EXPECT_EQ(Bulletin(), "%AO%CL" + std::string(32, ' ') + "|09Top |153 |09Popular Files\r\n" + std::string(29, ' ') +
                            "|10Downloaded from Cool BBS\r\n" + kSeparator + "\r\n" + kColumnTitles + "\r\n" +
                            kSeparator +
                            "\r\n"
                            "|14ZIPPY.ZIP |12[65535] |03The fastest zipper on the board\r\n"
                            "|14B.ARJ |12[   7] |03 two  \r\n"
                            "|14A.ARJ |12[   7] |03\r\n" +
                            kSeparator + "\r\n" + kCreditLine +
                            "\r\n"
                            "%PA");
}

TEST_F(BulletinTest, EmptyTableStillGivesTheFrame) {
  settings_.bbsName = ""sv;  // line 2 then ends in "from ", whose space is trimmed
  Write();
  EXPECT_EQ(Bulletin(), "%AO%CL" + std::string(32, ' ') + "|09Top |150 |09Popular Files\r\n" + std::string(33, ' ') +
                            "|10Downloaded from\r\n" + kSeparator + "\r\n" + kColumnTitles + "\r\n" + kSeparator +
                            "\r\n" + kSeparator + "\r\n" + kCreditLine +
                            "\r\n"
                            "%PA");
}

TEST_F(BulletinTest, LongBoardNameIsCutAtTheWidthOfItsLine) {
  settings_.bbsName = std::string(70, 'N');
  Write();
  const std::string bytes = Bulletin();
  const std::size_t start = bytes.find("\r\n") + 2;
  EXPECT_EQ(bytes.substr(start, bytes.find("\r\n", start) - start), "|10Downloaded from " + std::string(65, 'N'));
}

TEST_F(BulletinTest, AnnouncesThePathInCapitalsAndLeavesTheCursorBelowIt) {
  Write();
  const std::string path = settings_.bulletinDir.str() + "TOPTEN.ASC";
  std::string upper;
  for (char ch : path) upper.push_back(ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 32) : ch);
  EXPECT_EQ(console_.Row(5), "");
  EXPECT_EQ(console_.Row(6), "Writing output file: " + upper);
  EXPECT_EQ(console_.ColourAt(1, 6), Colour::kLightBlue);
  EXPECT_EQ(console_.ColourAt(22, 6), Colour::kLightCyan);
  EXPECT_EQ(console_.CursorColumn(), 1);
  EXPECT_EQ(console_.CursorRow(), 3);
  EXPECT_EQ(console_.screen().colour(), Colour::kLightGrey);
}

TEST_F(BulletinTest, AtTheBottomOfTheWindowTheCursorStillEndsBelowTheAnnouncement) {
  console_.MoveCursor(1, 21);
  Write();
  EXPECT_TRUE(console_.Row(22).starts_with("Writing output file: "));
  EXPECT_EQ(console_.Row(23), "");
  EXPECT_EQ(console_.CursorRow(), 19);  // absolute row 23
}

std::filesystem::perms ModeOf(const std::filesystem::path& path) {
  return std::filesystem::status(path).permissions() & std::filesystem::perms::mask;
}

TEST_F(BulletinTest, ReplacedBulletinKeepsItsPermissionBits) {
  if (testing::kOnWindows) GTEST_SKIP() << "Windows files have no POSIX permission bits";
  WriteBytes(BulletinPath(), "old");
  std::filesystem::permissions(BulletinPath(), static_cast<std::filesystem::perms>(0640));
  Write();
  EXPECT_EQ(ModeOf(BulletinPath()), static_cast<std::filesystem::perms>(0640));
  EXPECT_TRUE(Bulletin().ends_with("%PA"));
}

TEST_F(BulletinTest, FirstBulletinGetsTheModeOfANewFile) {
  if (testing::kOnWindows) GTEST_SKIP() << "Windows files have no POSIX permission bits";
  {
    const testing::ScopedUmask mask(022);
    Write();
  }
  EXPECT_EQ(ModeOf(BulletinPath()), static_cast<std::filesystem::perms>(0644));
}

std::vector<std::string> Names(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  return names;
}

TEST_F(BulletinTest, FullDiskLeavesThePreviousBulletinAlone) {
  WriteBytes(BulletinPath(), "the previous bulletin");
  Offer(3, "ONE.ZIP", std::string(60, 'd'));
  testing::FaultyFileSystem files;
  files.FailNth(testing::FaultyFileSystem::Call::kWrite, 1, testing::kDiskFull);
  try {
    Write(files);
    FAIL() << "the write went through";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.code, 101);
  }
  EXPECT_EQ(Bulletin(), "the previous bulletin");
  EXPECT_EQ(Names(dir_.path()), std::vector<std::string>{"TopTen.asc"});
}

TEST_F(BulletinTest, MissingBulletinDirectoryIsPathNotFound) {
  settings_.bulletinDir = (dir_ / "gone").string() + "/";
  try {
    Write();
    FAIL() << "the write went through";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.code, 3);
  }
  EXPECT_TRUE(Names(dir_.path()).empty());
}

}  // namespace
}  // namespace zolt
