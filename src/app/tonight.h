// Tonight's bulletins: what a run ranks for each of its configurations, and
// how they are written, one for a single run, any number for --all.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/run_end.h"
#include "core/run_settings.h"
#include "history/store.h"
#include "ranking/ranking_table.h"

namespace zolt {

class Console;
class FileSystem;

// One bulletin of tonight's: its configuration, what it ranks against when
// hot, its table, and why it is not written, if it is not.
struct Tonight {
  RunSettings settings;
  std::optional<Baseline> since;
  std::optional<RankingTable> table;
  std::string name;        // the configuration's, for the base lines of a run with several hot ones
  std::string notWritten;  // why it is not written at all; empty: it is to be written
  std::string failure;     // why writing it failed; empty: written, or not to be written
  int status = kExitSuccess;

  bool Written() const { return notWritten.empty() && failure.empty(); }
};

// The bulletins of one run, written as a single run writes its one or as
// --all writes several, a bounded number at a time, then a line for each,
// in their order, with the failure of one that could not be written.
// Returns the worst status among them.
int WriteEach(std::vector<Tonight>& bulletins, bool single, Console& console, FileSystem& files);

}  // namespace zolt
