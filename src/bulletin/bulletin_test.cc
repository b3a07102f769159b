/*
 * Checks the bulletin byte for byte, what the console shows meanwhile, and what is left on disk
 * when a run fails or is broken off. The fixture holds settings, a ranking table and a memory
 * console; a test fills the table with Offer, calls Write, and reads the file back from a scratch
 * directory on the real disk. Faults and breaks come from file systems that wrap or override
 * single calls. Expected indents follow from the centring widths, in which colour codes count as
 * ordinary characters.
 */
#include "bulletin/bulletin.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "board_builder.h"
#include "console/break_signal.h"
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

// 82 bytes in the file, of which 79 show on the screen: the colour code takes the other three.
const std::string kSeparator = "|03" + std::string(79, '\xCD');
const std::string kColumnTitles = "|11FileName     |11Times  |11Description";
// The text is 60 bytes long with its colour codes, so centring in 92 columns puts 46 - 60 / 2 = 16
// spaces before it. A release text of another length can shift this indent.
const std::string kCreditLine = std::string(16, ' ') + "|09Popular Files list created with |15ZOLT |09version |152.0";

class BulletinTest : public ::testing::Test {
 protected:
  BulletinTest() {
    // The directory and the file name are joined as they are, so the separator has to be part of
    // the directory.
    settings_.bulletinDir = dir_.path().string() + "/";
    settings_.bulletinFileName = "TopTen.asc"sv;
    settings_.bbsName = "Cool BBS"sv;
    // The window starts at screen row 5. Row() and ColourAt() below take screen rows, while
    // MoveCursor() and CursorRow() count from the window's top, so window row 3 is screen row 7.
    console_.SetWindow(1, 5, 80, 25);
  }

  void Offer(std::int32_t downloads, std::string_view fileName, std::string_view description) {
    // Qualified because the fixture's own Offer hides the free function. The count passes through
    // a FileRecord and is therefore signed 32-bit; larger counts have to go to the table directly.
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

// Two files share the count 7, and the one offered later, B.ARJ, is expected first. Its
// description keeps its outer spaces, since only the centred lines are trimmed. The heading is 28
// bytes, so it starts after 46 - 14 = 32 spaces; the board line is 27 bytes in 84 columns and
// starts after 42 - 13 = 29.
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

// The count is right-aligned in four columns and widens past them; a row is
// cut at 92 bytes.
TEST_F(BulletinTest, RowsWidenForLongCountsAndAreWrittenWhole) {
  // The last two cases make rows of 93 and 95 bytes, and both are expected in full. Counts are
  // unsigned here so that 4294967295, above what a FileRecord can hold, can be tried as well.
  struct Case {
    std::uint32_t downloads;
    std::string fileName;
    std::string description;
    std::string row;
  };
  const std::string description60(60, 'd');
  const std::vector<Case> cases = {
      {1, "A", "x", "|14A |12[   1] |03x"},
      {1234, "A", "", "|14A |12[1234] |03"},
      {65535, "ABCDEFGH.ZIP", description60, "|14ABCDEFGH.ZIP |12[65535] |03" + description60},      // 90 bytes
      {1000000, "ABCDEFGH.ZIP", description60, "|14ABCDEFGH.ZIP |12[1000000] |03" + description60},  // 92
      {10000000, "ABCDEFGH.ZIP", description60, "|14ABCDEFGH.ZIP |12[10000000] |03" + description60},
      {4294967295u, "ABCDEFGH.ZIP", description60, "|14ABCDEFGH.ZIP |12[4294967295] |03" + description60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    // A fresh table of one entry for each case keeps the previous case's file out of the ranking.
    table_ = CreateRankingTable(1);
    table_.Offer(c.downloads, c.fileName, c.description);
    Write();
    const std::string bytes = Bulletin();
    // The frame lines use other colour codes, so the first "|14" in the file is where the row
    // begins.
    const std::size_t start = bytes.find("|14");
    ASSERT_NE(start, std::string::npos);
    EXPECT_EQ(bytes.substr(start, bytes.find("\r\n", start) - start), c.row);
  }
}

TEST_F(BulletinTest, WideCountsWidenTheirColumn) {
  // The largest count a signed 32-bit record field can hold.
  Offer(2147483647, "MOST.ZIP", "ten digits");
  Offer(123456, "SIX.ZIP", "six");
  Offer(65536, "FIVE.ZIP", "five");
  Write();
  const std::string bytes = Bulletin();
  EXPECT_NE(bytes.find("\r\n|14MOST.ZIP |12[2147483647] |03ten digits\r\n"
                       "|14SIX.ZIP |12[123456] |03six\r\n"
                       "|14FIVE.ZIP |12[65536] |03five\r\n"),
            std::string::npos)
      << bytes;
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

// A hot period in which no file gained a download: its title without a
// "Top 0", and one row that says so where the files would be. Centred in 92
// columns from column 46 - length / 2: 33 bytes from 30, 24 from 34.
TEST_F(BulletinTest, AQuietHotPeriodSaysNoFileWasDownloaded) {
  const struct {
    std::uint16_t days;
    std::string heading;
    std::string row;
  } cases[] = {
      {7, std::string(30, ' ') + "|09Files of the Last |157 |09Days", "|03No file was downloaded in the last 7 days."},
      {1, std::string(34, ' ') + "|09Files of the Last Day", "|03No file was downloaded in the last day."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.days);
    // The table stays empty through the loop, so the heading depends on the period alone; each
    // Write replaces the bulletin of the case before.
    settings_.hotDays = c.days;
    Write();
    EXPECT_EQ(Bulletin(), "%AO%CL" + c.heading + "\r\n" + std::string(29, ' ') + "|10Downloaded from Cool BBS\r\n" +
                              kSeparator + "\r\n" + kColumnTitles + "\r\n" + kSeparator + "\r\n" + c.row + "\r\n" +
                              kSeparator + "\r\n" + kCreditLine + "\r\n%PA");
  }
  // A period that gained one file is a top of one, as ever.
  Offer(3, "A.ZIP", "a");
  // hotDays is still 1 from the last case, hence the "Last Day" heading. At 36 bytes it starts
  // after 46 - 18 = 28 spaces.
  Write();
  EXPECT_EQ(Bulletin().substr(0, Bulletin().find("\r\n")),
            "%AO%CL" + std::string(28, ' ') + "|09Top |151 |09Files of the Last Day");  // 36 bytes
}

TEST_F(BulletinTest, LongBoardNameIsCutAtTheWidthOfItsLine) {
  // The prefix takes 19 bytes with its colour code, so 70 letters make 89, over the line's 84. The
  // cut leaves 84 - 19 = 65 letters and no indent.
  settings_.bbsName = std::string(70, 'N');
  Write();
  const std::string bytes = Bulletin();
  const std::size_t start = bytes.find("\r\n") + 2;
  EXPECT_EQ(bytes.substr(start, bytes.find("\r\n", start) - start), "|10Downloaded from " + std::string(65, 'N'));
}

TEST_F(BulletinTest, AnnouncesThePathInCapitalsAndLeavesTheCursorBelowIt) {
  Write();
  const std::string path = settings_.bulletinDir + "TOPTEN.ASC";
  std::string upper;
  // The whole path is shown in capitals, scratch directory included. Only a to z change, by the
  // ASCII distance of 32.
  for (char ch : path) upper.push_back(ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 32) : ch);
  EXPECT_EQ(console_.Row(5), "");
  EXPECT_EQ(console_.Row(6), "Writing output file: " + upper);
  EXPECT_EQ(console_.ColourAt(1, 6), Colour::kLightBlue);
  // "Writing output file: " is 21 characters long, so the path and its colour begin in column 22.
  EXPECT_EQ(console_.ColourAt(22, 6), Colour::kLightCyan);
  EXPECT_EQ(console_.CursorColumn(), 1);
  EXPECT_EQ(console_.CursorRow(), 3);
  EXPECT_EQ(console_.screen().colour(), Colour::kLightGrey);
}

TEST_F(BulletinTest, AtTheBottomOfTheWindowTheCursorStillEndsBelowTheAnnouncement) {
  // Window row 21 is screen row 25, the last one, so every line end scrolls. The announcement is
  // written on row 25 and the three line ends after it push it up to row 22; the cursor then goes
  // back two rows, from 25 to 23.
  console_.MoveCursor(1, 21);
  Write();
  EXPECT_TRUE(console_.Row(22).starts_with("Writing output file: "));
  EXPECT_EQ(console_.Row(23), "");
  EXPECT_EQ(console_.CursorRow(), 19);  // absolute row 23
}

// Drops everything but the permission bits, so the result can be compared with a plain octal mode.
std::filesystem::perms ModeOf(const std::filesystem::path& path) {
  return std::filesystem::status(path).permissions() & std::filesystem::perms::mask;
}

TEST_F(BulletinTest, ReplacedBulletinKeepsItsPermissionBits) {
  if (testing::kOnWindows) GTEST_SKIP() << "Windows files have no POSIX permission bits";
  WriteBytes(BulletinPath(), "old");
  // A mode that a new file would not get under the common umask 022, which gives 0644, so a match
  // there means that the old file's bits were carried over.
  std::filesystem::permissions(BulletinPath(), static_cast<std::filesystem::perms>(0640));
  Write();
  EXPECT_EQ(ModeOf(BulletinPath()), static_cast<std::filesystem::perms>(0640));
  EXPECT_TRUE(Bulletin().ends_with("%PA"));
}

TEST_F(BulletinTest, FirstBulletinGetsTheModeOfANewFile) {
  if (testing::kOnWindows) GTEST_SKIP() << "Windows files have no POSIX permission bits";
  {
    // The mask is set to a known value because the expected mode depends on it: 0666 without the
    // bits of 022 is 0644.
    const testing::ScopedUmask mask(022);
    Write();
  }
  EXPECT_EQ(ModeOf(BulletinPath()), static_cast<std::filesystem::perms>(0644));
}

// The order of a directory listing is unspecified, so compare the result as it stands only where
// at most one name is expected.
std::vector<std::string> Names(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  return names;
}

TEST_F(BulletinTest, FullDiskLeavesThePreviousBulletinAlone) {
  WriteBytes(BulletinPath(), "the previous bulletin");
  Offer(3, "ONE.ZIP", std::string(60, 'd'));
  testing::FaultyFileSystem files;
  // The very first write reports a full disk. The old bulletin must keep its bytes, and the
  // listing must show no second file left beside it.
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
  // The missing directory is not created, and no partly written file turns up in its parent.
  EXPECT_TRUE(Names(dir_.path()).empty());
}

// Ctrl-C while the bulletin is written (here: while it is synced) ends the
// run and leaves the old bulletin; one that comes once the new bulletin is
// in place (here: right after the rename) is shut out, and the run ends as
// a complete one.
TEST_F(BulletinTest, ABreakBeforeTheRenameKeepsTheOldBulletinAndOneAfterItIsShutOut) {
  // Passes calls on to the real files but requests a break at one chosen point: just before the
  // sync, when the old bulletin is still in place, or just after the rename, when the new one is.
  struct BreakDuring : testing::FaultyFileSystem {
    explicit BreakDuring(Call call) : at(call) {}
    int Sync(FileHandle handle) override {
      if (at == Call::kSync) RequestBreak();
      return FaultyFileSystem::Sync(handle);
    }
    int Rename(const std::string& from, const std::string& to) override {
      const int error = FaultyFileSystem::Rename(from, to);
      if (at == Call::kRename) RequestBreak();
      return error;
    }
    Call at;
  };
  Offer(7, "A.ARJ", "");
  WriteBytes(BulletinPath(), "old");
  BreakDuring whileSynced(BreakDuring::Call::kSync);
  EXPECT_THROW(WriteBulletin(settings_, table_, console_, whileSynced), BreakStop);
  // The request outlives the run that it stopped; left set, it could end the second run before its
  // rename.
  ClearBreak();  // as the end of that run does
  EXPECT_EQ(Bulletin(), "old");
  // One entry means that the old bulletin is alone: the unfinished new file was removed when the
  // exception passed.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1);

  BreakDuring afterRename(BreakDuring::Call::kRename);
  EXPECT_NO_THROW(WriteBulletin(settings_, table_, console_, afterRename));
  // The late break is not merely ignored by this run; it must not stay pending for whatever comes
  // next.
  EXPECT_FALSE(BreakRequested());
  EXPECT_TRUE(Bulletin().ends_with("%PA"));
}

}  // namespace
}  // namespace zolt
