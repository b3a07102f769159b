#include "ranking/history_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "memory_file_system.h"

namespace zolt {
namespace {

SeenFile File(std::string_view name, std::uint32_t downloads) {
  SeenFile file;
  std::memcpy(file.name, name.data(), name.size());
  file.length = static_cast<std::uint8_t>(name.size());
  file.downloads = downloads;
  return file;
}

using Lists = std::map<std::string, std::vector<SeenFile>>;  // each list's files in the order of its records

bool Same(const Lists& a, const Lists& b) {
  auto same = [](const SeenFile& x, const SeenFile& y) { return x.view() == y.view() && x.downloads == y.downloads; };
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [&](const auto& x, const auto& y) {
    return x.first == y.first && std::equal(x.second.begin(), x.second.end(), y.second.begin(), y.second.end(), same);
  });
}

std::span<const std::uint8_t> AsBytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::vector<std::string> SegmentFiles(const testing::MemoryFileSystem& files) {
  std::vector<std::string> segments;
  for (const std::string& path : files.FilePaths()) {
    if (path.starts_with("ZOLT.H") && path != "ZOLT.HST") segments.push_back(path);
  }
  return segments;
}

// One night as a run has it: the history read, the lists recorded, the
// history saved.
void Night(testing::MemoryFileSystem& files, Day day, const Lists& lists) {
  std::string damage;
  HistoryStore store = HistoryStore::Read(files, damage);
  ASSERT_EQ(damage, "");
  store.BeginNight(day);
  for (const auto& [name, records] : lists) {
    std::vector<SeenFile> ordered = records;
    OrderSeenFiles(ordered);
    store.RecordList(name, ordered, DigestOfRecords(records));
  }
  store.EndNight();
  store.Commit();
}

// The same night in a history of one file, which defines what every
// lookup gives.
void Night(History& history, Day day, const Lists& lists) {
  std::vector<std::pair<std::string, std::vector<SeenFile>>> ordered(lists.begin(), lists.end());
  for (auto& [name, files] : ordered) OrderSeenFiles(files);
  history.Add(day, ordered);
}

// A Since as what a hot run takes from it: per list, its day and each
// key's count above 0 (a key it does not hold counts 0).
using Counted = std::map<std::string, std::pair<Day, std::map<std::tuple<std::string, std::uint32_t>, std::uint32_t>>>;
Counted CountedOf(const History::Since& since) {
  Counted counted;
  for (const std::string& list : since.lists) {
    const ListCounts* counts = since.Find(list);
    auto& [day, keys] = counted[list];
    day = counts->day;
    for (std::size_t k = 0; k < counts->keys.size(); ++k) {
      if (counts->counts[k] > 0)
        keys[{std::string(counts->keys[k].view()), counts->keys[k].ordinal}] = counts->counts[k];
    }
  }
  return counted;
}

// Every lookup of the store against the history of one file after the
// same nights: the days, the counts each hot period ranks against, and
// every file's counts at every snapshot (none and all 0 alike).
void ExpectSameLookups(testing::MemoryFileSystem& files, const History& reference, Day today,
                       const std::vector<FileKey>& keys) {
  std::string damage;
  HistoryStore store = HistoryStore::Read(files, damage);
  ASSERT_EQ(damage, "");
  ASSERT_EQ(store.Days(), reference.Days());
  for (const int period : {1, 3, 7, 30, 90}) {
    SCOPED_TRACE("--hot=" + std::to_string(period));
    EXPECT_EQ(CountedOf(store.CountsSince(today, period)), CountedOf(reference.CountsSince(today, period)));
  }
  std::vector<std::vector<std::uint32_t>> got = store.CountsOfEach(keys);
  std::vector<std::vector<std::uint32_t>> expected = reference.CountsOfEach(keys);
  for (auto* each : {&got, &expected}) {
    for (auto& counts : *each) {
      if (std::all_of(counts.begin(), counts.end(), [](std::uint32_t c) { return c == 0; })) counts.clear();
    }
  }
  EXPECT_EQ(got, expected);
  EXPECT_TRUE(store.TakeDamage().empty());
}

// A small generator of boards night after night, the same on every run.
class Boards {
 public:
  std::uint32_t Next(std::uint32_t below) {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::uint32_t>(state_ >> 33) % below;
  }
  // Tonight's lists: most as they were; some files downloaded, added or
  // gone; now and then a list not read, or a name twice in a list.
  Lists Tonight() {
    Lists lists;
    for (const std::string name : {"A", "B", "C", "D", ""}) {
      std::vector<SeenFile>& files = lists_[name];
      if (Next(8) == 0) continue;  // not read tonight
      if (Next(3) == 0) {
        if (!files.empty() && Next(2) == 0) files[Next(static_cast<std::uint32_t>(files.size()))].downloads += Next(5);
        if (Next(4) == 0) files.push_back(File("F" + std::to_string(Next(12)) + ".ZIP", Next(4)));
        if (!files.empty() && Next(6) == 0) {
          files.erase(files.begin() + static_cast<std::ptrdiff_t>(Next(static_cast<std::uint32_t>(files.size()))));
        }
      }
      lists[name] = files;
    }
    return lists;
  }

 private:
  std::uint64_t state_ = 20261226;
  Lists lists_;
};

// The keys of every file in `lists`, as a run's ranked files would be.
std::vector<FileKey> KeysOf(const Lists& lists) {
  std::vector<FileKey> keys;
  for (const auto& [name, records] : lists) {
    std::vector<SeenFile> ordered = records;
    OrderSeenFiles(ordered);
    for (const SeenFile& file : ordered) keys.push_back({name, std::string(file.view()), file.ordinal});
  }
  return keys;
}

// Night after night over half a year (with gaps, and runs again on the
// same day): the store, which writes only the lists that changed, looks
// up what a history of one file holds; a night on which nothing changed
// writes no segment; the segments never pile up.
TEST(HistoryStore, LooksUpWhatTheWholeHistoryHolds) {
  testing::MemoryFileSystem files;
  History reference;
  Boards boards;
  Day day = 20000;
  Lists before;
  for (int night = 0; night < 150; ++night) {
    const std::uint32_t step = boards.Next(10);
    day += step == 0 ? 0 : step < 7 ? 1 : step < 9 ? 2 : 9;
    const Lists lists = boards.Tonight();
    SCOPED_TRACE("night " + std::to_string(night) + ", day " + std::to_string(day));
    const std::vector<std::string> segmentsBefore = SegmentFiles(files);
    const std::string indexBefore = files.Bytes("ZOLT.HST");
    Night(files, day, lists);
    Night(reference, day, lists);
    const std::vector<std::string> segments = SegmentFiles(files);
    EXPECT_LE(segments.size(), 9u);
    if (night > 0 && Same(lists, before) && step != 0) {
      EXPECT_EQ(segments, segmentsBefore);
      EXPECT_NE(files.Bytes("ZOLT.HST"), indexBefore);  // tonight's snapshot is in it
    }
    before = lists;
    ExpectSameLookups(files, reference, day + 1, KeysOf(lists));
    if (HasFailure()) break;
  }
}

// A history of one file (an earlier version's) is read as it is, and the
// first night after writes it out as segments.
TEST(HistoryStore, ReadsAHistoryOfOneFile) {
  testing::MemoryFileSystem files;
  History reference;
  const Lists first = {{"A", {File("X.ZIP", 5), File("X.ZIP", 2), File("Y.ZIP", 3)}}, {"B", {File("W.ZIP", 4)}}};
  const Lists second = {{"A", {File("X.ZIP", 7), File("X.ZIP", 2)}}, {"C", {File("V.ZIP", 1)}}};
  Night(reference, 100, first);
  Night(reference, 101, second);
  ListedBulletin listed;
  listed.day = 101;
  listed.rows = {{"A", "X.ZIP", 0}};
  reference.RecordBulletin("TOP10", listed);
  files.AddFile("ZOLT.HST", reference.Encode());
  ExpectSameLookups(files, reference, 102, KeysOf(first));
  {
    std::string damage;
    const HistoryStore store = HistoryStore::Read(files, damage);
    ASSERT_NE(store.BulletinOf("TOP10"), nullptr);
    EXPECT_EQ(store.BulletinOf("TOP10")->rowDigests, std::vector<std::uint64_t>{KeyDigest(listed.rows[0])});
  }
  Night(files, 102, second);
  Night(reference, 102, second);
  EXPECT_EQ(SegmentFiles(files), std::vector<std::string>{"ZOLT.H00"});
  ExpectSameLookups(files, reference, 103, KeysOf(first));
}

// A night writes the blocks of the lists that changed, and nothing else.
TEST(HistoryStore, ANightWritesOnlyTheListsThatChanged) {
  testing::MemoryFileSystem files;
  Lists lists = {{"A", {File("X.ZIP", 5)}}, {"B", {File("Y.ZIP", 3)}}, {"C", {File("Z.ZIP", 1)}}};
  Night(files, 100, lists);
  EXPECT_EQ(SegmentFiles(files), std::vector<std::string>{"ZOLT.H00"});
  lists["B"][0].downloads = 4;
  Night(files, 101, lists);
  ASSERT_EQ(SegmentFiles(files), (std::vector<std::string>{"ZOLT.H00", "ZOLT.H01"}));
  const std::string written = files.Bytes("ZOLT.H01");
  auto block = History::Decode(AsBytes(written));
  ASSERT_TRUE(std::holds_alternative<History>(block));
  EXPECT_EQ(std::get<History>(block).lists(), std::vector<std::string>{"B"});
  EXPECT_EQ(std::get<History>(block).CountsOf("B", "Y.ZIP", 0), (std::vector<std::uint32_t>{3, 4}));
  // A list that only gained a file nobody downloaded is written again, as
  // its files give its ordinals.
  lists["A"].push_back(File("X.ZIP", 0));
  Night(files, 102, lists);
  EXPECT_EQ(SegmentFiles(files).size(), 3u);
  Night(files, 103, lists);
  EXPECT_EQ(SegmentFiles(files).size(), 3u);
}

// Damage to the index or its segments is named, and the history is read as
// empty; damage to one list's block, found when the block is read, costs
// that list's history alone.
TEST(HistoryStore, DamageIsFoundAndNamed) {
  const Lists lists = {{"A", {File("X.ZIP", 5)}}, {"B", {File("Y.ZIP", 3)}}};
  testing::MemoryFileSystem good;
  Night(good, 100, lists);
  const std::string index = good.Bytes("ZOLT.HST");
  const std::string segment = good.Bytes("ZOLT.H00");
  struct Case {
    const char* what;
    std::string index, segment;
    bool hasSegment;
    std::string damage;
  };
  std::string flipped = index;
  flipped[40] ^= 1;
  const std::vector<Case> cases = {
      {"garbage", "not a history, and longer than its header", segment, true, "not a history of zolt"},
      {"a changed byte", flipped, segment, true, "its checksum does not match"},
      {"cut short", index.substr(0, index.size() - 1), segment, true, "cut short or run on"},
      {"its segment missing", index, "", false, "ZOLT.H00 is missing"},
      {"its segment cut short", index, segment.substr(0, segment.size() - 1), true, "ZOLT.H00 is cut short"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::MemoryFileSystem files;
    files.AddFile("ZOLT.HST", c.index);
    if (c.hasSegment) files.AddFile("ZOLT.H00", c.segment);
    std::string damage;
    const HistoryStore store = HistoryStore::Read(files, damage);
    EXPECT_EQ(damage, c.damage);
    EXPECT_EQ(store.snapshots(), 0u);
  }

  // A's block is the segment's first: a byte of it changed.
  testing::MemoryFileSystem files;
  files.AddFile("ZOLT.HST", index);
  std::string damaged = segment;
  damaged[40] ^= 1;
  files.AddFile("ZOLT.H00", damaged);
  std::string damage;
  HistoryStore store = HistoryStore::Read(files, damage);
  ASSERT_EQ(damage, "");
  // The damage is found when the block is read: for a hot run, as the scan
  // comes to the list.
  const History::Since since = store.CountsSince(101, 1);
  EXPECT_EQ(since.Find("A"), nullptr);
  EXPECT_NE(since.Find("B"), nullptr);
  EXPECT_EQ(store.TakeDamage(), std::vector<std::string>{"ZOLT.H00 (list A: its checksum does not match)"});
  store.BeginNight(101);
  store.RecordList("A", lists.at("A"), DigestOfRecords(lists.at("A")));
  store.EndNight();
  store.Commit();
  HistoryStore after = HistoryStore::Read(files, damage);
  ASSERT_EQ(damage, "");
  const std::vector<FileKey> keys = {{"A", "X.ZIP", 0}, {"B", "Y.ZIP", 0}};
  EXPECT_EQ(after.CountsOfEach(keys), (std::vector<std::vector<std::uint32_t>>{{0, 5}, {3, 0}}));
}

// The scan's builder records a list once all its bases are in: a list two
// bases share numbers its second base's names on from the first's.
TEST(SnapshotBuilder, AListOfTwoBasesIsRecordedOnceWithBoth) {
  testing::MemoryFileSystem files;
  Night(files, 100, {{"A", {File("X.ZIP", 5), File("Y.ZIP", 3)}}});
  std::string damage;
  HistoryStore store = HistoryStore::Read(files, damage);
  store.BeginNight(101);
  SnapshotBuilder snapshot(store);
  snapshot.ExpectBases({"A", "B", "A"});
  snapshot.AddBase("A", {File("X.ZIP", 6), File("Z.ZIP", 1)}, 0, std::vector<std::uint32_t>{0, 1});
  snapshot.AddBase("B", {File("W.ZIP", 4)});
  snapshot.AddBase("A", {File("X.ZIP", 2)}, 2, std::vector<std::uint32_t>{0});  // X.ZIP's ordinal 1
  snapshot.Finish();
  EXPECT_EQ(snapshot.KeyOf({2, 0}, "X.ZIP"), (FileKey{"A", "X.ZIP", 1}));
  store.EndNight();
  store.Commit();
  HistoryStore read = HistoryStore::Read(files, damage);
  EXPECT_EQ(damage, "");
  const std::vector<FileKey> keys = {
      {"A", "X.ZIP", 0}, {"A", "X.ZIP", 1}, {"A", "Y.ZIP", 0}, {"A", "Z.ZIP", 0}, {"B", "W.ZIP", 0}};
  EXPECT_EQ(read.CountsOfEach(keys),
            (std::vector<std::vector<std::uint32_t>>{
                {5, 6}, {0, 2}, {3, 0} /* gone tonight */, {0, 1}, {0, 4} /* not read on 100 */}));
}

// A segment that no index names (a damaged history's, or one a run left
// when it died before its index was in place) is never overwritten while
// a night writes, and goes once the new index is in place.
TEST(HistoryStore, SegmentsNoIndexNamesGo) {
  testing::MemoryFileSystem files;
  files.AddFile("ZOLT.H00", "left by a run that died");
  Night(files, 100, {{"A", {File("X.ZIP", 5)}}});
  EXPECT_EQ(SegmentFiles(files), std::vector<std::string>{"ZOLT.H01"});
}

TEST(HistoryStore, NoFileIsAnEmptyHistory) {
  testing::MemoryFileSystem files;
  std::string damage = "not cleared";
  const HistoryStore store = HistoryStore::Read(files, damage);
  EXPECT_EQ(store.snapshots(), 0u);
  EXPECT_EQ(damage, "");
}

}  // namespace
}  // namespace zolt
