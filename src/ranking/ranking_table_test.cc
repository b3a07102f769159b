#include "ranking/ranking_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace zolt {
namespace {

using namespace std::string_literals;

// One call of Offer, in argument order. The description defaults to empty so that cases about
// order alone can be written as {5, "A"}.
struct Offered {
  std::uint32_t downloads;
  std::string fileName;
  std::string description = {};
};

// Offers everything in sequence without asking MightAccept first, so whatever does not fit has to
// be dropped by Offer itself.
RankingTable TableAfter(std::uint16_t capacity, const std::vector<Offered>& offers) {
  RankingTable table = CreateRankingTable(capacity);
  for (const Offered& offer : offers) table.Offer(offer.downloads, offer.fileName, offer.description);
  return table;
}

// "count name" per entry, top first.
std::vector<std::string> Listing(const RankingTable& table) {
  std::vector<std::string> rows;
  // Entries are numbered from 1, so the last one is entry(count()), and an empty table gives no
  // rows.
  for (std::size_t i = 1; i <= table.count(); ++i) {
    const RankEntry entry = table.entry(i);
    rows.push_back(std::to_string(entry.downloads) + " " + entry.fileName.str());
  }
  return rows;
}

// `offers` go in from left to right, and `expected` is written in the form Listing gives, so a row
// must match in count, name and position.
struct OrderCase {
  const char* name;
  std::uint16_t capacity;
  std::vector<Offered> offers;
  std::vector<std::string> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// OrderCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class RankingOrder : public ::testing::TestWithParam<OrderCase> {};

// The capacity is checked as well as the rows: it must be the number asked for even where fewer
// files were offered.
TEST_P(RankingOrder, KeepsTheGreatestKeysInDescendingOrder) {
  const OrderCase& c = GetParam();
  const RankingTable table = TableAfter(c.capacity, c.offers);
  EXPECT_EQ(table.capacity(), c.capacity);
  EXPECT_EQ(Listing(table), c.expected);
}

// In the first case 5 A falls out of three places, and of the two nines D goes above B. Names with
// NUL bytes need the `s` suffix, since a plain literal would end at its first NUL when made a
// std::string. "\x81" stands apart from "BC.ZIP" because B and C are hex digits and would be read
// into the escape. The last case offers the greatest count and twelve 0xFF bytes, the greatest key
// there is, and capacity 0 must still refuse it.
INSTANTIATE_TEST_SUITE_P(
    Cases, RankingOrder,
    ::testing::Values(
        OrderCase{"EqualCountsByDescendingName", 3, {{5, "A"}, {9, "B"}, {7, "C"}, {9, "D"}}, {"9 D", "9 B", "7 C"}},
        OrderCase{"SmallerNameAfterEqualCount", 3, {{9, "B"}, {9, "A"}}, {"9 B", "9 A"}},
        OrderCase{"FullTableDropsTheLowest", 2, {{10, "A"}, {5, "B"}, {7, "C"}}, {"10 A", "7 C"}},
        OrderCase{"FullTableDropsALowerNewcomer", 2, {{10, "A"}, {7, "C"}, {5, "B"}}, {"10 A", "7 C"}},
        OrderCase{"CapacityOneKeepsTheGreater", 1, {{3, "A"}, {4, "B"}}, {"4 B"}},
        OrderCase{"CapacityOneKeepsTheFirstWhenGreater", 1, {{4, "B"}, {3, "A"}}, {"4 B"}},
        OrderCase{"NamesDescendWhateverTheOfferOrder",
                  5,
                  {{12, "ALPHA.ZIP"}, {12, "BETA.ZIP"}},
                  {"12 BETA.ZIP", "12 ALPHA.ZIP"}},
        OrderCase{"NamesDescendWhateverTheOfferOrderReversed",
                  5,
                  {{12, "BETA.ZIP"}, {12, "ALPHA.ZIP"}},
                  {"12 BETA.ZIP", "12 ALPHA.ZIP"}},
        // 100 is above 99 although "100" < "99" as plain text; counts go past 16 bits.
        OrderCase{"CountsCompareAsNumbers",
                  6,
                  {{99, "ZZZ"}, {100, "AAA"}, {9, "ZZZ"}, {65535, "A"}, {4294967295u, "A"}, {65536, "A"}},
                  {"4294967295 A", "65536 A", "65535 A", "100 AAA", "99 ZZZ", "9 ZZZ"}},
        OrderCase{"LongerNameAboveItsPrefix", 3, {{8, "ABC.ZIP"}, {8, "ABC"}}, {"8 ABC.ZIP", "8 ABC"}},
        // A trailing NUL still makes the longer name the greater one.
        OrderCase{"NulEndedNameAboveItsPrefix",
                  3,
                  {{8, "AB\0"s}, {8, "AB"}, {8, "AB\0\0"s}},
                  {"8 AB\0\0"s, "8 AB\0"s, "8 AB"}},
        // Bytes above 127 are greater than every ASCII letter.
        OrderCase{"NameBytesAreUnsigned",
                  3,
                  {{8, "ZIP.ZIP"},
                   {8,
                    "\x81"
                    "BC.ZIP"},
                   {8, "a.zip"}},
                  {"8 \x81"
                   "BC.ZIP",
                   "8 a.zip", "8 ZIP.ZIP"}},
        // The name is stored cut to 12 bytes, and compared as stored.
        OrderCase{"NamesCutToTwelveBytes",
                  3,
                  {{8, "ABCDEFGHIJKLMN"}, {8, "ABCDEFGHIJKL"}},
                  {"8 ABCDEFGHIJKL", "8 ABCDEFGHIJKL"}},
        OrderCase{"EveryCapacityIsAllowed", 65535, {{1, "A"}, {3, "B"}, {2, "C"}}, {"3 B", "2 C", "1 A"}},
        OrderCase{
            "CapacityZeroTakesNothing", 0, {{4294967295u, "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"}}, {}}),
    [](const ::testing::TestParamInfo<OrderCase>& testCase) { return std::string(testCase.param.name); });

// Count and name are equal here, so the order of the offers decides, and the descriptions show
// which offer is which.
TEST(RankingTable, IdenticalKeysPutTheLaterOfferedFirst) {
  const RankingTable table = TableAfter(3, {{5, "SAME.ZIP", "first"}, {5, "SAME.ZIP", "second"}});
  ASSERT_EQ(table.count(), 2);
  EXPECT_EQ(table.entry(1).description.view(), "second");
  EXPECT_EQ(table.entry(2).description.view(), "first");
}

// Before the third offer the table is full with 9 TOP.ZIP and 5 "old". The new key ties with "old"
// on count and name but was offered later, so it ranks above it and pushes it out.
TEST(RankingTable, IdenticalKeyReplacesTheLastOfAFullTable) {
  const RankingTable table = TableAfter(2, {{5, "SAME.ZIP", "old"}, {9, "TOP.ZIP"}, {5, "SAME.ZIP", "new"}});
  ASSERT_EQ(table.count(), 2);
  EXPECT_EQ(table.entry(2).description.view(), "new");
}

TEST(RankingTable, EntriesCopyTheRecordFields) {
  // Ten characters more than the 60 a description is expected to keep, so the second entry shows
  // the cut while the first shows a text kept whole.
  const std::string longDescription(70, 'd');
  const RankingTable table = TableAfter(2, {{65535, "BIG.ARJ", "A description"}, {7, "CUT.ZIP", longDescription}});
  ASSERT_EQ(table.count(), 2);
  EXPECT_EQ(table.entry(1).fileName.view(), "BIG.ARJ");
  EXPECT_EQ(table.entry(1).description.view(), "A description");
  EXPECT_EQ(table.entry(1).downloads, 65535u);
  EXPECT_EQ(table.entry(2).description.view(), longDescription.substr(0, 60));
}

// Covers the free function Offer, which takes a whole record. Its fields come in another order
// than the member's arguments, name and description before the count, so a mix-up would show in
// the three checks.
TEST(RankingTable, OffersAFileRecord) {
  RankingTable table = CreateRankingTable(1);
  Offer(table, FileRecord{"ZIPPY.ZIP", "Zipper", 42});
  ASSERT_EQ(table.count(), 1);
  EXPECT_EQ(table.entry(1).fileName.view(), "ZIPPY.ZIP");
  EXPECT_EQ(table.entry(1).description.view(), "Zipper");
  EXPECT_EQ(table.entry(1).downloads, 42u);
}

// A full table raises its floor at the latest after 4096 more accepted
// offers (or `capacity`, when greater); below the floor's count nothing can
// enter, on it the name decides.
TEST(RankingTable, MightAcceptTurnsAwayCountsBelowAFullTable) {
  RankingTable table = CreateRankingTable(2);
  // A table that still has room has no floor, so even a count of 1 may enter.
  EXPECT_TRUE(table.MightAccept(1));
  // Four offers for two places leave 40 D above 30 C, so 30 becomes the count that decides from
  // here on.
  for (const Offered& offer : std::vector<Offered>{{10, "A"}, {20, "B"}, {30, "C", "old"}, {40, "D"}}) {
    table.Offer(offer.downloads, offer.fileName, offer.description);
  }
  // A 29 can no longer reach the top two, so these offers leave the listing as it is and merely
  // give the table occasion to raise its floor. The bound of 4096 makes a floor that never rises
  // fail the next check instead of looping for ever.
  for (int offers = 0; offers < 4096 && table.MightAccept(29); ++offers) table.Offer(29, "LOW", "");
  EXPECT_FALSE(table.MightAccept(29));
  // The floor's own count must still be let through, because a greater name, or the same name
  // offered later, can win on it.
  EXPECT_TRUE(table.MightAccept(30));
  table.Offer(30, "B", "");     // below "C" on the same count
  table.Offer(30, "C", "new");  // identical to the last entry, so above it
  EXPECT_EQ(Listing(table), (std::vector<std::string>{"40 D", "30 C"}));
  EXPECT_EQ(table.entry(2).description.view(), "new");
}

// Takes the two ends of the name length, none and the full 12 bytes, where a wrongly found end of
// the name would show. The empty name comes first because its count of 9 outweighs the other's 7.
TEST(RankingTable, RankedReadsAnEntryInPlace) {
  const RankingTable table = TableAfter(2, {{7, "ABCDEFGHIJKL", "twelve bytes"}, {9, "", "no name"}});
  const RankingTable::RankedFile first = table.Ranked(1);
  EXPECT_EQ(first.downloads(), 9u);
  EXPECT_EQ(first.fileName(), "");
  EXPECT_EQ(first.description(), "no name");
  const RankingTable::RankedFile second = table.Ranked(2);
  EXPECT_EQ(second.fileName(), "ABCDEFGHIJKL");
  EXPECT_EQ(second.description(), "twelve bytes");
}

}  // namespace

// Starts the offer numbers `left` short of their end.
struct RankingTableProbe {
  static void NearTheLastOfferNumber(RankingTable& table, std::uint64_t left) {
    table.nextOfferNumber_ = RankingTable::kOfferNumbers - left;
  }
  // The entries the table has memory for.
  static std::size_t Room(const RankingTable& table) { return table.allocated_; }
};

namespace {

// The room grows with the offers taken, 16 entries first and doubling, up to
// capacity + max(capacity / 2, 4096): what a table of 65535 costs before a
// file enters is nothing, and on a board of 9 files 16 entries.
TEST(RankingTable, RoomGrowsWithTheOffersTaken) {
  struct Case {
    std::uint16_t capacity;
    std::size_t offers;
    std::size_t room;
  };
  for (const Case& c : std::vector<Case>{{65535, 0, 0},
                                         {65535, 1, 16},
                                         {65535, 9, 16},
                                         {65535, 16, 16},
                                         {65535, 17, 32},
                                         {65535, 1000, 1024},
                                         {65535, 70000, 98302},
                                         {1, 5000, 4097},
                                         {0, 100, 0}}) {
    SCOPED_TRACE(testing::Message() << "capacity " << c.capacity << ", " << c.offers << " offers");
    RankingTable table = CreateRankingTable(c.capacity);
    for (std::size_t i = 0; i < c.offers; ++i) {
      table.Offer(static_cast<std::uint32_t>(i + 1), "F" + std::to_string(i), std::to_string(i));
    }
    EXPECT_EQ(RankingTableProbe::Room(table), c.room);
    if (c.capacity > 0 && c.offers > 0) {
      EXPECT_EQ(table.entry(1).description.view(), std::to_string(c.offers - 1));
    }
  }
}

// Growing is not trimming: a table of 10 (room for 4106) keeps every offer
// until its room is full, and only then raises its floor, to the 10th
// greatest of counts 1 to 4106.
TEST(RankingTable, TrimsOnlyOnceTheWholeRoomIsFull) {
  RankingTable table = CreateRankingTable(10);
  for (std::uint32_t count = 1; count <= 4105; ++count) table.Offer(count, "F", "");
  EXPECT_EQ(table.AcceptFloor(), 0u);
  table.Offer(4106, "F", "");
  EXPECT_EQ(table.AcceptFloor(), 4097u);
  EXPECT_EQ(Listing(table).front(), "4106 F");
}

// When the offer numbers run out the held keys are numbered afresh: ties keep
// their order, later offers still go above identical earlier ones, and the
// floor of a trimmed table moves with the keys.
TEST(RankingTable, OfferNumbersRunningOutKeepTheOrder) {
  // Eight offers follow in two groups of five and three. A `left` of 1 puts the end of the numbers
  // near the first offer, 5 puts it about where the midway read falls, and 9 puts it beyond the
  // last offer, as a run for comparison. Each is tried with and without the read, since reading
  // trims and orders the table.
  for (const bool readMidway : {false, true}) {
    for (const std::uint64_t left : {1u, 2u, 3u, 5u, 6u, 9u}) {
      SCOPED_TRACE(testing::Message() << "left " << left << (readMidway ? ", read midway" : ""));
      RankingTable table = CreateRankingTable(4);
      RankingTableProbe::NearTheLastOfferNumber(table, left);
      for (const Offered& offer : std::vector<Offered>{
               {5, "SAME", "1"}, {5, "SAME", "2"}, {9, "TOP", "3"}, {5, "SAME", "4"}, {5, "SAME", "5"}}) {
        table.Offer(offer.downloads, offer.fileName, offer.description);
      }
      // A read trims the five to four, and the floor becomes "2".
      if (readMidway) {
        // After five offers the order is "3" (count 9), then the ties from latest to earliest:
        // "5", "4", "2", "1". Four places leave "1" out, so "2" is last.
        EXPECT_EQ(table.entry(4).description.view(), "2");
      }
      // "6" and "8" tie with the held keys and must go above them, while "7" has a lower count
      // than the four already held and must not enter.
      for (const Offered& offer : std::vector<Offered>{{5, "SAME", "6"}, {4, "LOW", "7"}, {5, "SAME", "8"}}) {
        table.Offer(offer.downloads, offer.fileName, offer.description);
      }
      std::vector<std::string> rows;
      for (std::size_t i = 1; i <= table.count(); ++i) rows.push_back(table.entry(i).description.str());
      // The same four rows are expected for each `left`, read midway or not: "3" by its count,
      // then the three latest of the ties.
      EXPECT_EQ(rows, (std::vector<std::string>{"3", "8", "6", "5"}));
    }
  }
}

// ---------------------------------------------------------------------------
// Differential: the table against the rules stated as a whole (sort every
// offer, keep the first `capacity`), on many offer sequences.

// Byte by byte as unsigned values, a prefix being the smaller.
bool NameBelow(const std::string& a, const std::string& b) {
  // Plain char may be signed, and then byte 0x80 would count as -128 and sort below "A". The cast
  // makes it 128.
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  });
}

// "downloads/name/offer index" of the `capacity` greatest keys among the
// first `offered` offers, top first. Names are stored cut to 12 bytes.
std::vector<std::string> ReferenceRows(const std::vector<Offered>& offers, std::size_t offered, std::size_t capacity) {
  // Sorts offer indexes rather than the offers, because the index is itself the last part of the
  // key.
  std::vector<std::size_t> order(offered);
  for (std::size_t i = 0; i < offered; ++i) order[i] = i;
  auto stored = [&](std::size_t i) { return offers[i].fileName.substr(0, 12); };
  // Count first, then stored name, both descending, then the later offer. Offers 9 B, 9 A, 9 B
  // come out as indexes 2, 0, 1. Two different indexes never compare equal, so the result is fixed
  // although std::sort is not stable.
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (offers[a].downloads != offers[b].downloads) return offers[a].downloads > offers[b].downloads;
    const std::string nameA = stored(a), nameB = stored(b);
    // The arguments are swapped to make the names descend.
    if (nameA != nameB) return NameBelow(nameB, nameA);
    return a > b;
  });
  // Without the minimum, resizing to a capacity above the number of offers would add zeros, and
  // offer 0 would be listed again and again.
  order.resize(std::min(order.size(), capacity));
  std::vector<std::string> rows;
  for (const std::size_t i : order) {
    rows.push_back(std::to_string(offers[i].downloads) + "/" + stored(i) + "/" + offers[i].description);
  }
  return rows;
}

// The first row where the table and `expected` differ, or nothing.
std::optional<std::string> FirstDifference(const RankingTable& table, const std::vector<std::string>& expected) {
  // The counts are compared first, which keeps expected[i - 1] below within range.
  if (table.count() != expected.size()) {
    return "count " + std::to_string(table.count()) + ", expected " + std::to_string(expected.size());
  }
  for (std::size_t i = 1; i <= table.count(); ++i) {
    const RankEntry entry = table.entry(i);
    const std::string row =
        std::to_string(entry.downloads) + "/" + entry.fileName.str() + "/" + entry.description.str();
    // Entries count from 1 and the expected rows from 0, so entry 1 is held against expected[0].
    if (row != expected[i - 1]) return "entry " + std::to_string(i) + " is " + row + ", expected " + expected[i - 1];
  }
  return std::nullopt;
}

// Names that sit close together in the order: prefixes of one another, NUL
// bytes inside and at the end, bytes above 127, 12 bytes and more.
const std::vector<std::string> kTrickyNames = {"",
                                               "A",
                                               "A\0"s,
                                               "A\0\0"s,
                                               "A\0B"s,
                                               "AB",
                                               "ABC",
                                               "ABC.ZIP",
                                               "B",
                                               "\x7F",
                                               "\x80",
                                               "\xFF",
                                               "\xFF\xFF",
                                               "\xE1"
                                               "BER.LZH",
                                               "ZZZZZZZZZZZY",
                                               "ZZZZZZZZZZZZ",
                                               "ZZZZZZZZZZZZ\x01",
                                               "ZZZZZZZZZZZZZZ"};

// Half of the names come from the short fixed list, so equal names turn up often and the offer
// order gets to decide. The others have 0 to 12 bytes out of six values, which makes shared
// prefixes likely.
std::string RandomName(std::mt19937& random) {
  if (random() % 2 == 0) return kTrickyNames[random() % kTrickyNames.size()];
  // An array of single characters has no closing NUL, so `sizeof kBytes` is 6 and the NUL listed
  // first is as likely as the others.
  static const char kBytes[] = {'\0', 'A', 'B', '\x7F', '\x80', '\xFF'};
  std::string name(random() % 13, 'A');
  for (char& ch : name) ch = kBytes[random() % sizeof kBytes];
  return name;
}

// One kind of offer stream. Each capacity gets `rounds` tables, and each table gets `offers` newly
// made offers.
struct Sequence {
  const char* name;
  std::vector<std::uint16_t> capacities;
  std::size_t offers;
  int rounds;
  // The count of offer i of `offers`.
  std::function<std::uint32_t(std::mt19937&, std::size_t, std::size_t)> downloads;
  bool sameName = false;  // every offer the same name: all keys tie but for offer order
};

void PrintTo(const Sequence& s, std::ostream* os) { *os << s.name; }

class RankingAgainstSorting : public ::testing::TestWithParam<Sequence> {};

TEST_P(RankingAgainstSorting, HoldsTheGreatestOfEverythingOffered) {
  const Sequence& s = GetParam();
  // The fixed seed makes a failure repeatable. One generator runs on through the capacities and
  // rounds, so adding or reordering them changes the offers of those that follow.
  std::mt19937 random(20240613);
  for (const std::uint16_t capacity : s.capacities) {
    for (int round = 0; round < s.rounds; ++round) {
      std::vector<Offered> offers;
      for (std::size_t i = 0; i < s.offers; ++i) {
        // A braced list is evaluated from left to right, so the count is drawn before the name
        // with any compiler and the sequence stays the same. The description is the offer's index,
        // which ReferenceRows puts in its rows to tell identical keys apart.
        offers.push_back(
            {s.downloads(random, i, s.offers), s.sameName ? "SAME.ZIP" : RandomName(random), std::to_string(i)});
      }
      RankingTable table = CreateRankingTable(capacity);
      // Read midway too: a read puts the entries in order, and later offers must still land right.
      const std::size_t checkpoint = s.offers / 3;
      for (std::size_t i = 0; i < offers.size(); ++i) {
        // This runs before offer i is made: with 40 offers the checkpoint is 13, and the reference
        // covers offers 0 to 12.
        if (i == checkpoint) {
          ASSERT_EQ(FirstDifference(table, ReferenceRows(offers, i, capacity)), std::nullopt)
              << "capacity " << capacity << " round " << round << " after " << i << " offers";
        }
        // As the scan will: a count turned away is not offered at all.
        if (table.MightAccept(offers[i].downloads)) {
          // The reference still counts the offers turned away, so a wrong refusal shows up as a
          // missing row.
          table.Offer(offers[i].downloads, offers[i].fileName, offers[i].description);
        }
      }
      ASSERT_EQ(FirstDifference(table, ReferenceRows(offers, offers.size(), capacity)), std::nullopt)
          << "capacity " << capacity << " round " << round;
    }
  }
}

// Counts from 1 to 4: 20000 offers give about 5000 of each, so the names and the offer order do
// most of the deciding.
std::uint32_t FewCounts(std::mt19937& random, std::size_t, std::size_t) { return 1 + random() % 4; }
// About a quarter are small counts from 1 to 8, which tie often, and the rest span 32 bits. The
// cast is there because the generator's result type may be wider than 32 bits, though its values
// are not.
std::uint32_t AnyCount(std::mt19937& random, std::size_t, std::size_t) {
  return random() % 4 == 0 ? 1 + random() % 8 : static_cast<std::uint32_t>(random());
}
// Offers 0 to 2 get count 1, offers 3 to 5 count 2 and so on. Each new count beats what is held,
// so a full table keeps replacing its entries.
std::uint32_t Increasing(std::mt19937&, std::size_t i, std::size_t) { return 1 + static_cast<std::uint32_t>(i / 3); }
// Of 40 offers the first gets 1 + 40 / 3 = 14 and the last 1 + 1 / 3 = 1. The best come first, so
// once the table is full later offers rank below it and MightAccept has much to refuse.
std::uint32_t Decreasing(std::mt19937&, std::size_t i, std::size_t n) {
  return 1 + static_cast<std::uint32_t>((n - i) / 3);
}
// Together with `sameName` just the offer order is left: of 40 offers a table of three must hold
// 39, 38 and 37.
std::uint32_t OneCount(std::mt19937&, std::size_t, std::size_t) { return 7; }

// Tables this small are full after three offers at most, so nearly the whole sequence of 40 meets
// a full table.
const std::vector<std::uint16_t> kSmall = {1, 2, 3};

// 700 offers never fill a table of 1000, so that case tests the ordering without anything being
// dropped. The full-size cases use 65535, the greatest capacity 16 bits can hold, and offer
// several times as many files.
INSTANTIATE_TEST_SUITE_P(Sequences, RankingAgainstSorting,
                         ::testing::Values(Sequence{"SmallTablesManyTies", kSmall, 40, 300, FewCounts},
                                           Sequence{"SmallTablesAnyCount", kSmall, 40, 300, AnyCount},
                                           Sequence{"SmallTablesIncreasing", kSmall, 40, 50, Increasing},
                                           Sequence{"SmallTablesDecreasing", kSmall, 40, 50, Decreasing},
                                           Sequence{"SmallTablesIdenticalKeys", kSmall, 40, 5, OneCount, true},
                                           Sequence{"ThousandManyTies", {1000}, 20000, 2, FewCounts},
                                           Sequence{"ThousandAnyCount", {1000}, 20000, 2, AnyCount},
                                           Sequence{"ThousandIncreasing", {1000}, 20000, 1, Increasing},
                                           Sequence{"ThousandDecreasing", {1000}, 20000, 1, Decreasing},
                                           Sequence{"ThousandIdenticalKeys", {1000}, 5000, 1, OneCount, true},
                                           Sequence{"FewerOffersThanRoom", {1000, 65535}, 700, 3, AnyCount},
                                           Sequence{"FullSizeAnyCount", {65535}, 300000, 1, AnyCount},
                                           Sequence{"FullSizeManyTies", {65535}, 300000, 1, FewCounts},
                                           Sequence{"FullSizeIncreasing", {65535}, 300000, 1, Increasing},
                                           Sequence{"FullSizeDecreasing", {65535}, 200000, 1, Decreasing}),
                         [](const ::testing::TestParamInfo<Sequence>& testCase) {
                           // GoogleTest wants these names unique within the suite and made of
                           // letters, digits and underscores.
                           return std::string(testCase.param.name);
                         });

}  // namespace
}  // namespace zolt
