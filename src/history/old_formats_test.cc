/*
 * Exercises ConvertOldHistory by encoding histories in the older layouts, putting them in an
 * in-memory file system, converting them and reading the resulting image back. Tests of successful
 * conversions go through Converts, which calls ConvertAt and decodes the image with ReadImage;
 * they then compare states, nights and bulletins with values worked out by hand. Tests of refused
 * files stop at ConvertAt and compare the reason. FourLists and TwoSegments give the sound
 * histories that the damage cases alter, one cause to a case. SparseFileSystem is laid over the
 * memory files where a test needs a huge size, a count of bytes read or a failing read.
 */
#include "history/old_formats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/run_end.h"
#include "faulty_file_system.h"
#include "history/digests.h"
#include "history/records.h"
#include "memory_file_system.h"
#include "old_history_files.h"

namespace zolt::history {
namespace {

using namespace zolt::testing;

// ---- Running it.

// The memory file system, with one file made to seem `size` bytes long
// (zeros past its bytes, as a sparse file reads), the bytes ReadAt gives of
// each file counted, and ReadAt of one file failing.
class SparseFileSystem : public ForwardingFileSystem {
 public:
  explicit SparseFileSystem(MemoryFileSystem& inner) : ForwardingFileSystem(inner) {}

  // One file at a time can be stretched: a second call replaces the first. The size must show up
  // alike by path, by handle and in ReadAt, or the code under test would see a file that
  // contradicts itself.
  void Pretend(std::string path, std::uint64_t size) {
    pretended_ = std::move(path);
    pretendedSize_ = size;
  }
  // The failure is tied to the path, not to a count of calls, so it strikes at whatever point the
  // conversion reads that file. A failed read adds nothing to BytesRead.
  void FailReading(std::string path, int error) {
    failing_ = std::move(path);
    error_ = error;
  }
  std::uint64_t BytesRead(const std::string& path) const { return read_.contains(path) ? read_.at(path) : 0; }

  // ReadAt and GetHandleInfo get only a handle, so the path is noted here, and only once the open
  // has succeeded and the handle means something.
  int OpenRead(const std::string& path, FileHandle& handle) override {
    const int error = ForwardingFileSystem::OpenRead(path, handle);
    if (error == 0) paths_[handle] = path;
    return error;
  }
  // The entry goes before the handle is closed, so a handle value used again later cannot be taken
  // for the earlier file.
  int Close(FileHandle handle) override {
    paths_.erase(handle);
    return ForwardingFileSystem::Close(handle);
  }
  int GetPathInfo(const std::string& path, FileInfo& info) override {
    const int error = ForwardingFileSystem::GetPathInfo(path, info);
    // Only a regular file is stretched; a directory at the same path keeps what the inner file
    // system says of it.
    if (error == 0 && path == pretended_ && info.kind == FileKind::kRegular) info.size = pretendedSize_;
    return error;
  }
  int GetHandleInfo(FileHandle handle, FileInfo& info) override {
    const int error = ForwardingFileSystem::GetHandleInfo(handle, info);
    if (error == 0 && paths_[handle] == pretended_) info.size = pretendedSize_;
    return error;
  }
  int ReadAt(FileHandle handle, std::uint64_t offset, std::span<std::uint8_t> into, std::size_t& got) override {
    const std::string& path = paths_[handle];
    if (path == failing_) return error_;
    const int error = ForwardingFileSystem::ReadAt(handle, offset, into, got);
    // Zeros are supplied only when the inner read gave nothing, so a read across the real end
    // returns the real bytes first, as a short read, and the next one gets zeros. With 100 real
    // bytes and a pretended size of 1000, 50 bytes asked for at 980 give 20 zeros. The test of the
    // offset also keeps the unsigned subtraction below from wrapping.
    if (error == 0 && got == 0 && path == pretended_ && offset < pretendedSize_) {
      got = static_cast<std::size_t>(std::min<std::uint64_t>(into.size(), pretendedSize_ - offset));
      std::memset(into.data(), 0, got);
    }
    // The zeros made up above count too, so BytesRead tells what the caller was given and not what
    // the file really holds.
    read_[path] += got;
    return error;
  }

 private:
  std::map<FileHandle, std::string> paths_;
  std::map<std::string, std::uint64_t> read_;
  std::string pretended_;
  std::uint64_t pretendedSize_ = 0;
  std::string failing_;
  int error_ = 0;
};

// The conversion of the history at `path` (its size as the file system
// says, unless `size` is given).
std::variant<Converted, std::string> ConvertAt(FileSystem& files, const std::string& path,
                                               std::optional<std::uint64_t> size = std::nullopt) {
  FileHandle handle = -1;
  EXPECT_EQ(files.OpenRead(path, handle), 0);
  FileInfo info;
  EXPECT_EQ(files.GetHandleInfo(handle, info), 0);
  // A given `size` takes the place of the real one only in this call, so a test can claim a size
  // that the file does not have. The conversion leaves the handle open, hence the Close after it.
  auto converted = ConvertOldHistory(files, path, handle, size.value_or(info.size));
  files.Close(handle);
  return converted;
}

// The conversion, which must succeed, and its new file read back.
NewHistory Converts(FileSystem& files, const std::string& path, Converted* whole = nullptr) {
  auto converted = ConvertAt(files, path);
  if (auto* reason = std::get_if<std::string>(&converted)) {
    ADD_FAILURE() << "refused: " << *reason;
    // A refusal fails the test but does not stop it: the caller gets an empty history and `whole`
    // stays as it was. Callers therefore check how many lists there are with ASSERT before they
    // look one up by name.
    return {};
  }
  std::optional<NewHistory> history = ReadImage(std::get<Converted>(converted).image);
  EXPECT_TRUE(history) << "the new file does not read back";
  // Moved only after ReadImage has had the image, because the move takes the image out of
  // `converted`.
  if (whole != nullptr) *whole = std::move(std::get<Converted>(converted));
  return history.value_or(NewHistory{});
}

// ---- Version 1 and 2.

// GEN's keys 0-2, LATE's 3, OLD's 4 (never read), UTIL's 5.
OldFile FourLists() {
  // In each snapshot the second member holds indexes into `lists` (0 GEN, 1 LATE, 2 OLD, 3 UTIL)
  // and the third holds one count for each of the six keys, whether or not their list was read.
  // Counts in columns of unread lists are there to show that they do not leak into a state.
  OldFile file;
  // B.ZIP stands twice in GEN; the ordinals 0 and 1 tell the two apart, and the tests write the
  // second as B.ZIP#1.
  file.lists = {{"GEN", {{"A.ZIP"}, {"B.ZIP", 0}, {"B.ZIP", 1}}},
                {"LATE", {{"Y.ZIP"}}},
                {"OLD", {{"Z.ZIP"}}},
                {"UTIL", {{"X.EXE"}}}};
  file.snapshots = {
      {100, {0, 3}, {5, 0, 2, 0, 0, 1}},
      {101, {0}, {6, 0, 2, 2, 4, 3}},        // LATE changes before it is first read, UTIL while not read
      {102, {0, 1, 3}, {6, 0, 2, 2, 4, 3}},  // GEN as it was
      {110, {3}, {6, 1, 0, 5, 4, 3}},        // more than a week on; GEN's Bs change, not read
      {111, {0, 1}, {7, 1, 2, 2, 4, 8}},     // then its A; B.ZIP#1 and LATE back as they were
      {112, {3}, {8, 1, 2, 9, 4, 3}},        // UTIL back as it was; GEN and LATE change after their last nights
  };
  // SIDE's day, 105, is the day of no snapshot: a bulletin's day need not be one of the nights.
  file.bulletins = {{"MAIN", 112, 0xF00D, true, {{"GEN", "A.ZIP", 0, true}, {"UTIL", "X.EXE", 0, false}}},
                    {"SIDE", 105, 7, false, {}}};
  return file;
}

TEST(OldHistoryWhole, ListsKeepTheStatesOfTheNightsThatReadThem) {
  MemoryFileSystem files;
  files.AddFile("ZOLT.HST", Encode(FourLists()));
  Converted converted;
  const NewHistory history = Converts(files, "ZOLT.HST", &converted);
  EXPECT_TRUE(converted.segments.empty());
  EXPECT_TRUE(converted.damage.empty());

  ASSERT_EQ(history.lists.size(), 3u) << "OLD, never read, is left out";
  const NewList& gen = history.lists.at("GEN");
  const NewList& late = history.lists.at("LATE");
  const NewList& util = history.lists.at("UTIL");
  // Ids are given out again without gaps once OLD is gone: the old indexes 0, 1 and 3 become 0, 1
  // and 2.
  EXPECT_EQ(std::tie(gen.id, late.id, util.id), std::make_tuple(0u, 1u, 2u));
  // GEN is read on days 100, 101, 102 and 111. Day 102 repeats the counts of 101 and adds no
  // state. On day 110 B.ZIP#1 falls to 0, but GEN is not read then, so day 111 shows it at 2 as if
  // nothing had happened. The A.ZIP count of 8 on day 112 comes after GEN's last night and is
  // dropped.
  EXPECT_EQ(StatesOf(gen), (std::vector<std::pair<Day, Files>>{{100, {{"A.ZIP", 5}, {"B.ZIP#1", 2}}},
                                                               {101, {{"A.ZIP", 6}, {"B.ZIP#1", 2}}},
                                                               {111, {{"A.ZIP", 7}, {"B.ZIP", 1}, {"B.ZIP#1", 2}}}}));
  EXPECT_EQ(KeysOf(gen.states[0].second), (std::vector<std::string>{"A.ZIP", "B.ZIP", "B.ZIP#1"}))
      << "the first state holds every key, zero counts too";
  // LATE's count of 2 begins on day 101 but is dated 102, the first night that reads the list. The
  // 5 of day 110 is unread and day 111 is back at 2, so there is no second state.
  EXPECT_EQ(StatesOf(late), (std::vector<std::pair<Day, Files>>{{102, {{"Y.ZIP", 2}}}}));
  // UTIL goes to 3 on day 101, unread, and so changes on day 102. The 8 of day 111 is unread as
  // well, and day 112 has 3 again, the same as the last state.
  EXPECT_EQ(StatesOf(util), (std::vector<std::pair<Day, Files>>{{100, {{"X.EXE", 1}}}, {102, {{"X.EXE", 3}}}}));
  // The version 2 layout holds no digest of a list's records, so there is nothing to fill a stat
  // from.
  EXPECT_FALSE(gen.stat);
  // The flag in the middle marks a night more than 7 days after the one before it: 110 - 102 is 8,
  // so day 110 has it.
  EXPECT_EQ(NightsOf(history), (std::vector<Night>{{100, false, {0, 2}},
                                                   {101, false, {0}},
                                                   {102, false, {0, 1, 2}},
                                                   {110, true, {2}},
                                                   {111, false, {0, 1}},
                                                   {112, false, {2}}}));
  EXPECT_EQ(history.day, 112);

  ASSERT_EQ(history.bulletins.size(), 2u);
  const ListedBulletin& main = history.bulletins.at("MAIN");
  EXPECT_EQ(main.day, 112);
  EXPECT_EQ(main.fingerprint, 0xF00Du);
  EXPECT_TRUE(main.compared);
  // Version 2 stores a bulletin's rows by name, so the conversion has to work out their digests;
  // the order of the rows is kept, since `isNew` runs beside them.
  EXPECT_EQ(main.rowDigests, (std::vector<std::uint64_t>{KeyDigest("GEN", "A.ZIP", 0), KeyDigest("UTIL", "X.EXE", 0)}));
  EXPECT_EQ(main.isNew, (std::vector<bool>{true, false}));
  const ListedBulletin& side = history.bulletins.at("SIDE");
  EXPECT_EQ(std::tie(side.day, side.fingerprint, side.compared), std::make_tuple(Day{105}, std::uint64_t{7}, false));
  EXPECT_TRUE(side.rowDigests.empty());
}

TEST(OldHistoryWhole, VersionOneHasNoBulletins) {
  OldFile file;
  file.version = 1;
  file.lists = {{"GEN", {{"A.ZIP"}}}};
  file.snapshots = {{50, {0}, {2}}, {57, {0}, {3}}};
  MemoryFileSystem files;
  files.AddFile("ZOLT.HST", Encode(file));
  const NewHistory history = Converts(files, "ZOLT.HST");
  ASSERT_EQ(history.lists.size(), 1u);
  EXPECT_EQ(StatesOf(history.lists.at("GEN")),
            (std::vector<std::pair<Day, Files>>{{50, {{"A.ZIP", 2}}}, {57, {{"A.ZIP", 3}}}}));
  EXPECT_EQ(NightsOf(history), (std::vector<Night>{{50, false, {0}}, {57, false, {0}}})) << "a week on is no jump";
  EXPECT_TRUE(history.bulletins.empty());
}

// Changes a single bit, so the byte is sure to differ and the length stays the same. `at` must lie
// within `bytes`.
std::string Flipped(std::string bytes, std::size_t at) {
  bytes[at] = static_cast<char>(bytes[at] ^ 0x40);
  return bytes;
}

TEST(OldHistoryWhole, ADamagedFileIsRefusedWithWhy) {
  // The change is made before encoding, so the header's size and checksum fit the altered body and
  // the refusal has to come from the contents themselves.
  auto changed = [](const std::function<void(OldFile&)>& change) {
    OldFile file = FourLists();
    change(file);
    return Encode(file);
  };
  const std::string good = Encode(FourLists());
  struct Case {
    const char* what;
    std::string bytes;
    std::string reason;
  };
  std::string reserved = good;
  // Byte 12 is the first of the header's second u32, after the 8 bytes of "ZOLTHIST" and the 4 of
  // the version. A value other than 0 there gets the same reason as a wrong body size.
  reserved[12] = 1;
  // The cases follow the order in which a file is judged: length of the header, body size,
  // checksum, then contents. A file cut by one byte is thus reported for its size although its
  // checksum would fail too. "ABCDEFGH.ZIPX" has 13 characters, one over the limit of 12. Clearing
  // UTIL's keys leaves six counts for five keys. WithHeader puts a matching header on the body
  // with the extra byte, so only the parse can notice it.
  const std::vector<Case> cases = {
      {"shorter than a header", good.substr(0, 20), "shorter than its header"},
      {"cut short", good.substr(0, good.size() - 1), "cut short or run on"},
      {"run on", good + "x", "cut short or run on"},
      {"reserved word set", reserved, "cut short or run on"},
      {"a byte changed", Flipped(good, good.size() - 3), "its checksum does not match"},
      {"keys out of order", changed([](OldFile& f) { std::swap(f.lists[0].keys[0], f.lists[0].keys[1]); }),
       "its contents do not hold together"},
      {"list names out of order", changed([](OldFile& f) { f.lists[1].name = "A"; }),
       "its contents do not hold together"},
      {"a name too long", changed([](OldFile& f) { f.lists[0].keys[0].name = "ABCDEFGH.ZIPX"; }),
       "its contents do not hold together"},
      {"days not increasing", changed([](OldFile& f) { f.snapshots[2].day = 101; }),
       "its contents do not hold together"},
      {"a list read that is not there", changed([](OldFile& f) {
         // The lists are numbered 0 to 3, so 4 is the first index past them.
         f.snapshots[0].read = {0, 4};
       }),
       "its contents do not hold together"},
      {"counts of more keys than there are", changed([](OldFile& f) { f.lists[3].keys.clear(); }),
       "its contents do not hold together"},
      {"bytes after the bulletins", WithHeader(2, Body(FourLists()) + "x"), "its contents do not hold together"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem files;
    files.AddFile("ZOLT.HST", c.bytes);
    const auto converted = ConvertAt(files, "ZOLT.HST");
    ASSERT_TRUE(std::holds_alternative<std::string>(converted));
    EXPECT_EQ(std::get<std::string>(converted), c.reason);
  }
}

TEST(OldHistoryWhole, AFileOverTwoGibibytesIsRefusedUnread) {
  MemoryFileSystem memory;
  memory.AddFile("ZOLT.HST", Encode(FourLists()));
  SparseFileSystem files(memory);
  // One byte over 2 GiB, the smallest size that must be refused. Only the argument is that large;
  // the file in memory is small, so the refusal rests on `size` alone.
  const auto converted = ConvertAt(files, "ZOLT.HST", (std::uint64_t{1} << 31) + 1);
  ASSERT_TRUE(std::holds_alternative<std::string>(converted));
  EXPECT_EQ(std::get<std::string>(converted), "larger than a history can be");
  EXPECT_EQ(files.BytesRead("ZOLT.HST"), 0u);
}

// ---- Version 3.

// A block: a version 2 file of one list.
std::string Block(const OldList& list, std::vector<OldSnapshot> snapshots) {
  OldFile file;
  file.lists = {list};
  file.snapshots = std::move(snapshots);
  return Encode(file);
}

// An index beside its two segments: GEN's block in ZOLT.H00, UTIL's in
// ZOLT.H03 after 7 other bytes, and GONE, which no night reads.
struct Segmented {
  Index index;
  std::string h00;
  std::string h03;
  // With this false and no directory asked for, Install leaves ZOLT.H03 out while the index still
  // names it.
  bool h03There = true;
  // Wins over `h03There`: a directory takes the place of the file, and the bytes in `h03` go
  // unused.
  bool h03Directory = false;

  // Relies on the order in which TwoSegments fills the index: GEN, GONE, UTIL.
  IndexList& util() { return index.lists[2]; }
  void Install(MemoryFileSystem& files) const {
    files.AddFile("data/ZOLT.HST", Encode(index));
    files.AddFile("data/ZOLT.H00", h00);
    if (h03Directory) files.AddDirectory("data/ZOLT.H03");
    if (h03There && !h03Directory) files.AddFile("data/ZOLT.H03", h03);
  }
  // UTIL's block in place of the one there.
  void PutUtil(const std::string& block) {
    // The 7 bytes in front match the offset 7 that the index gives for UTIL. The size is brought
    // up to date as well, so a damaged block is still found whole and is judged by its own bytes.
    h03 = "JUNKJUN" + block;
    util().size = block.size();
  }
};

const OldList kUtil = {"UTIL", {{"X.EXE"}}};
// Day 19 is no night of the index's any more (thinned), but the newest of
// the block's before night 20.
const std::vector<OldSnapshot> kUtilSnapshots = {{11, {0}, {4}}, {19, {0}, {6}}};

Segmented TwoSegments() {
  Segmented history;
  history.h00 = Block({"GEN", {{"A.ZIP"}, {"B.ZIP"}}}, {{10, {0}, {1, 0}}, {12, {0}, {2, 3}}});
  const std::string util = Block(kUtil, kUtilSnapshots);
  history.h03 = "JUNKJUN" + util;
  history.index.days = {10, 11, 12, 20};
  history.index.segments = {0, 3};
  // The last member of each list holds indexes into `days`, not days: UTIL's {0, 1, 3} are the
  // nights 10, 11 and 20. GONE has the smallest size that an index may give, 32, and points into
  // GEN's block; as no night reads it, this must bring no line of damage.
  history.index.lists = {{"GEN", 0, 0, history.h00.size(), 0x1111, false, 12, {0, 1, 2, 3}},
                         {"GONE", 0, 0, 32, 0x3333, false, 5, {}},
                         {"UTIL", 3, 7, util.size(), 0x2222, true, 19, {0, 1, 3}}};
  history.index.bulletins = {{"MAIN", 0xABC, true, 20, {{0x5555, true}, {0x6666, false}}}};
  return history;
}

TEST(OldHistoryBlocks, ListsComeFromTheirBlocksInTheSegments) {
  MemoryFileSystem files;
  TwoSegments().Install(files);
  Converted converted;
  const NewHistory history = Converts(files, "data/ZOLT.HST", &converted);
  EXPECT_EQ(converted.segments, (std::vector<std::string>{"data/ZOLT.H00", "data/ZOLT.H03"}));
  EXPECT_TRUE(converted.damage.empty());

  ASSERT_EQ(history.lists.size(), 2u) << "GONE, which no night reads, is left out";
  const NewList& gen = history.lists.at("GEN");
  const NewList& util = history.lists.at("UTIL");
  // Night 11 takes the block's snapshot of day 10 and night 20 that of day 12, so neither adds a
  // state: four nights read GEN, and two states come of it.
  EXPECT_EQ(StatesOf(gen),
            (std::vector<std::pair<Day, Files>>{{10, {{"A.ZIP", 1}}}, {12, {{"A.ZIP", 2}, {"B.ZIP", 3}}}}));
  EXPECT_EQ(KeysOf(gen.states[0].second), (std::vector<std::string>{"A.ZIP", "B.ZIP"}));
  // Night 10 came before UTIL's first block snapshot: nothing to read then.
  EXPECT_EQ(StatesOf(util), (std::vector<std::pair<Day, Files>>{{11, {{"X.EXE", 4}}}, {20, {{"X.EXE", 6}}}}));
  // The index says that UTIL was read on night 10, but the block has no counts that early, so the
  // new night lists GEN alone. Night 20 comes 8 days after night 12 and gets the flag.
  EXPECT_EQ(NightsOf(history), (std::vector<Night>{{10, false, {0}},  //
                                                   {11, false, {0, 1}},
                                                   {12, false, {0}},
                                                   {20, true, {0, 1}}}));
  EXPECT_EQ(history.day, 20);
  ListStat genStat;
  genStat.recordsDigest = 0x1111;
  ListStat utilStat;
  utilStat.recordsDigest = 0x2222;
  utilStat.repeats = true;
  EXPECT_EQ(gen.stat, genStat) << "only the digest and the flag are known: the first night tells the rest";
  EXPECT_EQ(util.stat, utilStat);

  ASSERT_EQ(history.bulletins.size(), 1u);
  const ListedBulletin& main = history.bulletins.at("MAIN");
  EXPECT_EQ(std::tie(main.day, main.fingerprint, main.compared), std::make_tuple(Day{20}, std::uint64_t{0xABC}, true));
  // Version 3 already holds digests for the rows, so they must come through unchanged.
  EXPECT_EQ(main.rowDigests, (std::vector<std::uint64_t>{0x5555, 0x6666}));
  EXPECT_EQ(main.isNew, (std::vector<bool>{true, false}));
}

TEST(OldHistoryBlocks, ADamagedBlockDropsItsListAlone) {
  const std::string util = Block(kUtil, kUtilSnapshots);
  struct Case {
    const char* what;
    std::function<void(Segmented&)> damage;
    std::string line;
  };
  // Each case spoils UTIL's block or the way to it and leaves GEN sound. One byte more in the
  // index's size runs past the end of the segment, which its length alone shows; one byte less
  // stays inside it and disagrees with the block's header instead. Night 10, the only one left in
  // the last case, is before the block's first snapshot on day 11.
  const std::vector<Case> cases = {
      {"a byte changed", [&](Segmented& h) { h.PutUtil(Flipped(util, util.size() - 2)); },
       "UTIL: its block in ZOLT.H03 does not match its checksum"},
      {"past the segment's end", [](Segmented& h) { h.util().size += 1; }, "UTIL: its block in ZOLT.H03 is cut short"},
      {"its size not its header's", [](Segmented& h) { h.util().size -= 1; },
       "UTIL: its block in ZOLT.H03 is cut short or run on"},
      {"no segment", [](Segmented& h) { h.h03There = false; }, "UTIL: its block in ZOLT.H03 is missing"},
      {"a directory for a segment", [](Segmented& h) { h.h03Directory = true; },
       "UTIL: its block in ZOLT.H03 is not in a regular file"},
      {"of version 1", [&](Segmented& h) { h.PutUtil(WithHeader(1, util.substr(32))); },
       "UTIL: its block in ZOLT.H03 is of version 1, not 2"},
      {"not a history", [&](Segmented& h) { h.PutUtil("NOTZOLTH" + util.substr(8)); },
       "UTIL: its block in ZOLT.H03 is not a history of zolt"},
      {"keys out of order",
       [](Segmented& h) {
         // A.EXE after X.EXE breaks the increasing order of keys; Block encodes it with a fitting
         // header, so the checksum does not catch it first.
         h.PutUtil(Block({"UTIL", {{"X.EXE"}, {"A.EXE"}}}, {{11, {0}, {4, 1}}}));
       },
       "UTIL: its block in ZOLT.H03 does not hold together"},
      {"another list's",
       [](Segmented& h) {
         // The block is sound in itself, and only the list name inside it shows that the index
         // points at the wrong one.
         h.PutUtil(Block({"UTILS", {{"X.EXE"}}}, kUtilSnapshots));
       },
       "UTIL: its block in ZOLT.H03 is a block of another list"},
      {"only nights before its first snapshot", [](Segmented& h) { h.util().read = {0}; },
       "UTIL: its block in ZOLT.H03 holds none of the nights that read it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Segmented segmented = TwoSegments();
    c.damage(segmented);
    MemoryFileSystem files;
    segmented.Install(files);
    Converted converted;
    const NewHistory history = Converts(files, "data/ZOLT.HST", &converted);
    EXPECT_EQ(converted.damage, std::vector<std::string>{c.line});
    ASSERT_EQ(history.lists.size(), 1u);
    EXPECT_EQ(history.lists.at("GEN").states.size(), 2u);
    // The four nights all stay because GEN was read on each of them; UTIL's id is simply gone from
    // them.
    EXPECT_EQ(NightsOf(history), (std::vector<Night>{{10, false, {0}},  //
                                                     {11, false, {0}},
                                                     {12, false, {0}},
                                                     {20, true, {0}}}));
  }
}

TEST(OldHistoryBlocks, ADamagedIndexIsRefusedWithWhy) {
  auto changed = [](const std::function<void(Index&)>& change) {
    Segmented segmented = TwoSegments();
    change(segmented.index);
    return Encode(segmented.index);
  };
  const std::string good = Encode(TwoSegments().index);
  struct Case {
    const char* what;
    std::string bytes;
    std::string reason;
  };
  // Offset 40 is the ninth byte of the body, past the 32 of the header. Setting the second day to
  // 10 repeats the first, which is not increasing. With only segment 0 named, UTIL's 3 has nothing
  // to refer to. A block that starts 10 bytes below 2 GiB must end past it, since it has at least
  // 32 bytes.
  const std::vector<Case> cases = {
      {"shorter than a header", good.substr(0, 31), "shorter than its header"},
      {"cut short", good.substr(0, good.size() - 1), "cut short or run on"},
      {"a byte changed", Flipped(good, 40), "its checksum does not match"},
      {"days not increasing", changed([](Index& i) { i.days[1] = 10; }), "its contents do not hold together"},
      {"a segment not named", changed([](Index& i) { i.segments = {0}; }), "its contents do not hold together"},
      {"a segment number past 99", changed([](Index& i) {
         i.segments = {0, 3, 100};
       }),
       "its contents do not hold together"},
      {"a block shorter than a header", changed([](Index& i) { i.lists[0].size = 31; }),
       "its contents do not hold together"},
      {"a block past 2 GiB", changed([](Index& i) { i.lists[0].at = (std::uint64_t{1} << 31) - 10; }),
       "its contents do not hold together"},
      {"a night that is not there", changed([](Index& i) {
         // There are four nights, 0 to 3, so 4 is one too many.
         i.lists[0].read = {0, 4};
       }),
       "its contents do not hold together"},
      {"list names out of order", changed([](Index& i) { std::swap(i.lists[0], i.lists[2]); }),
       "its contents do not hold together"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem files;
    Segmented segmented = TwoSegments();
    segmented.Install(files);
    // Takes the place of the sound index that Install wrote. The segments beside it stay intact,
    // so the refusal can only be due to the index.
    files.AddFile("data/ZOLT.HST", c.bytes);
    const auto converted = ConvertAt(files, "data/ZOLT.HST");
    ASSERT_TRUE(std::holds_alternative<std::string>(converted));
    EXPECT_EQ(std::get<std::string>(converted), c.reason);
  }
}

TEST(OldHistoryBlocks, ALyingBlockInASparseSegmentCostsOnlyItsHeader) {
  struct Case {
    const char* what;
    std::uint64_t at;
    std::uint64_t size;
    std::string line;
  };
  // Both blocks lie inside the pretended segment of 1.5 GiB and below the limit of 2 GiB, so
  // neither the index nor the segment's length rules them out. The first starts at GEN's real
  // header, whose body size does not fit 1 GiB. The second starts in the zeros at 1 GiB and ends
  // exactly at 1.5 GiB.
  const std::vector<Case> cases = {
      {"a size that is not its header's", 0, std::uint64_t{1} << 30,
       "GEN: its block in ZOLT.H00 is cut short or run on"},
      {"a block where the segment holds nothing", std::uint64_t{1} << 30, std::uint64_t{1} << 29,
       "GEN: its block in ZOLT.H00 is not a history of zolt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Segmented segmented = TwoSegments();
    segmented.index.lists[0].at = c.at;
    segmented.index.lists[0].size = c.size;
    MemoryFileSystem memory;
    segmented.Install(memory);
    SparseFileSystem files(memory);
    files.Pretend("data/ZOLT.H00", std::uint64_t{3} << 29);
    Converted converted;
    const NewHistory history = Converts(files, "data/ZOLT.HST", &converted);
    EXPECT_EQ(converted.damage, std::vector<std::string>{c.line});
    // Exactly one header of 32 bytes: the claimed size must be checked against it before the body
    // is read or memory is taken for it. The made-up zeros are counted, so reading on through them
    // would show here.
    EXPECT_EQ(files.BytesRead("data/ZOLT.H00"), 32u);
    EXPECT_TRUE(history.lists.contains("UTIL"));
  }
}

TEST(OldHistoryReading, AFailureToReadAFileIsFatalAndLeavesNothingOpen) {
  struct Case {
    const char* what;
    std::function<void(testing::FaultyFileSystem&, SparseFileSystem&)> fail;
    std::string detail;
  };
  using Call = testing::FaultyFileSystem::Call;
  // A failing read is tied to a path, while FailNth picks the second call of its kind: ZOLT.H00
  // takes the first and ZOLT.H03 the second. By then the index and one segment have been read, so
  // the cleanup is tried midway through the work.
  const std::vector<Case> cases = {
      {"reading the index", [](auto&, SparseFileSystem& s) { s.FailReading("data/ZOLT.HST", 5); },
       "reading data/ZOLT.HST"},
      {"reading a segment", [](auto&, SparseFileSystem& s) { s.FailReading("data/ZOLT.H03", 5); },
       "reading data/ZOLT.H03"},
      {"looking at a segment", [](testing::FaultyFileSystem& f, auto&) { f.FailNth(Call::kGetPathInfo, 2, 5); },
       "opening data/ZOLT.H03"},
      {"opening a segment", [](testing::FaultyFileSystem& f, auto&) { f.FailNth(Call::kOpenRead, 2, 5); },
       "opening data/ZOLT.H03"},
      {"a segment's size", [](testing::FaultyFileSystem& f, auto&) { f.FailNth(Call::kGetHandleInfo, 2, 5); },
       "reading data/ZOLT.H03"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem memory;
    TwoSegments().Install(memory);
    SparseFileSystem sparse(memory);
    testing::FaultyFileSystem files(sparse);
    FileHandle handle = -1;
    ASSERT_EQ(files.OpenRead("data/ZOLT.HST", handle), 0);
    FileInfo info;
    ASSERT_EQ(files.GetHandleInfo(handle, info), 0);
    // Set up only after the test's own OpenRead and GetHandleInfo, so that those two calls succeed
    // and do not count towards the second one.
    c.fail(files, sparse);
    try {
      ConvertOldHistory(files, "data/ZOLT.HST", handle, info.size);
      ADD_FAILURE() << "no failure";
    } catch (const FatalError& failure) {
      EXPECT_EQ(failure.detail, c.detail);
    }
    // Asked of the innermost file system, which sees the opens and closes that really reach it.
    // The conversion must close its segments on the way out but leave this handle to its caller.
    EXPECT_EQ(memory.openHandles(), 1u) << "the history's own handle alone";
    files.Close(handle);
  }
}

// ---- Long and wide histories (what the walk must take in one pass).

TEST(OldHistoryScale, SixtyFourThousandNightsOfOneList) {
  constexpr std::uint32_t kNights = 64000;
  OldFile file;
  file.lists = {{"GEN", {{"A.ZIP"}, {"B.ZIP"}, {"C.ZIP"}}}};
  // A gains one a night, B one every 1,000 nights, C stays 7.
  for (std::uint32_t s = 0; s < kNights; ++s) {
    // A.ZIP differs every night, so each night must give a state of its own. Night index 31999 is
    // day 32999, with A.ZIP at 32000 and B.ZIP at 31999 / 1000 = 31.
    file.snapshots.push_back({static_cast<Day>(1000 + s), {0}, {s + 1, s / 1000, 7}});
  }
  MemoryFileSystem files;
  files.AddFile("ZOLT.HST", Encode(file));
  const NewHistory history = Converts(files, "ZOLT.HST");
  ASSERT_EQ(history.lists.size(), 1u);
  const NewList& gen = history.lists.at("GEN");
  ASSERT_EQ(gen.states.size(), kNights);
  auto state = [&](std::size_t s) { return std::make_pair(gen.states[s].first, FilesOf(gen.states[s].second)); };
  // B.ZIP is 0 until night index 1000, and the expected files leave out a count of 0.
  EXPECT_EQ(state(0), (std::pair<Day, Files>{1000, {{"A.ZIP", 1}, {"C.ZIP", 7}}}));
  EXPECT_EQ(state(31999), (std::pair<Day, Files>{32999, {{"A.ZIP", 32000}, {"B.ZIP", 31}, {"C.ZIP", 7}}}));
  EXPECT_EQ(state(kNights - 1), (std::pair<Day, Files>{64999, {{"A.ZIP", 64000}, {"B.ZIP", 63}, {"C.ZIP", 7}}}));
  ASSERT_EQ(history.nights.size(), kNights);
  EXPECT_EQ(NightsOf(history).back(), (Night{64999, false, {0}}));
}

TEST(OldHistoryScale, TwoThousandListsOfFiftyNights) {
  constexpr std::uint32_t kLists = 2000;
  constexpr std::uint32_t kNights = 50;
  OldFile file;
  std::vector<std::uint32_t> all;
  for (std::uint32_t l = 0; l < kLists; ++l) {
    char name[16];
    // The zeros in front make the order of the bytes agree with that of the numbers; without them
    // L10 would sort before L2 and the list names would not be increasing.
    std::snprintf(name, sizeof name, "L%04u", l);
    file.lists.push_back({name, {{"A.ZIP"}, {"B.ZIP"}}});
    all.push_back(l);
  }
  // List l's A is 1 + (s + l % 5) / 5 at night s, a change every fifth
  // night; its B is l throughout (0, no file, for L0000).
  for (std::uint32_t s = 0; s < kNights; ++s) {
    OldSnapshot snapshot{static_cast<Day>(500 + s), all, {}};
    // Counts go in the order of the keys, list by list and A.ZIP before B.ZIP, which gives 4,000
    // to a snapshot.
    for (std::uint32_t l = 0; l < kLists; ++l) {
      snapshot.counts.push_back(1 + (s + l % 5) / 5);
      snapshot.counts.push_back(l);
    }
    file.snapshots.push_back(std::move(snapshot));
  }
  MemoryFileSystem files;
  files.AddFile("ZOLT.HST", Encode(file));
  const NewHistory history = Converts(files, "ZOLT.HST");
  ASSERT_EQ(history.lists.size(), kLists);
  struct Case {
    const char* name;
    std::size_t states;  // the values A takes: 1 to 1 + (49 + l % 5) / 5
    Files last;
  };
  // The last night is s = 49. L0000 has l % 5 = 0 and ends at 1 + 49 / 5 = 10; L0001 ends at 1 +
  // 50 / 5 = 11; L1234 and L1999 have l % 5 = 4 and end at 1 + 53 / 5 = 11. A.ZIP starts at 1 and
  // goes up by one at a time, so its last value is also the number of states.
  const std::vector<Case> cases = {
      {"L0000", 10, {{"A.ZIP", 10}}},
      {"L0001", 11, {{"A.ZIP", 11}, {"B.ZIP", 1}}},
      {"L1234", 11, {{"A.ZIP", 11}, {"B.ZIP", 1234}}},
      {"L1999", 11, {{"A.ZIP", 11}, {"B.ZIP", 1999}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const NewList& list = history.lists.at(c.name);
    EXPECT_EQ(list.states.size(), c.states);
    EXPECT_EQ(FilesOf(list.states.back().second), c.last);
  }
  ASSERT_EQ(history.nights.size(), kNights);
  for (const NightRecord& night : history.nights) {
    // Every night reads all the lists, so their ids, 0 to 1,999, must come back as one unbroken
    // run.
    EXPECT_EQ(night.read.runs(), (std::vector<IdSet::Run>{{0, kLists}}));
  }
}

}  // namespace
}  // namespace zolt::history
