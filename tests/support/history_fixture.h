// Nights of a history in memory, for the history's tests: each night opens
// the history, hands it lists as the scan would, and commits, as a run does.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "history/store.h"
#include "memory_file_system.h"

namespace zolt::testing {

SeenFile Seen(std::string_view name, std::uint32_t downloads, std::uint32_t ordinal = 0);

// A list's files by name (ordinal 0 each), the way tests compare them.
using Counts = std::map<std::string, std::uint32_t>;
// The files of a state (its keys that count above 0); empty for none.
Counts Files(const std::vector<SeenFile>* state);

using NightLists = std::vector<std::pair<std::string, std::vector<SeenFile>>>;

class HistoryNights {
 public:
  explicit HistoryNights(HistoryOptions options = {}, FileSystem* files = nullptr);

  // One night of `day`: each list handed over with its files (put in key
  // order here), with `file` and `countsDigest` as their file's and counts'
  // when given, and the bulletins recorded. Returns the notes of the run.
  std::vector<HistoryNote> Night(Day day, NightLists lists, const FileInfo* file = nullptr,
                                 std::uint64_t countsDigest = 0,
                                 std::vector<std::pair<std::string, ListedBulletin>> bulletins = {});
  // The history as a run opens it: only to read, or to keep a night.
  std::unique_ptr<History> Open(bool keepNight = false);

  FileSystem& fs() { return *files_; }
  MemoryFileSystem& files() { return memory_; }
  std::string bytes() const { return memory_.Bytes("ZOLT.HST"); }

 private:
  HistoryOptions options_;
  MemoryFileSystem memory_;
  FileSystem* files_;
};

}  // namespace zolt::testing
