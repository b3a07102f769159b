#include "ranking/ranking_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace zolt {
namespace {

struct Offered {
  std::int32_t downloads;
  std::string fileName;
  std::string description = {};
};

RankingTable TableAfter(std::uint16_t capacity, const std::vector<Offered>& offers) {
  RankingTable table = CreateRankingTable(capacity);
  for (const Offered& offer : offers)
    Offer(table, FileRecord{std::string_view(offer.fileName), std::string_view(offer.description), offer.downloads});
  return table;
}

// "count name" per entry, top first.
std::vector<std::string> Listing(const RankingTable& table) {
  std::vector<std::string> rows;
  for (std::size_t i = 1; i <= table.count(); ++i) {
    rows.push_back(std::to_string(table.entry(i).downloads) + " " + table.entry(i).fileName.str());
  }
  return rows;
}

struct OrderCase {
  const char* name;
  std::uint16_t capacity;
  std::vector<Offered> offers;
  std::vector<std::string> expected;
};

class RankingOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(RankingOrder, KeepsTheGreatestKeysInDescendingOrder) {
  const OrderCase& c = GetParam();
  const RankingTable table = TableAfter(c.capacity, c.offers);
  EXPECT_EQ(table.capacity(), c.capacity);
  EXPECT_EQ(Listing(table), c.expected);
}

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
        // Zero-filled counts: 100 is above 99 although "100" < "99" as plain text.
        OrderCase{"CountsCompareAsNumbers",
                  4,
                  {{99, "ZZZ"}, {100, "AAA"}, {9, "ZZZ"}, {65535, "A"}},
                  {"65535 A", "100 AAA", "99 ZZZ", "9 ZZZ"}},
        // 32-bit counts keep the same order past five digits.
        OrderCase{"WideCountsCompareAsNumbers",
                  5,
                  {{99999, "B"}, {100000, "A"}, {65536, "Z"}, {2147483647, "A"}, {1000000, "A"}},
                  {"2147483647 A", "1000000 A", "100000 A", "99999 B", "65536 Z"}},
        OrderCase{"LongerNameAboveItsPrefix", 3, {{8, "ABC.ZIP"}, {8, "ABC"}}, {"8 ABC.ZIP", "8 ABC"}},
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
        OrderCase{"EveryCapacityIsAllowed", 65535, {{1, "A"}, {3, "B"}, {2, "C"}}, {"3 B", "2 C", "1 A"}}),
    [](const ::testing::TestParamInfo<OrderCase>& instance) { return std::string(instance.param.name); });

TEST(RankingTable, IdenticalKeysPutTheLaterOfferedFirst) {
  const RankingTable table = TableAfter(3, {{5, "SAME.ZIP", "first"}, {5, "SAME.ZIP", "second"}});
  ASSERT_EQ(table.count(), 2);
  EXPECT_EQ(table.entry(1).description.view(), "second");
  EXPECT_EQ(table.entry(2).description.view(), "first");
}

TEST(RankingTable, IdenticalKeyReplacesTheLastOfAFullTable) {
  const RankingTable table = TableAfter(2, {{5, "SAME.ZIP", "old"}, {9, "TOP.ZIP"}, {5, "SAME.ZIP", "new"}});
  ASSERT_EQ(table.count(), 2);
  EXPECT_EQ(table.entry(2).description.view(), "new");
}

TEST(RankingTable, EntriesCopyTheRecordFields) {
  const RankingTable table = TableAfter(1, {{65535, "BIG.ARJ", "A description"}});
  ASSERT_EQ(table.count(), 1);
  EXPECT_EQ(table.entry(1).fileName.view(), "BIG.ARJ");
  EXPECT_EQ(table.entry(1).description.view(), "A description");
  EXPECT_EQ(table.entry(1).downloads, 65535);
}

// Against the rule stated as a whole: of everything offered, the `capacity`
// greatest keys, descending, identical keys latest offered first.
TEST(RankingTable, AgreesWithSortingEverythingOffered) {
  std::mt19937 random(20240613);
  const std::vector<std::string> names = {"A",
                                          "AB",
                                          "ABC.ZIP",
                                          "B",
                                          "ZIP.ZIP",
                                          "\xE1"
                                          "BER.LZH"};
  for (int round = 0; round < 200; ++round) {
    const auto capacity = static_cast<std::uint16_t>(1 + random() % 8);
    std::vector<Offered> offers;
    const int length = static_cast<int>(random() % 20);
    for (int i = 0; i < length; ++i) {
      const auto downloads = static_cast<std::uint16_t>(random() % 3 == 0 ? random() % 65536 : 1 + random() % 4);
      offers.push_back({downloads, names[random() % names.size()], std::to_string(i)});
    }

    std::vector<std::size_t> order(offers.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    auto key = [&](std::size_t i) {
      std::string digits = std::to_string(offers[i].downloads);
      return std::basic_string<unsigned char>(5 - digits.size(), '0') +
             std::basic_string<unsigned char>(digits.begin(), digits.end()) +
             std::basic_string<unsigned char>(offers[i].fileName.begin(), offers[i].fileName.end());
    };
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return key(a) != key(b) ? key(a) > key(b) : a > b; });
    order.resize(std::min<std::size_t>(order.size(), capacity));

    const RankingTable table = TableAfter(capacity, offers);
    ASSERT_EQ(table.count(), order.size()) << "round " << round;
    for (std::size_t i = 1; i <= table.count(); ++i) {
      EXPECT_EQ(table.entry(i).description.view(), offers[order[i - 1u]].description)
          << "round " << round << " entry " << i;
    }
  }
}

}  // namespace
}  // namespace zolt
