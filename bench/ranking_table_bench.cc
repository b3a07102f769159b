// The ranking table alone: offers that a full table turns away, and whole
// streams of offers (random counts, and keys that only ever rise, so that
// every offer enters) into tables of 10, 1000 and 65535 entries.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "ranking/ranking_table.h"

namespace zolt {
namespace {

constexpr std::size_t kStreamLength = std::size_t{1} << 20;
constexpr std::size_t kPoolSize = std::size_t{1} << 16;  // names and descriptions, reused along the stream

// A stream of offers: its counts, and names and descriptions taken in turn
// from a pool small enough to stay in the cache, so that the time is the
// table's rather than the memory's.
struct Stream {
  std::vector<std::uint32_t> downloads;
  std::vector<std::string> fileNames;
  std::vector<std::string> descriptions;
};

Stream Pooled(std::vector<std::uint32_t> downloads) {
  std::mt19937_64 random(11);
  Stream stream{std::move(downloads), {}, {}};
  for (std::size_t i = 0; i < kPoolSize; ++i) {
    const std::uint64_t bits = random();
    std::string name(8, 'A');
    for (std::size_t c = 0; c < 8; ++c) name[c] = static_cast<char>('A' + (bits >> (5 * c)) % 26);
    stream.fileNames.push_back(name + ".ZIP");
    stream.descriptions.push_back("A file of the bench, forty bytes long " + std::to_string(i % 100));
  }
  return stream;
}

// Counts drawn evenly from the whole 32-bit range.
const Stream& RandomStream() {
  static const Stream stream = [] {
    std::mt19937_64 random(7);
    std::vector<std::uint32_t> downloads(kStreamLength);
    for (std::uint32_t& d : downloads) d = static_cast<std::uint32_t>(random() >> 32);
    return Pooled(std::move(downloads));
  }();
  return stream;
}

// Counts that only rise: every offer enters the table.
const Stream& IncreasingStream() {
  static const Stream stream = [] {
    std::vector<std::uint32_t> downloads(kStreamLength);
    for (std::size_t i = 0; i < kStreamLength; ++i) downloads[i] = static_cast<std::uint32_t>(1 + i);
    return Pooled(std::move(downloads));
  }();
  return stream;
}

void StreamInto(benchmark::State& state, const Stream& stream) {
  const auto capacity = static_cast<std::uint16_t>(state.range(0));
  for (auto _ : state) {
    RankingTable table = CreateRankingTable(capacity);
    for (std::size_t i = 0; i < kStreamLength; ++i) {
      table.Offer(stream.downloads[i], stream.fileNames[i % kPoolSize], stream.descriptions[i % kPoolSize]);
    }
    benchmark::DoNotOptimize(table.entry(1));  // puts the table in order
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kStreamLength));
  // Seconds per offer, shown with an SI prefix ("21n" is 21 ns).
  state.counters["per_offer"] = benchmark::Counter(
      static_cast<double>(kStreamLength), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A whole stream: table creation, every offer, and the sort of the first read.
void BM_StreamRandom(benchmark::State& state) { StreamInto(state, RandomStream()); }
void BM_StreamIncreasing(benchmark::State& state) { StreamInto(state, IncreasingStream()); }

// A table filled well above the counts then offered.
RankingTable FullTable(std::uint16_t capacity) {
  RankingTable table = CreateRankingTable(capacity);
  for (std::uint32_t i = 0; i < 2u * capacity + 4096; ++i) table.Offer(1000000 + i, "FULL.ZIP", "high");
  return table;
}

// One offer of a count below the full table's floor: the MightAccept test, inline.
void BM_OfferRejected(benchmark::State& state) {
  RankingTable table = FullTable(static_cast<std::uint16_t>(state.range(0)));
  std::uint32_t downloads = 7;
  if (table.MightAccept(downloads)) state.SkipWithError("the full table did not raise its floor");
  for (auto _ : state) {
    benchmark::DoNotOptimize(downloads);
    table.Offer(downloads, "LOW.ZIP", "turned away");
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_OfferRejected)->Arg(10)->Arg(1000)->Arg(65535);
BENCHMARK(BM_StreamRandom)->Arg(10)->Arg(1000)->Arg(65535)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamIncreasing)->Arg(10)->Arg(1000)->Arg(65535)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zolt

BENCHMARK_MAIN();
