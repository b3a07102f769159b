// The scan stage: walks the board's file-base list in its order, reads the
// file list of every base that is not excluded and offers each downloaded
// file to a new ranking table, showing one progress line per base and then
// the totals.
#pragma once

#include <span>

#include "console/console.h"
#include "core/run_settings.h"
#include "history/list_sink.h"
#include "history/store.h"
#include "ranking/file_origins.h"
#include "ranking/ranking_table.h"

namespace zolt {

class FileSystem;

// Returns the table, sized by requestedCount, and sets requestedCount to the
// number of files it holds. A base whose file list is missing shows "None";
// an excluded base is not opened. After the totals, the exclusion lines that
// left out several bases or none are named (ExclusionReport). File lists are streamed, never held in
// memory. Failing to open, read or close the base list or an existing file
// list is a FatalError.
// REQUIRES: requestedCount > 0, the exclusions loaded.
// With `since`, ranks as a ScanTarget with it does; `sink` and `origins` as
// for ScanFileBasesFor.
RankingTable ScanFileBases(RunSettings& settings, Console& console, FileSystem& files, const Baseline* since = nullptr,
                           ListSink* sink = nullptr, FileOrigins* origins = nullptr);

// One bulletin's share of a scan that feeds several: the bases and the
// single files it leaves out, and the table its files go to.
// A target with `since` ranks each file by the downloads it gained since
// the one night there (from 0 for a file its list did not hold then, none
// for a count that went down); a base whose list that night did not read is
// left out and named on its line ("no history yet").
struct ScanTarget {
  const ExclusionList* exclusions = nullptr;
  const LeftOutFiles* leftOut = nullptr;
  RankingTable* table = nullptr;
  const Baseline* since = nullptr;
  std::string_view name;               // the configuration's, for the base line of a run with several hot ones
  std::string_view exclusionFileName;  // named by the report of what its exclusion lines did
  std::string_view leftOutFileName;    // named by the report of its list names that name no base
};

// One scan for every target: each file list is read once, and each record
// offered to the table of every target that includes its base and does not
// leave the file out. A base that every target excludes shows "Not
// Processed" and is not opened; the totals count it as not included. A list
// that an earlier base read goes only to the targets it did not feed then;
// when none is left it is not read again, and the line names that base. The
// screen is ScanFileBases' for one target, with each target's ExclusionReport
// after the totals. The tables are left filled;
// requestedCount is not changed.
// With `sink`, every base's list read goes to the history as well: only the
// digest of its counts when the history says its file is as it was, its
// files otherwise. With `origins`, the origins of the files offered
// (FileOrigin: the base's place in the board's base list, the record's in
// its file list) find their keys there.
void ScanFileBasesFor(const RunSettings& settings, std::span<const ScanTarget> targets, Console& console,
                      FileSystem& files, ListSink* sink = nullptr, FileOrigins* origins = nullptr);

}  // namespace zolt
