/*
 * Builds small seen-file values and plays whole nights against a history, in memory unless a test
 * supplies its own file system. A night runs in a fixed order: open, begin, announce the list
 * names, add each list, finish, record the bulletins, commit.
 */
#include "history_fixture.h"

#include <algorithm>

#include "history/digests.h"

namespace zolt::testing {

SeenFile Seen(std::string_view name, std::uint32_t downloads, std::uint32_t ordinal) {
  SeenFile file;
  std::copy(name.begin(), name.end(), file.name);
  file.length = static_cast<std::uint8_t>(name.size());
  file.ordinal = ordinal;
  file.downloads = downloads;
  return file;
}

Counts Files(const std::vector<SeenFile>* state) {
  Counts counts;
  if (state == nullptr) return counts;
  for (const SeenFile& file : *state) {
    // The ordinal is dropped, so of two files with one name the later count replaces the earlier.
    if (file.downloads != 0) counts[std::string(file.view())] = file.downloads;
  }
  return counts;
}

HistoryNights::HistoryNights(HistoryOptions options, FileSystem* files)
    : options_(std::move(options)), files_(files != nullptr ? files : &memory_) {}

std::unique_ptr<History> HistoryNights::Open(bool keepNight) {
  HistoryOptions options = options_;
  options.keepNight = keepNight;
  std::vector<HistoryNote> notes;
  return History::Open(*files_, HistoryPathsFor("ZOLT.HST"), options, notes);
}

std::vector<HistoryNote> HistoryNights::Night(Day day, NightLists lists, const FileInfo* file,
                                              std::uint64_t countsDigest,
                                              std::vector<std::pair<std::string, ListedBulletin>> bulletins) {
  std::vector<HistoryNote> notes;
  HistoryOptions options = options_;
  options.keepNight = true;
  const std::unique_ptr<History> history = History::Open(*files_, HistoryPathsFor("ZOLT.HST"), options, notes);
  // A refused night ends here with the notes so far; nothing is added or committed.
  if (!history->BeginNight(day, notes)) return notes;
  std::vector<std::string> names;
  for (const auto& [name, files] : lists) names.push_back(name);
  history->ExpectBases(names);
  for (auto& [name, files] : lists) {
    // The digest is taken before sorting, so it covers the records in the order the test gave
    // them.
    const std::uint64_t records = DigestOfRecords(files);
    OrderSeenFiles(files);
    history->AddBase(name, files, file, records, countsDigest);
  }
  history->Finish();
  for (auto& [name, listed] : bulletins) history->RecordBulletin(name, listed);
  history->Commit(notes);
  return notes;
}

}  // namespace zolt::testing
