#include "ranking/scan.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "board_builder.h"
#include "console/break_signal.h"
#include "core/run_end.h"
#include "faulty_file_system.h"
#include "files/file_system.h"
#include "memory_console.h"
#include "screen_checks.h"

namespace zolt {

namespace {

using testing::BaseFields;
using testing::FileBaseListBytes;
using testing::FileFields;
using testing::FileListBytes;
using testing::WriteBytes;

// A board in a scratch directory that is the current one, with its data
// files in DATA/, and the console window of a run.
class ScanTest : public ::testing::Test {
 protected:
  ScanTest() {
    settings_.dataDir = std::string_view("DATA/");
    settings_.requestedCount = 10;
    console_.SetWindow(1, 5, 80, 25);
  }

  void Bases(const std::vector<BaseFields>& bases) { WriteBytes(dir_ / "DATA/FBASES.DAT", FileBaseListBytes(bases)); }
  void List(std::string_view path, const std::vector<FileFields>& files) {
    WriteBytes(dir_ / path, FileListBytes(files));
  }
  void Exclude(std::string_view listName) { settings_.exclusions.entries.emplace_back(listName); }
  RankingTable Scan() { return ScanFileBases(settings_, console_, SystemFileSystem()); }

  testing::ScratchDir dir_;
  testing::CurrentDir inBoard_{dir_.path()};
  RunSettings settings_;
  MemoryConsole console_;
};

BaseFields Base(std::string listName, std::string listDir = "", std::uint8_t flags = 0) {
  return BaseFields{"|09Some ^3Base", std::move(listName), std::move(listDir), flags};
}

std::vector<std::string> Listing(const RankingTable& table) {
  std::vector<std::string> rows;
  for (std::size_t i = 1; i <= table.count(); ++i) {
    rows.push_back(std::to_string(table.entry(i).downloads) + " " + table.entry(i).fileName.str());
  }
  return rows;
}

TEST_F(ScanTest, ShowsEveryBaseAndRanksTheDownloadedFiles) {
  Bases({Base("GENERAL"), Base("OWN", "LISTS/", 4), Base("PRIVATE"), Base("MISSING"), Base("EMPTY"),
         Base("ZEROZEROZERO", "LISTS/")});
  List("DATA/GENERAL.DIR", {{"ZIPPY.ZIP", "a", 12}, {"NOBODY.ZIP", "b", 0}, {"ARJ.EXE", "c", 40}});
  List("LISTS/OWN.DIR", {{"OWN.ZIP", "d", 12}});
  List("DATA/OWN.DIR", {{"DECOY.ZIP", "not this list", 999}});
  // A cut-short list: opening it would be a fatal read error.
  WriteBytes(dir_ / "DATA/PRIVATE.DIR", "short");
  WriteBytes(dir_ / "DATA/EMPTY.DIR", "");
  List("DATA/ZEROZEROZERO.DIR", {{"A.ZIP", "", 0}, {"B.ZIP", "", 0}});
  Exclude("PRIVATE");

  const RankingTable table = Scan();

  EXPECT_EQ(console_.transcript(),
            "\n"
            "Processing: GENERAL        Files: 3\n"
            "Processing: OWN            Files: 1\n"
            "Processing: PRIVATE        Files: Not Processed\n"
            "Processing: MISSING        Files: None\n"
            "Processing: EMPTY          Files: 0\n"
            "Processing: ZEROZEROZERO   Files: 2\n"
            "\n"
            "Total of 5 file bases.\n"
            "1 file bases were not included in your file list.\n");
  EXPECT_EQ(Listing(table), (std::vector<std::string>{"40 ARJ.EXE", "12 ZIPPY.ZIP", "12 OWN.ZIP"}));
  EXPECT_EQ(settings_.requestedCount, 3);

  // Row 6 is the first base's line: "Processing: " cyan, the name light green
  // from column 13, "Files: " cyan from 28, the count light red from 35.
  testing::ExpectColours(console_, {
                                       {1, 6, Colour::kCyan},
                                       {13, 6, Colour::kLightGreen},
                                       {27, 6, Colour::kLightGreen},
                                       {28, 6, Colour::kCyan},
                                       {35, 6, Colour::kLightRed},
                                       {35, 8, Colour::kWhite},  // Not Processed
                                       {35, 9, Colour::kWhite},  // None
                                       {35, 10, Colour::kLightRed},
                                       {1, 13, Colour::kLightBlue},
                                       {10, 13, Colour::kYellow},
                                       {11, 13, Colour::kLightBlue},
                                       {1, 14, Colour::kYellow},
                                       {2, 14, Colour::kLightBlue},
                                   });
  EXPECT_EQ(console_.screen().colour(), Colour::kLightGrey);
}

TEST_F(ScanTest, RequestedCountBecomesTheNumberRanked) {
  Bases({Base("FILES")});
  List("DATA/FILES.DIR", {{"A.ZIP", "", 5}, {"B.ZIP", "", 0}, {"C.ZIP", "", 9}});
  struct Case {
    std::uint16_t requested;
    std::uint16_t ranked;
  };
  for (const Case c : {Case{1, 1}, Case{2, 2}, Case{65535, 2}}) {
    settings_.requestedCount = c.requested;
    EXPECT_EQ(Scan().capacity(), c.requested);
    EXPECT_EQ(settings_.requestedCount, c.ranked) << "requested " << c.requested;
  }
}

TEST_F(ScanTest, NoDownloadsAtAllRanksNothing) {
  Bases({Base("FILES")});
  List("DATA/FILES.DIR", {{"A.ZIP", "", 0}});
  EXPECT_EQ(Scan().count(), 0);
  EXPECT_EQ(settings_.requestedCount, 0);
  EXPECT_TRUE(console_.transcript().ends_with("\nTotal of 1 file bases.\n"));  // nothing excluded: no second line
}

TEST_F(ScanTest, TotalsCarryThousandsSeparators) {
  std::vector<BaseFields> bases;
  for (int i = 0; i < 1012; ++i) bases.push_back(Base("B" + std::to_string(i)));
  Bases(bases);
  for (int i = 0; i < 12; ++i) Exclude("B" + std::to_string(i * 7));
  Scan();
  EXPECT_TRUE(console_.transcript().ends_with(
      "\n\nTotal of 1,000 file bases.\n12 file bases were not included in your file list.\n"));
  EXPECT_EQ(console_.Row(23), "Total of 1,000 file bases.");  // scrolled to the window's foot
  EXPECT_EQ(console_.Row(24), "12 file bases were not included in your file list.");
}

TEST_F(ScanTest, BaseCountsDoNotWrapOnVeryLargeBoards) {
  // 65,536 bases would read as 0 in sixteen bits.
  Bases(std::vector<BaseFields>(65536, Base("NOLIST")));
  Scan();
  EXPECT_TRUE(console_.transcript().ends_with("\n\nTotal of 65,536 file bases.\n"));
}

struct BrokenBoard {
  const char* name;
  std::string baseList;  // bytes of DATA/FBASES.DAT; empty: no such file
  std::string fileList;  // bytes of DATA/FILES.DIR
  int code;
};

class ScanFailure : public ScanTest, public ::testing::WithParamInterface<BrokenBoard> {};

TEST_P(ScanFailure, IsFatal) {
  const BrokenBoard& board = GetParam();
  if (!board.baseList.empty()) WriteBytes(dir_ / "DATA/FBASES.DAT", board.baseList);
  WriteBytes(dir_ / "DATA/FILES.DIR", board.fileList);
  try {
    Scan();
    FAIL() << "the scan went through";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.code, board.code);
  }
}

const std::string kOneBase = FileBaseListBytes({Base("FILES")});
const std::string kOneFile = FileListBytes({{"A.ZIP", "", 1}});

INSTANTIATE_TEST_SUITE_P(
    Boards, ScanFailure,
    ::testing::Values(BrokenBoard{"FileListCutShort", kOneBase, kOneFile + "x", 100},
                      BrokenBoard{"BaseListCutShort", kOneBase + kOneBase.substr(0, 236), kOneFile, 100},
                      BrokenBoard{"NoBaseList", "", kOneFile, 2}),
    [](const ::testing::TestParamInfo<BrokenBoard>& instance) { return std::string(instance.param.name); });

// Reads that take their time, as from a slow disk; a break comes during the
// third one.
class SlowFileSystem : public testing::FaultyFileSystem {
 public:
  int Read(FileHandle handle, std::span<std::uint8_t> into, std::size_t& got) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (++reads == 3) RequestBreak();
    return FaultyFileSystem::Read(handle, into, got);
  }
  int reads = 0;
};

// A break inside one long file list ends the scan within about 100 ms, not
// at the end of the list (40 reads of 64 KiB here, 800 ms at least).
TEST_F(ScanTest, ABreakInsideALongListIsActedOnSoon) {
  Bases({Base("HUGE")});
  List("DATA/HUGE.DIR", std::vector<FileFields>(40 * 449, FileFields{"F.ZIP", "", 1}));
  SlowFileSystem files;
  EXPECT_THROW(ScanFileBases(settings_, console_, files), BreakStop);
  ClearBreak();
  EXPECT_LT(files.reads, 12);
}

}  // namespace
}  // namespace zolt
