#include "history/store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "history/digests.h"
#include "history_fixture.h"
#include "memory_file_system.h"

namespace zolt {
namespace {

using testing::Counts;
using testing::Files;
using testing::HistoryNights;
using testing::Seen;

constexpr std::nullopt_t kNone = std::nullopt;

std::vector<Day> Range(Day from, Day to) {
  std::vector<Day> days;
  for (Day day = from; day <= to; ++day) days.push_back(day);
  return days;
}

std::vector<Day> Concat(std::vector<Day> a, const std::vector<Day>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Day 700 is the first of a week (700 = 7 x 100): weeks are 700-706, 707-713...
TEST(HistoryNightsTest, DailyForTwoWeeksThenWeeklyThenNone) {
  struct Case {
    const char* what;
    Day first, last;  // a night every day from first to last
    std::vector<Day> kept;
  };
  const std::vector<Case> cases = {
      {"two weeks and a bit: the newest of the week beyond them", 700, 720, Concat({705}, Range(706, 720))},
      {"three weeks beyond the daily ones: the last of each week", 700, 735, Concat({706, 713, 720}, Range(721, 735))},
      // Weekly back to 91 days (809), the newest of a week part daily (882-888) included; and 804, the newest
      // at least 90 days old, for --hot=90.
      {"months", 700, 900, Concat({804, 811, 818, 825, 832, 839, 846, 853, 860, 867, 874, 881, 885}, Range(886, 900))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HistoryNights nights;
    for (Day day = c.first; day <= c.last; ++day)
      nights.Night(day, {{"A", {Seen("X.ZIP", static_cast<std::uint32_t>(day))}}});
    EXPECT_EQ(nights.Open()->Days(), c.kept);
  }
}

// A second run on one day is that day's night: its lists join the day's,
// and its counts are the day's.
TEST(HistoryNightsTest, ASecondRunOnTheSameDayJoinsItsNight) {
  HistoryNights nights;
  nights.Night(700, {{"A", {Seen("X.ZIP", 1)}}});
  nights.Night(701, {{"A", {Seen("X.ZIP", 2)}}});
  nights.Night(701, {{"A", {Seen("X.ZIP", 5)}}, {"B", {Seen("Y.ZIP", 3)}}});
  const auto history = nights.Open();
  EXPECT_EQ(history->Days(), (std::vector<Day>{700, 701}));
  EXPECT_EQ(history->SeriesOf(std::vector<FileKey>{{"A", "X.ZIP", 0}, {"B", "Y.ZIP", 0}}),
            (std::vector<Series>{Series{1, 5}, Series{kNone, 3}}));
}

// A picture's series holds a count only where the night held one: a night
// that left the list out, or found it missing, has none; a list read with
// downloads that does not hold the file (yet) counts it 0.
TEST(HistoryNightsTest, ASeriesHasNoCountWhereTheNightHeldNone) {
  HistoryNights nights;
  nights.Night(700, {{"A", {Seen("X.ZIP", 2), Seen("Y.ZIP", 5)}}, {"B", {Seen("W.ZIP", 1)}}});
  nights.Night(701, {{"A", {Seen("X.ZIP", 3), Seen("Y.ZIP", 5)}}});             // B left out
  nights.Night(702, {{"A", {Seen("X.ZIP", 3), Seen("Y.ZIP", 5)}}, {"B", {}}});  // B's list missing
  nights.Night(703, {{"A", {Seen("X.ZIP", 4), Seen("Y.ZIP", 5), Seen("Z.ZIP", 0)}}, {"B", {Seen("W.ZIP", 6)}}});
  const auto history = nights.Open();
  ASSERT_EQ(history->Days(), (std::vector<Day>{700, 701, 702, 703}));
  const std::vector<FileKey> keys = {
      {"A", "X.ZIP", 0}, {"A", "Y.ZIP", 0}, {"A", "Z.ZIP", 0}, {"B", "W.ZIP", 0}, {"C", "Q.ZIP", 0}};
  const std::vector<Series> expected = {
      Series{2, 3, 3, 4},
      Series{5, 5, 5, 5},
      Series{0, 0, 0, 0},
      Series{1, kNone, kNone, 6},
      Series{kNone, kNone, kNone, kNone},
  };
  EXPECT_EQ(history->SeriesOf(keys), expected);
}

// What a hot run ranks against: for each list, the newest night at least
// the period old that read it.
// Every list ranks against one night, the newest at least the period old;
// a list that night did not read has nothing to rank against, even where an
// older night read it.
TEST(HistoryNightsTest, EveryListRanksAgainstTheOneNightOldEnough) {
  HistoryNights nights;
  nights.Night(100, {{"A", {Seen("X.ZIP", 5), Seen("Y.ZIP", 3)}}});
  nights.Night(105, {{"A", {Seen("X.ZIP", 9), Seen("Y.ZIP", 1), Seen("Z.ZIP", 4)}}, {"B", {Seen("W.ZIP", 2)}}});
  nights.Night(107, {{"B", {Seen("W.ZIP", 8)}}});  // A not read that night
  struct Case {
    Day today;
    int days;
    std::optional<Day> night;
    Counts a, b;  // empty: that night did not read it
  };
  const std::vector<Case> cases = {
      {107, 7, 100, {{"X.ZIP", 5}, {"Y.ZIP", 3}}, {}},  // B was first read on day 105
      {107, 2, 105, {{"X.ZIP", 9}, {"Y.ZIP", 1}, {"Z.ZIP", 4}}, {{"W.ZIP", 2}}},
      {106, 1, 105, {{"X.ZIP", 9}, {"Y.ZIP", 1}, {"Z.ZIP", 4}}, {{"W.ZIP", 2}}},
      {108, 1, 107, {}, {{"W.ZIP", 8}}},  // 107 read B only: A is not ranked against 105
      {100, 1, std::nullopt, {}, {}},
  };
  const auto history = nights.Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.today) + " less " + std::to_string(c.days));
    const Baseline since = history->BaselineFor(c.today, c.days);
    EXPECT_EQ(since.night(), c.night);
    EXPECT_EQ(since.empty(), !c.night);
    EXPECT_EQ(since.Holds("A"), !c.a.empty());
    EXPECT_EQ(Files(since.Find("A")), c.a);
    EXPECT_EQ(Files(since.Find("B")), c.b);
  }
}

// A list as it was costs its night nothing but the digest of its counts:
// no record of it is written, and its counts are as they were. A list whose
// file moved on, or whose counts say otherwise, has its files read.
TEST(HistoryNightsTest, AListAsItWasIsNotWrittenAgain) {
  HistoryNights nights;
  FileInfo file;
  file.kind = FileKind::kRegular;
  file.size = 146 * 2;
  file.modified = 1'000'000'000;  // long before any run
  const std::vector<SeenFile> files = {Seen("A.ZIP", 4), Seen("B.ZIP", 7)};
  nights.Night(100, {{"GEN", files}}, &file, 55);
  const std::string first = nights.bytes();
  std::vector<HistoryNote> notes;
  auto history = nights.Open(true);
  ASSERT_TRUE(history->BeginNight(101, notes));
  const std::vector<std::string> names = {"GEN"};
  history->ExpectBases(names);
  EXPECT_FALSE(history->NeedsFiles("GEN", file));
  FileInfo moved = file;
  moved.modified += 1;
  EXPECT_TRUE(history->NeedsFiles("GEN", moved));
  EXPECT_FALSE(history->AddUnchanged("GEN", file, 56));  // the counts moved: its files are wanted
  EXPECT_TRUE(history->AddUnchanged("GEN", file, 55));
  history->Finish();
  history->Commit(notes);
  EXPECT_TRUE(notes.empty());
  const std::string second = nights.bytes();
  // One record more: the commit.
  ASSERT_EQ(second.substr(0, first.size()), first);
  const auto head = history::ParseRecordHeader(history::AsBytes(second).subspan(first.size()));
  ASSERT_TRUE(head);
  EXPECT_EQ(head->kind, history::Kind::kCommit);
  EXPECT_EQ(first.size() + history::kRecordHeaderSize + head->size, second.size());
  EXPECT_EQ(Files(nights.Open()->BaselineFor(102, 1).Find("GEN")), (Counts{{"A.ZIP", 4}, {"B.ZIP", 7}}));
}

// Night after night of changes, a list's chain is written whole again every
// so often, and the whole file once its dead records outgrow the live ones;
// what it holds stays what the nights said.
TEST(HistoryNightsTest, ChainsAndTheFileAreWrittenWholeAgainAndHoldTheSame) {
  HistoryOptions options;
  options.rewriteSlack = 0;
  HistoryNights nights(options);
  std::uint64_t largest = 0;
  for (Day day = 700; day < 760; ++day) {
    const auto n = static_cast<std::uint32_t>(day - 699);
    nights.Night(day, {{"A", {Seen("X.ZIP", n), Seen("Y.ZIP", 2 * n)}}, {"B", {Seen("W.ZIP", 1)}}});
    largest = std::max<std::uint64_t>(largest, nights.bytes().size());
  }
  const auto history = nights.Open();
  const std::vector<Day> days = history->Days();
  ASSERT_FALSE(days.empty());
  EXPECT_EQ(days.back(), 759);
  // Every night it keeps holds that night's counts.
  const std::vector<Series> series =
      history->SeriesOf(std::vector<FileKey>{{"A", "X.ZIP", 0}, {"A", "Y.ZIP", 0}, {"B", "W.ZIP", 0}});
  for (std::size_t n = 0; n < days.size(); ++n) {
    const auto count = static_cast<std::uint32_t>(days[n] - 699);
    EXPECT_EQ(series[0][n], std::optional<std::uint32_t>(count));
    EXPECT_EQ(series[1][n], std::optional<std::uint32_t>(2 * count));
    EXPECT_EQ(series[2][n], std::optional<std::uint32_t>(1));
  }
  // The file was written whole at least once: it never holds all sixty nights' records.
  EXPECT_LT(nights.bytes().size(), largest * 2);
}

// One run at a time keeps its night: a second finds the lock held, and
// reads without keeping anything.
TEST(HistoryNightsTest, ASecondRunWaitsForTheLockThenKeepsNothing) {
  HistoryNights nights;
  nights.Night(100, {{"A", {Seen("X.ZIP", 1)}}});
  std::vector<HistoryNote> notes;
  auto first = nights.Open(true);
  HistoryOptions options;
  options.wait.limit = std::chrono::milliseconds(0);
  bool told = false;
  options.wait.waiting = [&] { told = true; };
  auto second = History::Open(nights.files(), HistoryPathsFor("ZOLT.HST"), options, notes);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].headline, "History Not Saved");
  EXPECT_EQ(notes[0].detail, "another run of zolt held it for 0 seconds: this night is not kept");
  EXPECT_EQ(second->Days(), (std::vector<Day>{100}));
  ASSERT_TRUE(second->BeginNight(101, notes));
  second->Commit(notes);
  first.reset();  // lets the lock go
  EXPECT_EQ(nights.Open()->Days(), (std::vector<Day>{100}));
  EXPECT_FALSE(nights.files().HasFile("ZOLT.LCK"));
}

// A run that keeps nothing (here: another holds the lock of a history not
// made yet) still has tonight's counts for its pictures, and leaves no file.
TEST(HistoryNightsTest, ANightNotKeptIsStillTonightsForThePictures) {
  HistoryNights nights;
  auto holder = nights.Open(true);
  std::vector<HistoryNote> notes;
  HistoryOptions options;
  options.wait.limit = std::chrono::milliseconds(0);
  auto history = History::Open(nights.files(), HistoryPathsFor("ZOLT.HST"), options, notes);
  ASSERT_TRUE(history->BeginNight(100, notes));
  const std::vector<std::string> names = {"A"};
  history->ExpectBases(names);
  history->AddBase("A", {Seen("X.ZIP", 4)}, nullptr, 1, 0);
  history->Finish();
  EXPECT_EQ(history->Days(), (std::vector<Day>{100}));
  EXPECT_EQ(history->SeriesOf(std::vector<FileKey>{{"A", "X.ZIP", 0}}), (std::vector<Series>{Series{4}}));
  history->Commit(notes);
  EXPECT_FALSE(nights.files().HasFile("ZOLT.HST"));
}

// A wrong clock loses nothing: a date before the newest night keeps
// nothing; a night far ahead is kept but thins nothing, and once the clock
// is right again it is dropped, as if it had never run.
TEST(HistoryNightsTest, AWrongClockLosesNothing) {
  HistoryNights nights;
  for (Day day = 700; day <= 720; ++day) nights.Night(day, {{"A", {Seen("X.ZIP", static_cast<std::uint32_t>(day))}}});
  const std::vector<Day> before = nights.Open()->Days();
  {
    SCOPED_TRACE("back by a day");
    const std::vector<HistoryNote> notes = nights.Night(719, {{"A", {Seen("X.ZIP", 1)}}});
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].detail,
              "the date is before the newest night in the history, 1971-12-22: this night is not kept");
    EXPECT_EQ(nights.Open()->Days(), before);
  }
  // Ahead by three years (a mistyped year), for two nights.
  nights.Night(1800, {{"A", {Seen("X.ZIP", 1800)}}});
  nights.Night(1801, {{"A", {Seen("X.ZIP", 1801)}}});
  EXPECT_EQ(nights.Open()->Days(), Concat(before, {1800, 1801}));
  // The clock is right again.
  const std::vector<HistoryNote> notes = nights.Night(721, {{"A", {Seen("X.ZIP", 721)}}});
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].headline, "History Night Dropped");
  EXPECT_EQ(notes[0].detail, "the night of 1974-12-06 is after today's date, so the clock was wrong then");
  const auto history = nights.Open();
  // 706 is now the newest night of its week beyond the daily ones, 705 goes.
  EXPECT_EQ(history->Days(), Range(706, 721));
  EXPECT_EQ(Files(history->BaselineFor(722, 1).Find("A")), (Counts{{"X.ZIP", 721}}));
  EXPECT_EQ(Files(history->BaselineFor(721, 1).Find("A")), (Counts{{"X.ZIP", 720}}));
}

// The bulletins' last lists, for the preview's marks: kept per
// configuration, dropped when no run has written them for 91 days.
TEST(HistoryNightsTest, EachConfigurationsLastBulletinIsKeptUntilTooOld) {
  HistoryNights nights;
  const ListedBulletin top{100, 42, true, {1, 2, 3}, {false, true, false}};
  nights.Night(100, {{"A", {}}}, nullptr, 0, {{"TOP10", top}});
  nights.Night(101, {{"A", {}}}, nullptr, 0, {{"HOT7", {101, 7, false, {9}, {false}}}});
  {
    const auto history = nights.Open();
    const std::optional<ListedBulletin> got = history->LastBulletin("TOP10");
    ASSERT_TRUE(got);
    EXPECT_EQ(got->rowDigests, top.rowDigests);
    EXPECT_EQ(got->isNew, top.isNew);
    EXPECT_EQ(got->fingerprint, 42u);
    EXPECT_TRUE(got->compared);
    EXPECT_TRUE(history->LastBulletin("HOT7"));
    EXPECT_FALSE(history->LastBulletin("OTHER"));
  }
  nights.Night(192, {{"A", {}}});
  const auto history = nights.Open();
  EXPECT_FALSE(history->LastBulletin("TOP10"));  // 92 days old
  EXPECT_TRUE(history->LastBulletin("HOT7"));
}

// A bulletin of the files the last one listed names that one's rows: the
// night adds a few bytes, and the rows read back whole, new marks and all.
TEST(HistoryNightsTest, ABulletinOfTheSameFilesIsNotWrittenAgain) {
  HistoryNights nights;
  std::vector<std::uint64_t> rows(1000);
  for (std::size_t r = 0; r < rows.size(); ++r) rows[r] = 1000 + r;
  std::vector<bool> isNew(rows.size(), false);
  isNew[3] = true;
  nights.Night(100, {{"A", {}}}, nullptr, 0, {{"TOP10", {100, 5, false, rows, isNew}}});
  const std::size_t first = nights.bytes().size();
  for (Day day = 101; day <= 103; ++day) {
    nights.Night(day, {{"A", {}}}, nullptr, 0, {{"TOP10", {day, 6, true, rows, std::vector<bool>(rows.size())}}});
  }
  EXPECT_LT(nights.bytes().size() - first, 3 * 400u);  // three nights, no 8,000 bytes of rows among them
  const std::optional<ListedBulletin> last = nights.Open()->LastBulletin("TOP10");
  ASSERT_TRUE(last);
  EXPECT_EQ(last->day, 103);
  EXPECT_EQ(last->rowDigests, rows);
  EXPECT_EQ(last->isNew, std::vector<bool>(rows.size(), false));
  // Other files, written out again; marks read with them.
  rows[7] = 7;
  std::vector<bool> seven(rows.size(), false);
  seven[7] = true;
  nights.Night(104, {{"A", {}}}, nullptr, 0, {{"TOP10", {104, 7, true, rows, seven}}});
  const std::optional<ListedBulletin> changed = nights.Open()->LastBulletin("TOP10");
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->rowDigests, rows);
  EXPECT_EQ(changed->isNew, seven);
}

}  // namespace
}  // namespace zolt
