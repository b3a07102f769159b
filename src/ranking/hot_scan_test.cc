// Hot bulletins over many nights, against a model that keeps every base
// apart: each file's gain is its count tonight less its count at the one
// night the bulletin ranks against, whatever other bases share its list
// name or its file name.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "board_builder.h"
#include "history/store.h"
#include "memory_console.h"
#include "memory_file_system.h"
#include "ranking/file_origins.h"
#include "ranking/scan.h"

namespace zolt {
namespace {

using testing::BaseFields;
using testing::FileFields;

// A base of the simulated board: its list, where that lies, its files'
// names in their order, and the first night it is on the board.
struct SimBase {
  std::string listName;
  std::string listDir;  // empty: the data directory
  std::vector<std::string> names;
  int from = 0;
};

// GEN is two bases of one list name, each with an X.ZIP (the first twice);
// GAMES has an X.ZIP too and is left out by every configuration on some
// nights; NEW comes later.
const std::vector<SimBase> kBases = {
    {"GEN", "", {"X.ZIP", "A.ZIP", "X.ZIP"}, 0},
    {"GEN", "ALT/", {"X.ZIP", "B.ZIP"}, 0},
    {"GAMES", "", {"X.ZIP", "A.ZIP"}, 0},
    {"NEW", "", {"X.ZIP", "C.ZIP"}, 5},
};

// What the model keeps of a night: its day, and each base's counts (none
// for a base it did not read).
struct SimNight {
  Day day = 0;
  std::vector<std::optional<std::vector<std::uint32_t>>> counts;
};

// A file's row as the tests compare them: the description names the base and
// the file's place in it.
std::string Row(std::size_t base, std::size_t place, std::uint32_t gain) {
  return "b" + std::to_string(base) + "f" + std::to_string(place) + "=" + std::to_string(gain);
}

// The rows of a hot bulletin of `days` tonight, from the model's nights:
// nothing when no night is that old.
std::optional<std::vector<std::string>> ModelRows(const std::vector<SimNight>& nights, const SimNight& tonight,
                                                  int days) {
  const SimNight* since = nullptr;
  for (const SimNight& night : nights) {
    if (night.day <= tonight.day - days) since = &night;
  }
  if (since == nullptr) return std::nullopt;
  std::vector<std::string> rows;
  for (std::size_t b = 0; b < kBases.size(); ++b) {
    if (!tonight.counts[b] || !since->counts[b]) continue;
    for (std::size_t p = 0; p < kBases[b].names.size(); ++p) {
      const std::uint32_t now = (*tonight.counts[b])[p];
      const std::uint32_t then = (*since->counts[b])[p];
      if (now > then) rows.push_back(Row(b, p, now - then));
    }
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

std::vector<std::string> TableRows(const RankingTable& table) {
  std::vector<std::string> rows;
  for (std::size_t i = 1; i <= table.count(); ++i) {
    if (i > 1) {
      EXPECT_GE(table.entry(i - 1).downloads, table.entry(i).downloads);
    }
    rows.push_back(table.entry(i).description.str() + "=" + std::to_string(table.entry(i).downloads));
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

// The board of tonight: the bases on it, with their counts.
void WriteBoard(testing::MemoryFileSystem& board, int night, const std::vector<std::vector<std::uint32_t>>& counts) {
  std::vector<BaseFields> bases;
  std::vector<std::pair<std::string, std::vector<FileFields>>> lists;
  for (std::size_t b = 0; b < kBases.size(); ++b) {
    const SimBase& base = kBases[b];
    if (night < base.from) continue;
    bases.push_back({"Base " + std::to_string(b), base.listName, base.listDir,
                     static_cast<std::uint8_t>(base.listDir.empty() ? 0 : 4)});
    std::vector<FileFields> files;
    for (std::size_t p = 0; p < base.names.size(); ++p) {
      const std::string description = "b" + std::to_string(b) + "f" + std::to_string(p);
      files.push_back({base.names[p], description, counts[b][p]});
    }
    board.AddFile((base.listDir.empty() ? "DATA/" : base.listDir) + base.listName + ".DIR",
                  testing::FileListBytes(files));
  }
  board.AddFile("DATA/FBASES.DAT", testing::FileBaseListBytes(bases));
}

TEST(HotNights, EachFileGainsItsOwnDownloadsSinceTheOneNightRankedAgainst) {
  const std::vector<int> periods = {1, 2, 3, 7};
  for (const unsigned seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    auto below = [&](std::uint32_t n) { return static_cast<std::uint32_t>(random() % n); };
    testing::MemoryFileSystem historyFiles;
    std::vector<SimNight> nights;
    std::vector<std::vector<std::uint32_t>> counts;
    for (const SimBase& base : kBases) {
      std::vector<std::uint32_t>& each = counts.emplace_back();
      for (std::size_t p = 0; p < base.names.size(); ++p) each.push_back(below(20));
    }
    Day day = 20000;
    for (int night = 0; night < 30; ++night) {
      SCOPED_TRACE("night " + std::to_string(night));
      // Two nights apart at most three days, so the night a week back is
      // one of the last two weeks', which the history keeps every one of.
      day += static_cast<Day>(night == 0 ? 0 : 1 + below(3));
      for (auto& base : counts) {
        for (std::uint32_t& count : base) count = below(8) == 0 ? below(4) : count + below(5);  // now and then reset
      }
      const bool gamesLeftOut = below(5) == 0;
      SimNight tonight{day, {}};
      for (std::size_t b = 0; b < kBases.size(); ++b) {
        const bool read = night >= kBases[b].from && !(gamesLeftOut && kBases[b].listName == "GAMES");
        tonight.counts.push_back(read ? std::optional(counts[b]) : std::nullopt);
      }
      testing::MemoryFileSystem board;
      WriteBoard(board, night, counts);

      std::vector<HistoryNote> notes;
      const std::unique_ptr<History> history = History::Open(historyFiles, HistoryPathsFor("ZOLT.HST"), {}, notes);
      std::vector<Baseline> baselines;
      for (const int days : periods) baselines.push_back(history->BaselineFor(day, days));
      ASSERT_TRUE(history->BeginNight(day, notes));
      ExclusionList exclusions;
      if (gamesLeftOut) exclusions.Add("GAMES");
      const LeftOutFiles noFiles;
      std::vector<RankingTable> tables;
      tables.reserve(periods.size() + 1);  // the targets point into it
      for (std::size_t t = 0; t <= periods.size(); ++t) tables.emplace_back(100);
      std::vector<ScanTarget> targets = {{&exclusions, &noFiles, &tables.back(), nullptr, "ALL", "ALL.OFF", "ALL.SKP"}};
      for (std::size_t t = 0; t < periods.size(); ++t) {
        targets.push_back({&exclusions, &noFiles, &tables[t], &baselines[t], "HOT", "HOT.OFF", "HOT.SKP"});
      }
      RunSettings settings;
      settings.dataDir = std::string_view("DATA/");
      MemoryConsole console;
      FileOrigins origins;
      ScanFileBasesFor(settings, targets, console, board, history.get(), &origins);
      history->Commit(notes);
      ASSERT_TRUE(notes.empty()) << notes.front().detail;

      for (std::size_t t = 0; t < periods.size(); ++t) {
        SCOPED_TRACE("the last " + std::to_string(periods[t]) + " days");
        const std::optional<std::vector<std::string>> expected = ModelRows(nights, tonight, periods[t]);
        EXPECT_EQ(baselines[t].empty(), !expected);
        if (expected) {
          EXPECT_EQ(TableRows(tables[t]), *expected);
        }
      }
      nights.push_back(std::move(tonight));
    }
  }
}

}  // namespace
}  // namespace zolt
