#include "ranking/key_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "history_fixture.h"

namespace zolt {
namespace {

std::vector<SeenFile> Named(const std::vector<std::string>& names) {
  std::vector<SeenFile> files;
  for (const std::string& name : names) files.push_back(testing::Seen(name, 1));
  return files;
}

// Keys come by the names' bytes, a name before a longer one it begins, and
// the files of one name in the order of the list.
TEST(KeyOrderTest, ByNameThenPlace) {
  struct Case {
    const char* what;
    std::vector<std::string> names;
    std::vector<std::uint32_t> order;
  };
  const std::vector<Case> cases = {
      {"in order already", {"A.ZIP", "B.ZIP", "C.ZIP"}, {0, 1, 2}},
      {"backwards", {"C.ZIP", "B.ZIP", "A.ZIP"}, {2, 1, 0}},
      {"one name thrice, in the list's order", {"X", "A", "X", "X"}, {1, 0, 2, 3}},
      {"a name before a longer one it begins", {"ABC.ZIP", "ABC", "AB"}, {2, 1, 0}},
      {"bytes above 127 after the others", {"\xE4.ZIP", "Z.ZIP", "a.zip"}, {1, 2, 0}},
      {"alike in their first eight bytes", {"FILENAMEZ.ZI", "FILENAMEA.ZI", "FILENAME"}, {2, 1, 0}},
      {"empty names first", {"B", "", "A", ""}, {1, 3, 2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(KeyOrderOf(Named(c.names)), c.order);
  }
}

// Many names come in the order a stable sort by name gives: names alike at
// their start (one bucket of many), names of letters and digits (many
// buckets of few), and names of any bytes (more pairs of first bytes than
// files, bucketed by the first alone).
TEST(KeyOrderTest, ManyNamesAsAStableSortByNameGives) {
  std::uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
  const std::string alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  struct Case {
    const char* what;
    std::function<std::string(int)> name;
  };
  const std::vector<Case> cases = {
      {"alike at their start", [](int i) { return "SAME" + std::to_string((i * 7919) % 97) + ".ZIP"; }},
      {"letters and digits",
       [&](int) {
         std::string name;
         for (int k = 0; k < 8; ++k) name += alphabet[next() % alphabet.size()];
         return name + (next() % 5 == 0 ? ".ZIP" : "");
       }},
      {"any bytes",
       [&](int) {
         std::string name;
         for (std::uint32_t k = 0, length = next() % 13; k < length; ++k) name += static_cast<char>(next() % 256);
         return name;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> names;
    for (int i = 0; i < 3000; ++i) names.push_back(i % 10 == 9 ? names[next() % names.size()] : c.name(i));
    std::vector<std::uint32_t> expected(names.size());
    std::iota(expected.begin(), expected.end(), 0u);
    std::stable_sort(expected.begin(), expected.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return names[a] < names[b]; });
    EXPECT_EQ(KeyOrderOf(Named(names)), expected);
  }
}

}  // namespace
}  // namespace zolt
