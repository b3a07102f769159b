// The bulletin writer alone: a full table of 65535 entries (and one of 10)
// written as a bulletin into a file system that keeps nothing, so the time is
// the formatting of the rows rather than the disk's.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "bulletin/bulletin.h"
#include "core/run_settings.h"
#include "files/file_system.h"
#include "ranking/ranking_table.h"
#include "terminal/plain_console.h"

namespace zolt {
namespace {

// Takes every write and forgets it; the bulletin's path is never there, and
// the calls the writer does not make go to the system's file system.
class DiscardingFileSystem : public ForwardingFileSystem {
 public:
  DiscardingFileSystem() : ForwardingFileSystem(SystemFileSystem()) {}

  int GetPathInfo(const std::string&, FileInfo& info) override {
    info = FileInfo{};
    return 0;
  }
  int Resolve(const std::string& path, std::string& resolved) override {
    resolved = path;
    return 0;
  }
  int CreateBeside(const std::string& target, std::string& tempPath, FileHandle& handle) override {
    tempPath = target + ".new";
    handle = 3;
    return 0;
  }
  int Write(FileHandle, std::span<const std::uint8_t> bytes, std::size_t& put) override {
    written_ += bytes.size();
    put = bytes.size();
    return 0;
  }
  int Sync(FileHandle) override { return 0; }
  int Close(FileHandle) override { return 0; }
  int Rename(const std::string&, const std::string&) override { return 0; }
  int Remove(const std::string&) override { return 0; }

  std::uint64_t written() const { return written_; }

 private:
  std::uint64_t written_ = 0;
};

// A full table of `capacity` entries with five-digit counts, 12-byte names
// and descriptions of 30 to 59 bytes, already in order.
RankingTable FullTable(std::uint16_t capacity) {
  RankingTable table = CreateRankingTable(capacity);
  const std::string description(60, 'd');
  for (std::uint32_t i = 0; i < capacity; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "%08X.ZIP", i);
    table.Offer(10000 + i, name, std::string_view(description).substr(0, 30 + i % 30));
  }
  benchmark::DoNotOptimize(table.entry(1));  // puts the table in order
  return table;
}

void BM_WriteBulletin(benchmark::State& state) {
  const RankingTable table = FullTable(static_cast<std::uint16_t>(state.range(0)));
  RunSettings settings;
  settings.bulletinDir = std::string_view("BULL/");
  settings.bulletinFileName = std::string_view("TOPTEN.asc");
  settings.bbsName = std::string_view("Bench BBS");
  std::FILE* const sink = std::fopen("/dev/null", "w");
  PlainConsole console(sink, nullptr, false);
  DiscardingFileSystem files;
  for (auto _ : state) WriteBulletin(settings, table, console, files);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(static_cast<std::int64_t>(files.written()));
  state.counters["per_row"] = benchmark::Counter(
      static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_WriteBulletin)->Arg(10)->Arg(65535)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zolt

BENCHMARK_MAIN();
