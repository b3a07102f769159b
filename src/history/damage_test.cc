// The history never lost whole: a byte changed anywhere, the file cut
// short anywhere, or the power lost at any step of a night, costs at most
// what the damaged part held.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "crash_file_system.h"
#include "history/records.h"
#include "history/store.h"
#include "history_fixture.h"

namespace zolt {
namespace {

using testing::Counts;
using testing::Files;
using testing::HistoryNights;
using testing::NightLists;
using testing::Seen;

// Three nights of two lists: A changes every night, B on the third only.
const std::vector<std::pair<Day, NightLists>> kNights = {
    {100, {{"A", {Seen("X.ZIP", 1), Seen("Y.ZIP", 1)}}, {"B", {Seen("W.ZIP", 5)}}}},
    {101, {{"A", {Seen("X.ZIP", 2), Seen("Y.ZIP", 1)}}, {"B", {Seen("W.ZIP", 5)}}}},
    {102, {{"A", {Seen("X.ZIP", 3), Seen("Y.ZIP", 2), Seen("Z.ZIP", 1)}}, {"B", {Seen("W.ZIP", 6)}}}},
};
const std::map<std::string, std::vector<Counts>> kCounts = {
    {"A", {{{"X.ZIP", 1}, {"Y.ZIP", 1}}, {{"X.ZIP", 2}, {"Y.ZIP", 1}}, {{"X.ZIP", 3}, {"Y.ZIP", 2}, {"Z.ZIP", 1}}}},
    {"B", {{{"W.ZIP", 5}}, {{"W.ZIP", 5}}, {{"W.ZIP", 6}}}},
};
// A fourth night, added to whatever the damage left.
const NightLists kAfter = {{"A", {Seen("X.ZIP", 9)}}, {"B", {Seen("W.ZIP", 7)}}};

void AddNight(HistoryNights& nights, std::size_t n) {
  nights.Night(kNights[n].first, kNights[n].second, nullptr, 0,
               {{"TOP10", {kNights[n].first, 1, n > 0, {7}, {false}}}});
}

std::string ThreeNights() {
  HistoryNights nights;
  for (std::size_t n = 0; n < kNights.size(); ++n) AddNight(nights, n);
  return nights.bytes();
}

// What each record of a whole history holds: the night it came with (its
// index in kNights), its kind, and its list's name.
struct Record {
  std::uint64_t at = 0, end = 0;
  history::Kind kind = history::Kind::kCommit;
  std::size_t night = 0;
  std::string list;
};
std::vector<Record> RecordsOf(const std::string& bytes) {
  std::vector<Record> records;
  std::size_t night = 0;
  for (std::uint64_t at = history::kFileHeaderSize; at < bytes.size();) {
    const auto head = history::ParseRecordHeader(history::AsBytes(bytes).subspan(static_cast<std::size_t>(at)));
    EXPECT_TRUE(head);
    if (!head) break;
    Record record{at, at + history::kRecordHeaderSize + head->size, head->kind, night, {}};
    if (head->kind == history::Kind::kListHistory || head->kind == history::Kind::kListChanges) {
      history::Reader in(
          history::AsBytes(bytes).subspan(static_cast<std::size_t>(at) + history::kRecordHeaderSize, head->size));
      history::ListRecordHead list;
      EXPECT_TRUE(history::GetListHead(in, head->kind, list));
      record.list = list.name;
    }
    if (head->kind == history::Kind::kCommit) ++night;
    records.push_back(record);
    at = record.end;
  }
  return records;
}

// Checks what a damaged history still holds: each list at each night that
// the damage did not touch as it was; at one it touched, nothing or the
// list as at an earlier night (the nights after the damage no longer read
// it), never counts it never had. Then a night added to it must leave a
// whole history that holds it.
void CheckHolds(HistoryNights& nights, const std::function<bool(const std::string&, std::size_t)>& touched) {
  {
    const auto history = nights.Open(true);  // may cut, keep aside, write its header again
    for (const auto& [list, counts] : kCounts) {
      for (std::size_t n = 0; n < kNights.size(); ++n) {
        SCOPED_TRACE(list + " at night " + std::to_string(n));
        const Counts got = Files(history->BaselineFor(kNights[n].first + 1, 1).Find(list));
        if (!touched(list, n)) {
          EXPECT_EQ(got, counts[n]);
          continue;
        }
        bool earlier = got.empty();
        for (std::size_t m = 0; m <= n; ++m) earlier = earlier || got == counts[m];
        EXPECT_TRUE(earlier);
      }
    }
  }
  nights.Night(200, kAfter);
  std::vector<HistoryNote> notes;
  const auto again = History::Open(nights.fs(), HistoryPathsFor("ZOLT.HST"), {}, notes);
  for (const HistoryNote& note : notes) ADD_FAILURE() << note.headline << ": " << note.detail;
  ASSERT_FALSE(again->Days().empty());
  EXPECT_EQ(again->Days().back(), 200);
  EXPECT_EQ(Files(again->BaselineFor(201, 1).Find("A")), (Counts{{"X.ZIP", 9}}));
  EXPECT_EQ(Files(again->BaselineFor(201, 1).Find("B")), (Counts{{"W.ZIP", 7}}));
}

TEST(HistoryDamageTest, AChangedByteCostsWhatItsRecordHeld) {
  const std::string whole = ThreeNights();
  const std::vector<Record> records = RecordsOf(whole);
  ASSERT_FALSE(records.empty());
  ASSERT_EQ(records.back().end, whole.size());
  for (std::size_t at = 0; at < whole.size(); ++at) {
    SCOPED_TRACE("byte " + std::to_string(at));
    std::string damaged = whole;
    damaged[at] = static_cast<char>(damaged[at] ^ 0xFF);
    HistoryNights nights;
    nights.files().AddFile("ZOLT.HST", damaged);
    const Record* in = nullptr;
    for (const Record& record : records) {
      if (at >= record.at && at < record.end) in = &record;
    }
    CheckHolds(nights, [&](const std::string& list, std::size_t n) {
      if (in == nullptr) return false;  // the header: nothing
      if (in->kind == history::Kind::kCommit) return in == &records.back() && n == kNights.size() - 1;
      // The list goes back to its record before the damaged one, and the
      // nights after that record's no longer read it.
      std::size_t from = 0;
      for (const Record& record : records) {
        if (record.at < in->at && record.list == in->list) from = record.night + 1;
      }
      return in->list == list && n >= from;
    });
    if (HasFatalFailure()) return;
  }
}

TEST(HistoryDamageTest, CutShortItKeepsEveryNightItHoldsWhole) {
  const std::string whole = ThreeNights();
  std::vector<std::uint64_t> ends;  // of each night's commit
  for (const Record& record : RecordsOf(whole)) {
    if (record.kind == history::Kind::kCommit) ends.push_back(record.end);
  }
  for (std::size_t size = 0; size <= whole.size(); ++size) {
    SCOPED_TRACE("cut to " + std::to_string(size));
    HistoryNights nights;
    nights.files().AddFile("ZOLT.HST", whole.substr(0, size));
    CheckHolds(nights, [&](const std::string&, std::size_t n) { return ends[n] > size; });
    if (HasFatalFailure()) return;
  }
}

// A night run over a file system that loses every write and rename not yet
// synced, stopped at each of its steps in turn: after the power comes back
// the history is the old one or the new one, whole.
TEST(HistoryDamageTest, APowerCutAtAnyStepLeavesTheOldNightsOrTheNew) {
  struct Case {
    const char* what;
    std::size_t before;  // nights of kNights already kept
    std::uint64_t slack;
  };
  for (const Case& c : {Case{"the first night", 0, 1 << 20}, Case{"a night appended", 2, 1 << 20},
                        Case{"a night that writes the file whole again", 2, 0}}) {
    SCOPED_TRACE(c.what);
    std::string old;
    {
      HistoryNights nights;
      for (std::size_t n = 0; n < c.before; ++n) AddNight(nights, n);
      old = nights.bytes();
    }
    for (int step = 1;; ++step) {
      SCOPED_TRACE("power lost at step " + std::to_string(step));
      testing::CrashFileSystem disk;
      if (!old.empty()) disk.AddFile("ZOLT.HST", old);
      HistoryOptions options;
      options.rewriteSlack = c.slack;
      HistoryNights nights(options, &disk);
      disk.FailFrom(step, testing::CrashFileSystem::kAccessDenied);
      AddNight(nights, c.before);
      const bool finished = disk.mutatingCalls() < step;
      disk.Crash();
      std::vector<HistoryNote> notes;
      const auto history = History::Open(disk, HistoryPathsFor("ZOLT.HST"), {}, notes);
      for (const HistoryNote& note : notes) ADD_FAILURE() << note.headline << ": " << note.detail;
      const std::vector<Day> days = history->Days();
      ASSERT_TRUE(days.size() == c.before || days.size() == c.before + 1) << days.size();
      for (std::size_t n = 0; n < days.size(); ++n) {
        EXPECT_EQ(days[n], kNights[n].first);
        EXPECT_EQ(Files(history->BaselineFor(days[n] + 1, 1).Find("A")), kCounts.at("A")[n]);
      }
      if (finished) {
        EXPECT_EQ(days.size(), c.before + 1);
        break;
      }
      ASSERT_LT(step, 200);
    }
  }
}

}  // namespace
}  // namespace zolt
