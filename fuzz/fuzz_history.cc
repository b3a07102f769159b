// Fuzz target: the history's reader, on a file of any bytes (this version's
// records, or the older formats it converts): every lookup must bear what
// it read, a night must be added to it, and what that night leaves must be
// read back whole, holding the night.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "history/digests.h"
#include "history/store.h"
#include "memory_file_system.h"

namespace {

using namespace zolt;

std::unique_ptr<History> Open(testing::MemoryFileSystem& files, bool keepNight, std::vector<HistoryNote>& notes) {
  HistoryOptions options;
  options.keepNight = keepNight;
  options.wait.limit = std::chrono::milliseconds(0);
  return History::Open(files, HistoryPathsFor("ZOLT.HST"), options, notes);
}

SeenFile Seen(std::string_view name, std::uint32_t downloads) {
  SeenFile file;
  std::copy(name.begin(), name.end(), file.name);
  file.length = static_cast<std::uint8_t>(name.size());
  file.downloads = downloads;
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  testing::MemoryFileSystem files;
  files.AddFile("ZOLT.HST", std::string(reinterpret_cast<const char*>(data), size));
  std::vector<HistoryNote> notes;
  Day today = 20000;
  {
    // Read only: every lookup over what it holds.
    const std::unique_ptr<History> history = Open(files, false, notes);
    const std::vector<Day> days = history->Days();
    if (!days.empty() && days.back() < std::numeric_limits<Day>::max() - 100) today = days.back() + 1;
    std::vector<FileKey> keys;
    for (const int period : {1, 7, 90}) {
      const Baseline since = history->BaselineFor(today, period);
      for (const std::string list : {"A", "GEN", "B"}) {
        if (const std::vector<SeenFile>* counts = since.Find(list)) {
          for (std::size_t i = 0; i < counts->size() && i < 8; ++i) {
            keys.push_back({list, std::string((*counts)[i].view()), (*counts)[i].ordinal});
          }
        }
      }
    }
    const std::vector<Series> series = history->SeriesOf(keys);
    if (series.size() != keys.size()) __builtin_trap();
    for (const Series& counts : series) {
      if (counts.size() != days.size()) __builtin_trap();
    }
    if (const std::optional<ListedBulletin> listed = history->LastBulletin("ZOLT")) {
      if (listed->isNew.size() != listed->rowDigests.size()) __builtin_trap();
    }
  }
  {
    // A night added to it, with one list and a bulletin.
    const std::unique_ptr<History> history = Open(files, true, notes);
    if (!history->BeginNight(today, notes)) return 0;
    const std::vector<std::string> lists = {"A"};
    history->ExpectBases(lists);
    std::vector<SeenFile> seen = {Seen("A.ZIP", 3), Seen("B.ZIP", 0)};
    history->AddBase("A", seen, nullptr, DigestOfRecords(seen), 0);
    history->Finish();
    history->RecordBulletin("ZOLT", {today, 1, false, {KeyDigest("A", "A.ZIP", 0)}, {false}});
    history->Commit(notes);
  }
  // What it left holds the night, whole.
  notes.clear();
  const std::unique_ptr<History> again = Open(files, false, notes);
  const std::vector<Day> days = again->Days();
  if (!again->readable() || days.empty() || days.back() != today) __builtin_trap();
  for (const HistoryNote& note : notes) {
    if (note.headline != "History") __builtin_trap();
  }
  const Baseline since = again->BaselineFor(today + 1, 1);
  const std::vector<SeenFile>* counts = since.Find("A");
  if (counts == nullptr || counts->empty() || (*counts)[0].downloads != 3) __builtin_trap();
  return 0;
}
