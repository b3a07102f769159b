#include "ranking/history.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace zolt {
namespace {

using namespace std::string_literals;

SeenFile File(std::string_view name, std::uint32_t downloads, std::uint32_t ordinal = 0) {
  SeenFile file;
  std::memcpy(file.name, name.data(), name.size());
  file.length = static_cast<std::uint8_t>(name.size());
  file.ordinal = ordinal;
  file.downloads = downloads;
  return file;
}

using Lists = std::vector<std::pair<std::string, std::vector<SeenFile>>>;

// A night on which every list holds the files given, in key order.
void Night(History& history, Day day, Lists lists) {
  for (auto& [name, files] : lists) OrderSeenFiles(files);
  history.Add(day, lists);
}

std::vector<Day> Range(Day from, Day to) {
  std::vector<Day> days;
  for (Day day = from; day <= to; ++day) days.push_back(day);
  return days;
}

std::vector<Day> Concat(std::vector<Day> a, const std::vector<Day>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::string Bytes(const History& history) { return history.Encode(); }

History Decoded(const std::string& bytes) {
  auto decoded = History::Decode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  EXPECT_TRUE(std::holds_alternative<History>(decoded)) << std::get<std::string>(decoded);
  return std::holds_alternative<History>(decoded) ? std::move(std::get<History>(decoded)) : History();
}

// Day 700 is the first of a week (700 = 7 x 100): weeks are 700-706, 707-713...
TEST(HistoryThinning, DailyForTwoWeeksThenWeeklyThenNone) {
  struct Case {
    const char* what;
    Day first, last;  // a snapshot every night from first to last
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
    History history;
    for (Day day = c.first; day <= c.last; ++day) Night(history, day, {{"A", {File("X.ZIP", 1)}}});
    EXPECT_EQ(history.Days(), c.kept);
    EXPECT_EQ(Decoded(Bytes(history)).Days(), c.kept);
  }
}

TEST(HistoryThinning, ARunOnTheSameDayReplacesItsSnapshot) {
  History history;
  Night(history, 700, {{"A", {File("X.ZIP", 1)}}});
  Night(history, 701, {{"A", {File("X.ZIP", 2)}}});
  Night(history, 701, {{"A", {File("X.ZIP", 5)}}});
  EXPECT_EQ(history.Days(), (std::vector<Day>{700, 701}));
  EXPECT_EQ(history.CountsOf("A", "X.ZIP", 0), (std::vector<std::uint32_t>{1, 5}));
}

// The counts a hot run ranks against: per list, the newest snapshot at
// least that many days old that read it.
TEST(HistoryCountsSince, NewestSnapshotOldEnoughForEachList) {
  History history;
  Night(history, 100, {{"A", {File("X.ZIP", 5), File("Y.ZIP", 3)}}});
  Night(history, 105, {{"A", {File("X.ZIP", 9), File("Y.ZIP", 1), File("Z.ZIP", 4)}}, {"B", {File("W.ZIP", 2)}}});
  Night(history, 107, {{"B", {File("W.ZIP", 8)}}});  // A not read that night

  struct Case {
    Day today;
    int days;
    std::vector<std::string> lists;
    Day dayOfA;
    std::vector<std::uint32_t> countsOfA;  // X, Y, Z in key order
  };
  const std::vector<Case> cases = {
      {107, 7, {"A"}, 100, {5, 3, 0}},  // B was first read on day 105
      {107, 2, {"A", "B"}, 105, {9, 1, 4}},
      {107, 1, {"A", "B"}, 105, {9, 1, 4}},  // day 107 read B only: A's counts come from 105
      {100, 1, {}, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.today) + " less " + std::to_string(c.days));
    for (const History& h : {history, Decoded(Bytes(history))}) {
      const History::Since since = h.CountsSince(c.today, c.days);
      EXPECT_EQ(since.lists, c.lists);
      const ListCounts* a = since.Find("A");
      ASSERT_EQ(a != nullptr, !c.countsOfA.empty());
      if (a == nullptr) continue;
      EXPECT_EQ(a->day, c.dayOfA);
      ASSERT_EQ(a->keys.size(), 3u);
      EXPECT_EQ(a->keys[2].view(), "Z.ZIP");
      EXPECT_EQ(std::vector<std::uint32_t>(a->counts.begin(), a->counts.end()), c.countsOfA);
    }
  }
  const History::Since since = history.CountsSince(107, 1);
  EXPECT_EQ(since.Find("B")->counts[0], 2u);
}

TEST(History, FilesOfOneNameInOneListKeepTheirPlaces) {
  std::vector<SeenFile> files = {File("B.ZIP", 1), File("A.ZIP", 2), File("B.ZIP", 3), File("B.ZIP", 4)};
  OrderSeenFiles(files);
  ASSERT_EQ(files.size(), 4u);
  EXPECT_EQ(files[0].view(), "A.ZIP");
  const std::uint32_t inListOrder[] = {1, 3, 4};
  for (std::uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(files[1 + i].view(), "B.ZIP");
    EXPECT_EQ(files[1 + i].ordinal, i);
    EXPECT_EQ(files[1 + i].downloads, inListOrder[i]);
  }
}

TEST(History, AFileNoSnapshotCountsAnyMoreIsForgotten) {
  History history;
  Night(history, 100, {{"A", {File("X.ZIP", 5), File("GONE.ZIP", 7), File("NEVER.ZIP", 0)}}});
  Night(history, 101, {{"A", {File("X.ZIP", 6)}}});
  EXPECT_EQ(history.CountsOf("A", "GONE.ZIP", 0), (std::vector<std::uint32_t>{7, 0}));
  EXPECT_TRUE(history.CountsOf("A", "NEVER.ZIP", 0).empty());  // never downloaded: nothing to keep
  // Day 100 is dropped; 101 stays as the newest at least 90 days old.
  Night(history, 300, {{"A", {File("X.ZIP", 9)}}});
  EXPECT_EQ(history.Days(), (std::vector<Day>{101, 300}));
  EXPECT_TRUE(history.CountsOf("A", "GONE.ZIP", 0).empty());
  EXPECT_EQ(Decoded(Bytes(history)).CountsOf("A", "X.ZIP", 0), (std::vector<std::uint32_t>{6, 9}));
}

// Damage of every kind is found and named, never read as counts.
TEST(HistoryDecode, DamageIsFoundAndNamed) {
  History history;
  Night(history, 100, {{"A", {File("X.ZIP", 5), File("Y.ZIP", 300)}}, {"B", {File("W.ZIP", 2)}}});
  Night(history, 101, {{"A", {File("X.ZIP", 6), File("Y.ZIP", 301)}}});
  const std::string good = Bytes(history);

  auto reChecksummed = [](std::string bytes) {
    const std::span body(reinterpret_cast<const std::uint8_t*>(bytes.data()) + 32, bytes.size() - 32);
    const std::uint64_t sum = Checksum(body);
    for (int i = 0; i < 8; ++i) bytes[24 + static_cast<std::size_t>(i)] = static_cast<char>(sum >> (8 * i));
    return bytes;
  };
  std::string flipped = good;
  flipped[good.size() - 3] ^= 0x10;
  std::string otherVersion = good;
  otherVersion[8] = 3;
  std::string badCount = good;
  badCount[32] = 9;  // nine lists claimed
  struct Case {
    const char* what;
    std::string bytes;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"empty", "", "shorter than its header"},
      {"another file", "ZOLTHISX" + good.substr(8), "not a history of zolt"},
      {"another version", otherVersion, "of version 3, not 2"},
      {"cut short", good.substr(0, good.size() - 1), "cut short or run on"},
      {"run on", good + "x", "cut short or run on"},
      {"a changed byte", flipped, "its checksum does not match"},
      {"counts past the keys, checksum made to match", reChecksummed(badCount), "its contents do not hold together"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto decoded = History::Decode(std::span(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size()));
    ASSERT_TRUE(std::holds_alternative<std::string>(decoded));
    EXPECT_EQ(std::get<std::string>(decoded), c.reason);
  }
}

FileKey Key(std::string list, std::string name, std::uint32_t ordinal = 0) {
  return FileKey{std::move(list), std::move(name), ordinal};
}

// One pass for many files gives what CountsOf gives for each: 0 on a night
// that did not read the file's list or did not hold the file, nothing for a
// file the history does not hold.
TEST(HistoryCountsOfEach, EveryFileAtEverySnapshot) {
  History history;
  Night(history, 100, {{"A", {File("X.ZIP", 5), File("Y.ZIP", 3)}}});
  Night(history, 101, {{"A", {File("X.ZIP", 9), File("X.ZIP", 2, 1)}}, {"B", {File("W.ZIP", 4)}}});
  Night(history, 103, {{"B", {File("W.ZIP", 6)}}});
  const std::vector<FileKey> keys = {Key("A", "X.ZIP"),    Key("B", "W.ZIP"), Key("A", "X.ZIP", 1),
                                     Key("A", "NONE.ZIP"), Key("C", "X.ZIP"), Key("A", "Y.ZIP")};
  const std::vector<std::vector<std::uint32_t>> expected = {{5, 9, 0}, {0, 4, 6}, {0, 2, 0}, {}, {}, {3, 0, 0}};
  for (const History& h : {history, Decoded(Bytes(history))}) {
    EXPECT_EQ(h.CountsOfEach(keys), expected);
    for (std::size_t i = 0; i < keys.size(); ++i) {
      EXPECT_EQ(h.CountsOf(keys[i].listName, keys[i].fileName, keys[i].ordinal), expected[i]) << i;
    }
  }
}

TEST(HistoryBulletins, NewRowsAreThoseTheListBeforeDidNotHold) {
  const std::vector<FileKey> before = {Key("A", "X.ZIP"), Key("A", "Y.ZIP"), Key("B", "X.ZIP", 1)};
  struct Case {
    const char* what;
    std::vector<FileKey> rows;
    std::vector<bool> isNew;
  };
  const std::vector<Case> cases = {
      {"the same files in another order", {Key("B", "X.ZIP", 1), Key("A", "X.ZIP")}, {false, false}},
      {"a name in another list, another ordinal, another name",
       {Key("B", "Y.ZIP"), Key("B", "X.ZIP"), Key("A", "Z.ZIP"), Key("A", "Y.ZIP")},
       {true, true, true, false}},
      {"no rows", {}, {}},
  };
  // The same by the keys' digests, as the store keeps the rows.
  auto digests = [](const std::vector<FileKey>& keys) {
    std::vector<std::uint64_t> out;
    for (const FileKey& key : keys) out.push_back(KeyDigest(key));
    return out;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(NewRows(c.rows, before), c.isNew);
    EXPECT_EQ(NewRows(digests(c.rows), digests(before)), c.isNew);
  }
  EXPECT_EQ(NewRows({Key("A", "X.ZIP")}, {}), std::vector<bool>{true});
  EXPECT_EQ(NewRows(digests({Key("A", "X.ZIP")}), {}), std::vector<bool>{true});
  // Many rows, a digest of 0 among them: a table of its own size finds each.
  std::vector<std::uint64_t> many;
  for (std::uint64_t i = 0; i < 5000; ++i) many.push_back(i * 0x9E3779B97F4A7C15ULL);
  const std::vector<std::uint64_t> half(many.begin(), many.begin() + 2500);
  std::vector<bool> expected(5000, true);
  std::fill(expected.begin(), expected.begin() + 2500, false);
  EXPECT_EQ(NewRows(many, half), expected);
}

// The bulletins travel with the history, each configuration's own, and go
// when no run has written one for longer than the snapshots are kept.
TEST(HistoryBulletins, KeptPerConfigurationUntilTooOld) {
  History history;
  Night(history, 100, {{"A", {File("X.ZIP", 5)}}});
  ListedBulletin top;
  top.day = 100;
  top.fingerprint = 0x0123456789ABCDEFull;
  top.compared = true;
  top.rows = {Key("A", "X.ZIP"), Key("A", "X.ZIP", 3)};
  top.isNew = {true, false};
  history.RecordBulletin("TOP10", top);
  ListedBulletin games;
  games.day = 100;
  games.rows = {Key("GAMES", "DOOM.ZIP")};
  history.RecordBulletin("GAMES", games);
  EXPECT_EQ(history.BulletinOf("NONE"), nullptr);

  const History decoded = Decoded(Bytes(history));
  for (const History* h : {static_cast<const History*>(&history), &decoded}) {
    const ListedBulletin* again = h->BulletinOf("TOP10");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->day, 100);
    EXPECT_EQ(again->fingerprint, 0x0123456789ABCDEFull);
    EXPECT_TRUE(again->compared);
    EXPECT_EQ(again->rows, top.rows);
    EXPECT_EQ(again->isNew, top.isNew);
    ASSERT_NE(h->BulletinOf("GAMES"), nullptr);
    EXPECT_FALSE(h->BulletinOf("GAMES")->compared);
    EXPECT_EQ(h->BulletinOf("GAMES")->isNew, std::vector<bool>{false});
  }
  // 91 days on both stay; a day later they go.
  Night(history, 191, {{"A", {File("X.ZIP", 6)}}});
  EXPECT_NE(history.BulletinOf("TOP10"), nullptr);
  Night(history, 192, {{"A", {File("X.ZIP", 6)}}});
  EXPECT_EQ(history.BulletinOf("TOP10"), nullptr);
  EXPECT_EQ(history.BulletinOf("GAMES"), nullptr);
}

// A base without a list name, and a record without a file name, are kept
// and read back like any other: the board may hold them.
TEST(HistoryDecode, EmptyNamesAreNames) {
  History history;
  Night(history, 100, {{"", {File("", 4), File("X.ZIP", 2)}}, {"A", {File("", 1)}}});
  ListedBulletin listed;
  listed.day = 100;
  listed.rows = {Key("", ""), Key("A", "")};
  history.RecordBulletin("ZOLT", listed);
  const History decoded = Decoded(Bytes(history));
  EXPECT_EQ(decoded.CountsOf("", "", 0), std::vector<std::uint32_t>{4});
  EXPECT_EQ(decoded.CountsOf("A", "", 0), std::vector<std::uint32_t>{1});
  ASSERT_NE(decoded.BulletinOf("ZOLT"), nullptr);
  EXPECT_EQ(decoded.BulletinOf("ZOLT")->rows, listed.rows);
}

// A body's bytes with the header made to fit them, as `version`.
std::string WithHeader(std::string_view body, std::uint32_t version) {
  std::string file = "ZOLTHIST";
  for (int i = 0; i < 4; ++i) file += static_cast<char>(version >> (8 * i));
  file += std::string(4, '\0');
  const std::uint64_t size = body.size();
  const std::uint64_t sum = Checksum(std::span(reinterpret_cast<const std::uint8_t*>(body.data()), body.size()));
  for (int i = 0; i < 8; ++i) file += static_cast<char>(size >> (8 * i));
  for (int i = 0; i < 8; ++i) file += static_cast<char>(sum >> (8 * i));
  return file + std::string(body);
}

// The history of the version before, which kept no bulletins, is read as it
// was; damage in the bulletins is found like any other.
TEST(HistoryDecode, TheVersionBeforeAndDamagedBulletins) {
  // One list "A" of one key X.ZIP (ordinal 0); one snapshot on day 100 that
  // read list 0 and counts 5: runs and counts "0, 5".
  const std::string snapshots =
      "\x01\x01"
      "A"
      "\x01"
      "\x05"
      "X.ZIP"
      "\x00"
      "\x01"
      "\x64\x01\x00\x02\x00\x05"s;
  const History old = Decoded(WithHeader(snapshots, 1));
  EXPECT_EQ(old.Days(), std::vector<Day>{100});
  EXPECT_EQ(old.CountsOf("A", "X.ZIP", 0), std::vector<std::uint32_t>{5});
  EXPECT_EQ(Bytes(old), WithHeader(snapshots + std::string(1, '\0'), 2));  // written as version 2, no bulletins

  // One bulletin "T", day 100, fingerprint 8 bytes, compared, one row A X.ZIP 0 new.
  const std::string bulletin =
      "\x01\x01"
      "T"
      "\x64"
      "12345678"
      "\x01"
      "\x01"
      "\x01"
      "A"
      "\x05"
      "X.ZIP"
      "\x00"
      "\x01"s;
  const History withBulletin = Decoded(WithHeader(snapshots + bulletin, 2));
  ASSERT_NE(withBulletin.BulletinOf("T"), nullptr);
  EXPECT_EQ(withBulletin.BulletinOf("T")->isNew, std::vector<bool>{true});

  struct Case {
    const char* what;
    std::string bytes;
  };
  std::string badFlag = bulletin;
  badFlag.back() = '\x02';
  std::string emptyName = bulletin;
  emptyName[1] = '\0';
  const std::vector<Case> cases = {
      {"bulletins in the version before", WithHeader(snapshots + bulletin, 1)},
      {"a flag that is neither 0 nor 1", WithHeader(snapshots + badFlag, 2)},
      {"an empty configuration name", WithHeader(snapshots + emptyName, 2)},
      {"a row cut short", WithHeader(snapshots + bulletin.substr(0, bulletin.size() - 1), 2)},
      {"two of one name", WithHeader(snapshots + "\x02" + bulletin.substr(1) + bulletin.substr(1), 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto decoded = History::Decode(std::span(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size()));
    ASSERT_TRUE(std::holds_alternative<std::string>(decoded));
    EXPECT_EQ(std::get<std::string>(decoded), "its contents do not hold together");
  }
}

}  // namespace
}  // namespace zolt
