#include "ranking/read_ahead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "board_builder.h"
#include "core/run_end.h"
#include "faulty_file_system.h"
#include "memory_console.h"
#include "ranking/scan.h"
#include "test_platform.h"

namespace zolt {
namespace {

using testing::BaseFields;
using testing::FaultyFileSystem;
using testing::FileFields;

// Follows what the scan and its read-ahead do with the lists: which handle
// is which list, the bytes read from each, and every hint, checked against
// the read-ahead's bounds as it is given.
class WatchedFileSystem : public FaultyFileSystem {
 public:
  struct Hint {
    std::string path;
    std::uint64_t offset;
    std::uint64_t length;
  };

  int OpenRead(const std::string& path, FileHandle& handle) override {
    const int error = FaultyFileSystem::OpenRead(path, handle);
    if (error == 0) {
      open_[handle] = {path, 0, 0};
      mostOpen = std::max(mostOpen, open_.size());
    }
    return error;
  }
  int Read(FileHandle handle, std::span<std::uint8_t> into, std::size_t& got) override {
    const int error = FaultyFileSystem::Read(handle, into, got);
    if (error == 0) open_[handle].read += got;
    return error;
  }
  int Close(FileHandle handle) override {
    open_.erase(handle);
    return FaultyFileSystem::Close(handle);
  }
  void Prefetch(FileHandle handle, std::uint64_t offset, std::uint64_t length) override {
    Open& list = open_.at(handle);
    hints.push_back({list.path, offset, length});
    list.asked = std::max(list.asked, offset + length);
    std::uint64_t unread = 0;
    for (const auto& [_, other] : open_) unread += other.asked - std::min(other.asked, other.read);
    mostUnread = std::max(mostUnread, unread);
    FaultyFileSystem::Prefetch(handle, offset, length);
  }

  std::vector<Hint> hints;
  std::size_t mostOpen = 0;
  std::uint64_t mostUnread = 0;

 private:
  struct Open {
    std::string path;
    std::uint64_t read;
    std::uint64_t asked;
  };
  std::map<FileHandle, Open> open_;
};

class ReadAheadTest : public ::testing::Test {
 protected:
  ReadAheadTest() {
    settings_.dataDir = std::string_view("DATA/");
    settings_.requestedCount = 10;
    console_.SetWindow(1, 5, 80, 25);
  }

  void Bases(const std::vector<BaseFields>& bases) {
    testing::WriteBytes(dir_ / "DATA/FBASES.DAT", testing::FileBaseListBytes(bases));
  }
  // A list of `records` files, the first of them downloaded `first` times.
  void List(const std::string& name, std::size_t records, std::int32_t first = 1) {
    std::vector<FileFields> files(records, FileFields{"F.ZIP", "", 0});
    if (records > 0) files[0] = {name + ".ZIP", "", first};
    testing::WriteBytes(dir_ / ("DATA/" + name + ".DIR"), testing::FileListBytes(files));
  }

  testing::ScratchDir dir_;
  testing::CurrentDir inBoard_{dir_.path()};
  RunSettings settings_;
  MemoryConsole console_;
};

BaseFields Base(std::string listName) { return BaseFields{"Base", std::move(listName), "", 0}; }

// Every list the scan reads is opened once, ahead of it, and asked for from
// its start to its end in pieces, in base order; an excluded base's list is
// not touched. The hints stay within their bounds, and every handle is
// closed at the end.
TEST_F(ReadAheadTest, AsksForTheListsInBaseOrderWithinItsBounds) {
  constexpr std::size_t kRecordSize = 146;
  std::vector<BaseFields> bases;
  std::vector<std::pair<std::string, std::uint64_t>> expected;  // list and size, in base order
  for (int i = 0; i < 24; ++i) {
    const std::string name = "L" + std::to_string(i);
    bases.push_back(Base(name));
    if (i == 5) {
      settings_.exclusions.Add(name);
      List(name, 10);
      continue;
    }
    if (i == 9) continue;  // no list at all
    // Lists of 0 records to over 3 pieces, so that several lie within the
    // bytes ahead at once, and some take more than one piece.
    const std::size_t records =
        i % 4 == 3 ? 3 * kPrefetchPiece / kRecordSize + 2000 : static_cast<std::size_t>(i) * 700;
    List(name, records);
    if (records > 0) expected.emplace_back("DATA/" + name + ".DIR", records * kRecordSize);
  }
  Bases(bases);

  WatchedFileSystem files;
  ScanFileBases(settings_, console_, files);

  std::vector<std::pair<std::string, std::uint64_t>> asked;
  for (const auto& hint : files.hints) {
    EXPECT_LE(hint.length, kPrefetchPiece);
    if (asked.empty() || asked.back().first != hint.path) asked.emplace_back(hint.path, 0);
    EXPECT_EQ(hint.offset, asked.back().second) << hint.path;
    asked.back().second += hint.length;
  }
  EXPECT_EQ(asked, expected);
  EXPECT_LE(files.mostUnread, kBytesAhead);
  EXPECT_LE(files.mostOpen, kListsAhead + 2);  // and the base list, read by the scan and ahead of it
  EXPECT_EQ(files.openHandles(), 0);
  // The base list twice, then each of the 22 lists there are once, and one
  // try at the missing one.
  EXPECT_EQ(std::count(files.calls().begin(), files.calls().end(), FaultyFileSystem::Call::kOpenRead), 25);
}

// What goes wrong ahead of the scan is met by the scan in its turn, after
// the lines of the bases before; a hint that fails changes nothing.
TEST_F(ReadAheadTest, FaultsAheadAreMetInTurn) {
  struct Case {
    const char* name;
    std::string baseList;
    int failOpen;  // the n-th open fails (0: none)
    std::string screen;
    int code;  // 0: the scan goes through
  };
  const std::string bases = testing::FileBaseListBytes({Base("A"), Base("B"), Base("C")});
  const std::string lines =
      "\n"
      "Processing: A              Files: 1\n"
      "Processing: B              Files: 1\n";
  const Case cases[] = {
      {"the base list cut short", bases.substr(0, bases.size() - 1), 0, lines, 100},
      {"a folder for a list", testing::FileBaseListBytes({Base("A"), Base("B"), Base("FOLDER"), Base("C")}), 0,
       lines + "Processing: FOLDER         Files: ", 5},
      // Opened by the scan, then ahead of it: the base list, then A's list.
      {"the read-ahead cannot open a list", bases, 3,
       lines + "Processing: C              Files: 1\n\nTotal of 3 file bases.\n", 0},
  };
  List("A", 1);
  List("B", 1);
  List("C", 1);
  std::filesystem::create_directory(dir_ / "DATA/FOLDER.DIR");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::WriteBytes(dir_ / "DATA/FBASES.DAT", c.baseList);
    MemoryConsole console;
    console.SetWindow(1, 5, 80, 25);
    FaultyFileSystem files;
    if (c.failOpen != 0) files.FailNth(FaultyFileSystem::Call::kOpenRead, c.failOpen, testing::kAccessDenied);
    int code = 0;
    try {
      const RankingTable table = ScanFileBases(settings_, console, files);
      EXPECT_EQ(table.count(), 3u);
    } catch (const FatalError& error) {
      code = error.code;
    }
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(console.transcript(), c.screen);
    EXPECT_EQ(files.openHandles(), 0);
  }
}

}  // namespace
}  // namespace zolt
