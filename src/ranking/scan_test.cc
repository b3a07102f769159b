#include "ranking/scan.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "board_builder.h"
#include "console/break_signal.h"
#include "core/run_end.h"
#include "files/file_system.h"
#include "history/store.h"
#include "history_fixture.h"
#include "memory_console.h"
#include "memory_file_system.h"
#include "ranking/file_origins.h"
#include "screen_checks.h"
#include "test_platform.h"

namespace zolt {

namespace {

using testing::BaseFields;
using testing::FileBaseListBytes;
using testing::FileFields;
using testing::FileListBytes;

// A board in memory, with its data files in DATA/, and the console window of
// a run.
class ScanTest : public ::testing::Test {
 protected:
  ScanTest() {
    settings_.dataDir = std::string_view("DATA/");
    settings_.requestedCount = 10;
    console_.SetWindow(1, 5, 80, 25);
  }

  void Bases(const std::vector<BaseFields>& bases) { files_.AddFile("DATA/FBASES.DAT", FileBaseListBytes(bases)); }
  void List(std::string_view path, const std::vector<FileFields>& files) { files_.AddFile(path, FileListBytes(files)); }
  void Exclude(std::string_view listName) { settings_.exclusions.Add(listName); }
  RankingTable Scan() { return ScanFileBases(settings_, console_, files_); }

  testing::MemoryFileSystem files_;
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

// Matching stays byte for byte; after the totals the screen names each line
// that left out several bases, and each that left out none, with the list
// name it may have meant.
TEST_F(ScanTest, ExclusionLinesThatLeaveOutSeveralBasesOrNoneAreNamed) {
  Bases({{"Third", "OTHER", "ALT/", 4},
         {"|10Fourth", "OTHER", "", 0},
         {"Private", "PRIVATE", "", 0},
         {"Games", "GAMES", "", 0},
         {"Own", "Mixed.Dir", "", 0}});
  for (const char* line : {"OTHER", "private", " PRIVATE", "PRIVATE.DIR", "GAMES", "", "NOWHERE", "OTHER", "MIXED"}) {
    Exclude(line);
  }
  settings_.exclusionFileName = "TOP10.OFF";
  Scan();
  EXPECT_EQ(console_.transcript(),
            "\n"
            "Processing: OTHER          Files: Not Processed\n"
            "Processing: OTHER          Files: Not Processed\n"
            "Processing: PRIVATE        Files: None\n"
            "Processing: GAMES          Files: Not Processed\n"
            "Processing: Mixed.Dir      Files: None\n"
            "\n"
            "Total of 2 file bases.\n"
            "3 file bases were not included in your file list.\n"
            "Line 1 of TOP10.OFF, \"OTHER\", leaves out 2 bases: Third, Fourth.\n"
            "Line 2 of TOP10.OFF, \"private\", matches no base; did you mean PRIVATE?\n"
            "Line 3 of TOP10.OFF, \" PRIVATE\", matches no base; did you mean PRIVATE?\n"
            "Line 4 of TOP10.OFF, \"PRIVATE.DIR\", matches no base; did you mean PRIVATE?\n"
            "Line 7 of TOP10.OFF, \"NOWHERE\", matches no base.\n"
            "Line 8 of TOP10.OFF, \"OTHER\", leaves out 2 bases: Third, Fourth.\n"
            "Line 9 of TOP10.OFF, \"MIXED\", matches no base; did you mean Mixed.Dir?\n");
}

TEST_F(ScanTest, ShowsEveryBaseAndRanksTheDownloadedFiles) {
  Bases({Base("GENERAL"), Base("OWN", "LISTS/", 4), Base("PRIVATE"), Base("MISSING"), Base("EMPTY"),
         Base("ZEROZEROZERO", "LISTS/")});
  List("DATA/GENERAL.DIR", {{"ZIPPY.ZIP", "a", 12}, {"NOBODY.ZIP", "b", 0}, {"ARJ.EXE", "c", 40}});
  List("LISTS/OWN.DIR", {{"OWN.ZIP", "d", 12}});
  List("DATA/OWN.DIR", {{"DECOY.ZIP", "not this list", 999}});
  // A cut-short list: opening it would be a fatal read error.
  files_.AddFile("DATA/PRIVATE.DIR", "short");
  files_.AddFile("DATA/EMPTY.DIR", "");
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

// A scan decodes only the records it may rank, and then as their layout
// says: a 1.x description is cut at 50 bytes even where its length byte
// claims more.
TEST_F(ScanTest, DescriptionsAreCutToTheCapacityOfTheirLayout) {
  settings_.layout = HostLayout::k1x;
  auto record = [](std::string_view name, std::string_view description, std::uint32_t downloads) {
    std::string bytes(124, '\0');
    testing::PutText(bytes, 0, name);
    testing::PutText(bytes, 13, description);
    for (std::size_t i = 0; i < 4; ++i) bytes[66 + i] = static_cast<char>(downloads >> (8 * i));
    return bytes;
  };
  files_.AddFile("DATA/FBASES.DAT", FileBaseListBytes({Base("NEW")}, HostLayout::k1x));
  files_.AddFile("DATA/NEW.DIR", record("BIG.ZIP", std::string(55, 'd'), 70000) + record("NONE.ZIP", "", 0) +
                                     record("FIVE.ZIP", "five", 5));
  const RankingTable table = Scan();
  EXPECT_EQ(Listing(table), (std::vector<std::string>{"70000 BIG.ZIP", "5 FIVE.ZIP"}));
  EXPECT_EQ(table.entry(1).description.view(), std::string(50, 'd'));
  EXPECT_EQ(table.entry(2).description.view(), "five");
}

// The same board written in each layout scans alike.
class ScanLayouts : public ScanTest, public ::testing::WithParamInterface<HostLayout> {};

TEST_P(ScanLayouts, SameContentSameScan) {
  const HostLayout layout = GetParam();
  settings_.layout = layout;
  files_.AddFile("DATA/FBASES.DAT",
                 FileBaseListBytes({Base("GENERAL"), Base("OWN", "LISTS/", 4), Base("PRIVATE")}, layout));
  files_.AddFile("DATA/GENERAL.DIR",
                 FileListBytes({{"ZIPPY.ZIP", "a", 12}, {"NOBODY.ZIP", "b", 0}, {"ARJ.EXE", "c", 65535}}, layout));
  files_.AddFile("LISTS/OWN.DIR", FileListBytes({{"OWN.ZIP", "d", 12}}, layout));
  Exclude("PRIVATE");

  const RankingTable table = Scan();

  EXPECT_EQ(console_.transcript(),
            "\n"
            "Processing: GENERAL        Files: 3\n"
            "Processing: OWN            Files: 1\n"
            "Processing: PRIVATE        Files: Not Processed\n"
            "\n"
            "Total of 2 file bases.\n"
            "1 file bases were not included in your file list.\n");
  EXPECT_EQ(Listing(table), (std::vector<std::string>{"65535 ARJ.EXE", "12 ZIPPY.ZIP", "12 OWN.ZIP"}));
  EXPECT_EQ(table.entry(1).description.view(), "c");
}

TEST_P(ScanLayouts, APartRecordAtTheEndIsCutShort) {
  const HostLayout layout = GetParam();
  settings_.layout = layout;
  files_.AddFile("DATA/FBASES.DAT", FileBaseListBytes({Base("FILES")}, layout));
  const std::string record = testing::FileRecordBytes({"A.ZIP", "", 1}, layout);
  files_.AddFile("DATA/FILES.DIR", record + record.substr(1));
  try {
    Scan();
    FAIL() << "the part-record was read";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.code, 100);
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, ScanLayouts, ::testing::Values(HostLayout::k1990s, HostLayout::kY2k, HostLayout::k1x),
                         [](const ::testing::TestParamInfo<HostLayout>& instance) {
                           switch (instance.param) {
                             case HostLayout::k1990s: return std::string("Releases1990s");
                             case HostLayout::kY2k: return std::string("Y2kFixed");
                             case HostLayout::k1x: return std::string("Releases1x");
                           }
                           return std::string();
                         });

TEST_F(ScanTest, ThirtyTwoBitCountsRankPastFiveDigitsAndNeverBelowOne) {
  settings_.layout = HostLayout::k1x;
  files_.AddFile("DATA/FBASES.DAT", FileBaseListBytes({Base("FILES")}, HostLayout::k1x));
  files_.AddFile("DATA/FILES.DIR", FileListBytes({{"NEGATIVE.ZIP", "", -5},
                                                  {"BIG.ZIP", "", 70000},
                                                  {"ZERO.ZIP", "", 0},
                                                  {"SMALL.ZIP", "", 1},
                                                  {"LOWEST.ZIP", "", -2147483647 - 1},
                                                  {"HUGE.ZIP", "", 2147483647},
                                                  {"FULL16.ZIP", "", 65535}},
                                                 HostLayout::k1x));
  const RankingTable table = Scan();
  EXPECT_EQ(Listing(table),
            (std::vector<std::string>{"2147483647 HUGE.ZIP", "70000 BIG.ZIP", "65535 FULL16.ZIP", "1 SMALL.ZIP"}));
  EXPECT_NE(console_.transcript().find("Files: 7\n"), std::string::npos);
}

// 10,804 bytes are 74 records of 146 bytes and 73 of 148: read in the wrong
// layout such a list would rank garbage without a word.
TEST_F(ScanTest, AY2kListIsReadInItsOwnRecordSize) {
  settings_.layout = HostLayout::kY2k;
  files_.AddFile("DATA/FBASES.DAT", FileBaseListBytes({Base("FILES")}, HostLayout::kY2k));
  std::vector<FileFields> files;
  for (int i = 0; i < 73; ++i) files.push_back({"F" + std::to_string(i) + ".ZIP", "", i == 40 ? 500 : 0});
  const std::string bytes = FileListBytes(files, HostLayout::kY2k);
  ASSERT_EQ(bytes.size(), 10804u);
  files_.AddFile("DATA/FILES.DIR", bytes);
  const RankingTable table = Scan();
  EXPECT_EQ(Listing(table), std::vector<std::string>{"500 F40.ZIP"});
  EXPECT_NE(console_.transcript().find("Files: 73\n"), std::string::npos);
}

// A board on the disk, for what only a real file system shows (links), in
// a scratch directory that is the current one.
class ScanOnDiskTest : public ::testing::Test {
 protected:
  ScanOnDiskTest() {
    settings_.dataDir = std::string_view("DATA/");
    settings_.requestedCount = 10;
    console_.SetWindow(1, 5, 80, 25);
  }

  void Bases(const std::vector<BaseFields>& bases) {
    testing::WriteBytes(dir_ / "DATA/FBASES.DAT", FileBaseListBytes(bases));
  }
  void List(std::string_view path, const std::vector<FileFields>& files) {
    testing::WriteBytes(dir_ / path, FileListBytes(files));
  }
  RankingTable Scan() { return ScanFileBases(settings_, console_, SystemFileSystem()); }

  testing::ScratchDir dir_;
  testing::CurrentDir inBoard_{dir_.path()};
  RunSettings settings_;
  MemoryConsole console_;
};

// The lists read on a thread of their own, a few blocks ahead, with what
// the history wants of them gathered there, give what reading them in turn
// gives: the same screen, table and keys, and the same history, night after
// night (the second night finding every list as it was, so adding its
// commit alone).
TEST_F(ScanOnDiskTest, ReadingAheadOnAThreadChangesNothing) {
  std::vector<FileFields> many;
  for (int i = 0; i < 1000; ++i) many.push_back({"F" + std::to_string(i % 700) + ".ZIP", "d", 1 + i * 7 % 13});
  Bases({Base("GEN"), {"Mirror", "GEN", "", 0}, Base("EMPTY"), Base("GEN", "ALT/", 4), Base("OTHER")});
  List("DATA/GEN.DIR", many);
  List("DATA/EMPTY.DIR", {});
  List("ALT/GEN.DIR", {{"F1.ZIP", "", 40}, {"Z.ZIP", "", 2}});
  List("DATA/OTHER.DIR", {{"F1.ZIP", "", 12}, {"W.ZIP", "", 0}});
  struct Night {
    std::string screen;
    std::vector<std::string> listing;
    std::vector<FileKey> keys;
    std::string history;
  };
  auto nights = [&](FileSystem& files) {
    testing::MemoryFileSystem historyFiles;
    std::vector<Night> result;
    for (Day day : {100, 101}) {
      MemoryConsole console;
      console.SetWindow(1, 5, 80, 25);
      std::vector<HistoryNote> notes;
      const std::unique_ptr<History> history = History::Open(historyFiles, HistoryPathsFor("ZOLT.HST"), {}, notes);
      EXPECT_TRUE(history->BeginNight(day, notes));
      FileOrigins origins;
      settings_.requestedCount = 50;
      const RankingTable table = ScanFileBases(settings_, console, files, nullptr, history.get(), &origins);
      history->Commit(notes);
      EXPECT_TRUE(notes.empty());
      result.push_back(
          {console.transcript(), Listing(table), RankedKeys(table, origins), historyFiles.Bytes("ZOLT.HST")});
    }
    return result;
  };
  ForwardingFileSystem oneThread(SystemFileSystem());  // says it cannot be read from another thread
  const std::vector<Night> inTurn = nights(oneThread);
  const std::vector<Night> ahead = nights(SystemFileSystem());
  ASSERT_EQ(ahead.size(), inTurn.size());
  for (std::size_t i = 0; i < ahead.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ahead[i].screen, inTurn[i].screen);
    EXPECT_EQ(ahead[i].listing, inTurn[i].listing);
    EXPECT_EQ(ahead[i].keys, inTurn[i].keys);
    EXPECT_TRUE(ahead[i].history == inTurn[i].history);
  }
  EXPECT_NE(inTurn[0].screen.find("Files: Same list as"), std::string::npos);
  // The second night appended one record to the first's file: its commit.
  const std::string& first = ahead[0].history;
  const std::string& second = ahead[1].history;
  ASSERT_GT(second.size(), first.size());
  EXPECT_EQ(second.substr(0, first.size()), first);
  const std::optional<history::RecordHead> head =
      history::ParseRecordHeader(history::AsBytes(second).subspan(first.size()));
  ASSERT_TRUE(head);
  EXPECT_EQ(head->kind, history::Kind::kCommit);
  EXPECT_EQ(first.size() + history::kRecordHeaderSize + head->size, second.size());
}

// Two bases that reach one file list, whichever way, rank its files once;
// the second one's line names the base that read it.
TEST_F(ScanOnDiskTest, AListThatTwoBasesReachIsReadOnce) {
  namespace fs = std::filesystem;
  const std::string longName(40, 'L');
  struct Case {
    const char* how;
    std::string firstName;
    BaseFields second;
    void (*link)(const fs::path& board);  // makes the second way to the list, if any
    std::string secondLine;
    bool posixOnly = false;  // Windows makes symbolic links for administrators only
  };
  const Case cases[] = {
      {"the same path",
       "|09Up^3loads",
       {"Mirror", "UPLOADS", "", 0},
       nullptr,
       "Processing: UPLOADS        Files: Same list as Uploads"},
      {"another spelling of its directory",
       "|09Up^3loads",
       {"Mirror", "UPLOADS", "./DATA/", 4},
       nullptr,
       "Processing: UPLOADS        Files: Same list as Uploads"},
      {"a hard link",
       "|09Up^3loads",
       {"Mirror", "MIRROR", "", 0},
       [](const fs::path& board) { fs::create_hard_link(board / "DATA/UPLOADS.DIR", board / "DATA/MIRROR.DIR"); },
       "Processing: MIRROR         Files: Same list as Uploads"},
      {"a link to its directory",
       "|09Up^3loads",
       {"Mirror", "UPLOADS", "LINKED/", 4},
       [](const fs::path& board) { fs::create_directory_symlink(board / "DATA", board / "LINKED"); },
       "Processing: UPLOADS        Files: Same list as Uploads",
       true},
      {"the same path, a long name cut to the row",
       longName,
       {"Mirror", "UPLOADS", "", 0},
       nullptr,
       "Processing: UPLOADS        Files: Same list as " + std::string(32, 'L')},
      {"the same path, a name of colour codes only",
       "|09^3",
       {"Mirror", "UPLOADS", "", 0},
       nullptr,
       "Processing: UPLOADS        Files: Same list as UPLOADS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    if (c.posixOnly && testing::kOnWindows) continue;
    fs::remove_all(dir_ / "DATA");
    fs::remove_all(dir_ / "LINKED");
    console_.SetWindow(1, 5, 80, 25);
    console_.ClearWindow();
    const std::size_t before = console_.transcript().size();
    Bases({{c.firstName, "UPLOADS", "", 0}, c.second, Base("OTHER")});
    List("DATA/UPLOADS.DIR", {{"S.ZIP", "", 7}, {"T.ZIP", "", 3}});
    List("DATA/OTHER.DIR", {{"U.ZIP", "", 5}});
    if (c.link != nullptr) c.link(dir_.path());

    const RankingTable table = Scan();

    EXPECT_EQ(console_.transcript().substr(before),
              "\n"
              "Processing: UPLOADS        Files: 2\n" +
                  c.secondLine +
                  "\n"
                  "Processing: OTHER          Files: 1\n"
                  "\n"
                  "Total of 3 file bases.\n");
    EXPECT_EQ(Listing(table), (std::vector<std::string>{"7 S.ZIP", "5 U.ZIP", "3 T.ZIP"}));
    testing::ExpectColours(console_, {{34, 7, Colour::kCyan}, {35, 7, Colour::kWhite}, {35, 8, Colour::kLightRed}});
  }
}

// With several tables, a list that an earlier base read goes to the tables
// that it did not feed then, and to each table once.
TEST_F(ScanOnDiskTest, AListThatTwoBasesReachFeedsEachTableOnce) {
  Bases({{"Uploads", "UPLOADS", "", 0}, {"Mirror", "MIRROR", "", 0}});
  List("DATA/UPLOADS.DIR", {{"S.ZIP", "", 7}, {"T.ZIP", "", 3}});
  std::filesystem::create_hard_link(dir_ / "DATA/UPLOADS.DIR", dir_ / "DATA/MIRROR.DIR");
  ExclusionList noMirror;
  noMirror.Add("MIRROR");
  ExclusionList noUploads;
  noUploads.Add("UPLOADS");
  const ExclusionList none;
  const LeftOutFiles noFiles;
  RankingTable first(10);
  RankingTable second(10);
  RankingTable both(10);
  const std::vector<ScanTarget> targets = {{&noMirror, &noFiles, &first, nullptr, {}, "A.OFF", "A.SKP"},
                                           {&noUploads, &noFiles, &second, nullptr, {}, "B.OFF", "B.SKP"},
                                           {&none, &noFiles, &both, nullptr, {}, "C.OFF", "C.SKP"}};
  ScanFileBasesFor(settings_, targets, console_, SystemFileSystem());
  EXPECT_EQ(console_.transcript(),
            "\n"
            "Processing: UPLOADS        Files: 2\n"
            "Processing: MIRROR         Files: 2\n"
            "\n"
            "Total of 2 file bases.\n");
  for (const RankingTable* table : {&first, &second, &both}) {
    EXPECT_EQ(Listing(*table), (std::vector<std::string>{"7 S.ZIP", "3 T.ZIP"}));
  }

  // Once every table the second base feeds has had the list, it is not read again.
  const std::size_t before = console_.transcript().size();
  RankingTable one(10);
  RankingTable other(10);
  const std::vector<ScanTarget> bothAll = {{&none, &noFiles, &one, nullptr, {}, "C.OFF", "C.SKP"},
                                           {&none, &noFiles, &other, nullptr, {}, "D.OFF", "D.SKP"}};
  ScanFileBasesFor(settings_, bothAll, console_, SystemFileSystem());
  EXPECT_NE(console_.transcript().find("Processing: MIRROR         Files: Same list as Uploads\n", before),
            std::string::npos);
  for (const RankingTable* table : {&one, &other}) {
    EXPECT_EQ(Listing(*table), (std::vector<std::string>{"7 S.ZIP", "3 T.ZIP"}));
  }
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
  if (!board.baseList.empty()) files_.AddFile("DATA/FBASES.DAT", board.baseList);
  files_.AddFile("DATA/FILES.DIR", board.fileList);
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
class SlowFileSystem : public ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;
  int Read(FileHandle handle, std::span<std::uint8_t> into, std::size_t& got) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (++reads == 3) RequestBreak();
    return ForwardingFileSystem::Read(handle, into, got);
  }
  int reads = 0;
};

// A break inside one long file list ends the scan within about 100 ms, not
// at the end of the list (40 reads of 64 KiB here, 800 ms at least).
TEST_F(ScanTest, ABreakInsideALongListIsActedOnSoon) {
  Bases({Base("HUGE")});
  List("DATA/HUGE.DIR", std::vector<FileFields>(40 * 449, FileFields{"F.ZIP", "", 1}));
  SlowFileSystem files(files_);
  EXPECT_THROW(ScanFileBases(settings_, console_, files), BreakStop);
  EXPECT_LT(files.reads, 12);
  EXPECT_EQ(files_.openHandles(), 0u);  // the lists opened ahead too
}

}  // namespace
}  // namespace zolt

namespace zolt {
namespace {

// One scan for several tables: each sees its own bases and files, a base
// that all exclude is not opened, and the screen is that of one scan.
TEST_F(ScanTest, OneScanFeedsEveryTableItsOwnShare) {
  Bases({Base("GENERAL"), Base("GAMES"), Base("PRIVATE")});
  List("DATA/GENERAL.DIR", {{"FILE_ID.DIZ", "", 90}, {"PKZ204G.EXE", "", 50}, {"ARJ.EXE", "", 7}});
  List("DATA/GAMES.DIR", {{"DOOM.ZIP", "", 70}, {"CRACK.NFO", "", 80}, {"FILE_ID.DIZ", "", 3}});
  files_.AddFile("DATA/PRIVATE.DIR", "short");  // opening it would be a fatal read error

  ExclusionList noGames;
  noGames.Add("GAMES");
  noGames.Add("PRIVATE");
  ExclusionList noPrivate;
  noPrivate.Add("PRIVATE");
  const LeftOutFiles none;
  const LeftOutFiles dizAndGameNfo{{"", "FILE_ID.DIZ"}, {"GAMES", "*.NFO"}};
  RankingTable everything(10);
  RankingTable topTwo(2);
  RankingTable onlyGeneral(10);
  const std::vector<ScanTarget> targets = {{&noPrivate, &none, &everything, nullptr, {}, "A.OFF", "A.SKP"},
                                           {&noPrivate, &dizAndGameNfo, &topTwo, nullptr, {}, "B.OFF", "B.SKP"},
                                           {&noGames, &none, &onlyGeneral, nullptr, {}, "C.OFF", "C.SKP"}};

  ScanFileBasesFor(settings_, targets, console_, files_);

  EXPECT_EQ(Listing(everything), (std::vector<std::string>{"90 FILE_ID.DIZ", "80 CRACK.NFO", "70 DOOM.ZIP",
                                                           "50 PKZ204G.EXE", "7 ARJ.EXE", "3 FILE_ID.DIZ"}));
  EXPECT_EQ(Listing(topTwo), (std::vector<std::string>{"70 DOOM.ZIP", "50 PKZ204G.EXE"}));
  EXPECT_EQ(Listing(onlyGeneral), (std::vector<std::string>{"90 FILE_ID.DIZ", "50 PKZ204G.EXE", "7 ARJ.EXE"}));
  EXPECT_EQ(console_.transcript(),
            "\n"
            "Processing: GENERAL        Files: 3\n"
            "Processing: GAMES          Files: 3\n"
            "Processing: PRIVATE        Files: Not Processed\n"
            "\n"
            "Total of 2 file bases.\n"
            "1 file bases were not included in your file list.\n");
}

// Each ranked file finds its key where the scan noted its origin, whichever
// way it reached its table: a single table, several, or a hot one. Of the
// two bases with the list name GEN, the second's X.ZIP is the list's third
// X.ZIP (ordinal 2), after the first's two (0 and 1), for the history's
// series and a hot table's baseline alike.
TEST_F(ScanTest, RankedFilesFindTheirKeysWhereTheScanNotedThem) {
  Bases({Base("GEN"), Base("GEN", "ALT/", 4), Base("OTHER")});
  List("DATA/GEN.DIR", {{"X.ZIP", "", 5}, {"Y.ZIP", "", 9}, {"X.ZIP", "", 7}});
  List("ALT/GEN.DIR", {{"X.ZIP", "", 3}, {"Z.ZIP", "", 1}});
  List("DATA/OTHER.DIR", {{"X.ZIP", "", 8}, {"W.ZIP", "", 0}});
  const std::vector<FileKey> expected = {{"GEN", "Y.ZIP", 0}, {"OTHER", "X.ZIP", 0}, {"GEN", "X.ZIP", 1},
                                         {"GEN", "X.ZIP", 0}, {"GEN", "X.ZIP", 2},   {"GEN", "Z.ZIP", 0}};
  {
    SCOPED_TRACE("one table");
    FileOrigins origins;
    const RankingTable table = ScanFileBases(settings_, console_, files_, nullptr, nullptr, &origins);
    EXPECT_EQ(RankedKeys(table, origins), expected);
  }
  auto seen = [](std::string_view name, std::uint32_t ordinal, std::uint32_t downloads) {
    return testing::Seen(name, downloads, ordinal);
  };
  // A night that held both lists, GEN with every X.ZIP and Y.ZIP once downloaded.
  auto firstNight = [&](testing::MemoryFileSystem& historyFiles, std::vector<SeenFile> gen,
                        std::vector<SeenFile> other) {
    std::vector<HistoryNote> notes;
    const std::unique_ptr<History> history = History::Open(historyFiles, HistoryPathsFor("ZOLT.HST"), {}, notes);
    ASSERT_TRUE(history->BeginNight(100, notes));
    const std::vector<std::string> lists = {"GEN", "OTHER"};
    history->ExpectBases(lists);
    history->AddBase("GEN", std::move(gen), nullptr, 1, 0);
    history->AddBase("OTHER", std::move(other), nullptr, 1, 0);
    history->Finish();
    history->Commit(notes);
    ASSERT_TRUE(notes.empty());
  };
  {
    SCOPED_TRACE("recorded into a history");
    testing::MemoryFileSystem historyFiles;
    firstNight(historyFiles, {seen("X.ZIP", 0, 1), seen("X.ZIP", 1, 1), seen("X.ZIP", 2, 1), seen("Y.ZIP", 0, 1)},
               {seen("X.ZIP", 0, 1)});
    std::vector<HistoryNote> notes;
    const std::unique_ptr<History> history = History::Open(historyFiles, HistoryPathsFor("ZOLT.HST"), {}, notes);
    ASSERT_TRUE(history->BeginNight(101, notes));
    FileOrigins origins;
    const RankingTable table = ScanFileBases(settings_, console_, files_, nullptr, history.get(), &origins);
    EXPECT_EQ(RankedKeys(table, origins), expected);
    // Each key's count on each night: the first night's (0 for Z.ZIP, which its list did not hold), then
    // tonight's.
    const std::vector<Series> counts = {Series{1, 9}, Series{1, 8}, Series{1, 7},
                                        Series{1, 5}, Series{1, 3}, Series{0, 1}};
    EXPECT_EQ(history->SeriesOf(expected), counts);
  }
  // A history of both lists that held no file: a hot table ranks every file
  // by all its downloads.
  testing::MemoryFileSystem historyFiles;
  firstNight(historyFiles, {}, {});
  std::vector<HistoryNote> notes;
  const std::unique_ptr<History> history = History::Open(historyFiles, HistoryPathsFor("ZOLT.HST"), {}, notes);
  const Baseline since = history->BaselineFor(101, 1);
  const ExclusionList none;
  const LeftOutFiles noFiles;
  const LeftOutFiles noW{{"", "W.ZIP"}};
  RankingTable plain(10);
  RankingTable leavingOut(10);
  RankingTable hot(10);
  const std::vector<ScanTarget> targets = {{&none, &noFiles, &plain, nullptr, {}, "A.OFF", "A.SKP"},
                                           {&none, &noW, &leavingOut, nullptr, {}, "B.OFF", "B.SKP"},
                                           {&none, &noFiles, &hot, &since, {}, "C.OFF", "C.SKP"}};
  FileOrigins origins;
  ScanFileBasesFor(settings_, targets, console_, files_, nullptr, &origins);
  for (const RankingTable* table : {&plain, &leavingOut, &hot}) EXPECT_EQ(RankedKeys(*table, origins), expected);
  // Without the scan's origins, no file has a list.
  EXPECT_EQ(RankedKeys(plain, FileOrigins()).front(), (FileKey{"", "Y.ZIP", 0}));
}

TEST_F(ScanTest, FilesLeftOutNeverReachTheTable) {
  Bases({Base("GENERAL"), Base("GAMES")});
  // The left-out file would push the others out of a table of two.
  List("DATA/GENERAL.DIR", {{"README.1ST", "", 99}, {"PKZ204G.EXE", "", 50}, {"ARJ.EXE", "", 7}});
  List("DATA/GAMES.DIR", {{"readme", "", 98}, {"DOOM.ZIP", "", 70}});
  settings_.requestedCount = 2;
  settings_.leftOut = LeftOutFiles{{"", "README.*"}};
  EXPECT_EQ(Listing(Scan()), (std::vector<std::string>{"70 DOOM.ZIP", "50 PKZ204G.EXE"}));
}

}  // namespace
}  // namespace zolt
