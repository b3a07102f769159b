// The scan stage: walks the board's file-base list in its order, reads the
// file list of every base that is not excluded and offers each downloaded
// file to a new ranking table, showing one progress line per base and then
// the totals.
#pragma once

#include "console/console.h"
#include "core/run_settings.h"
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
RankingTable ScanFileBases(RunSettings& settings, Console& console, FileSystem& files);

}  // namespace zolt
