// ExclusionReport: what the exclusion file did in one scan. A line leaves out
// every base whose list name it equals byte for byte, so one line may leave
// out several bases (bases in other directories with lists of the same name)
// or none at all (a name typed in another case, with a blank or ".DIR"); the
// screen names both after the scan's totals, so neither goes unseen. So it
// does for the lines of the single files left out whose list name names no
// base (LISTNAME:PATTERN), by the same rule for what they may have meant.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "board/records.h"
#include "core/run_settings.h"

namespace zolt {

class Console;

class ExclusionReport {
 public:
  // REQUIRES: `exclusions` and `leftOut` outlive the report and stay as
  // they are.
  ExclusionReport(const ExclusionList& exclusions, const LeftOutFiles& leftOut);

  // Notes a base of the board, in the board's order; true when a line of the
  // exclusions leaves it out. One lookup, however long the list (and one
  // more when patterns hold for single lists).
  bool LeftOut(const FileBaseRecord& base);

  // Writes one line for each line of `fileName` that left out more than one
  // base, naming them; and one for each line that left out none (blank
  // lines aside), with the list name it may have meant: one that equals it
  // once letter case, blanks and a ".DIR" are left out of both. Then one
  // for each line of `leftOutFileName` whose list name names no base, with
  // the list name it may have meant, by the same rule.
  void Write(Console& console, std::string_view fileName, std::string_view leftOutFileName) const;

 private:
  // The rest of the line of `name`, which names no base: what it may have meant.
  void WriteMatchesNoBase(Console& console, std::string_view name) const;
  void WriteListLines(Console& console, std::string_view leftOutFileName) const;

  const ExclusionList& exclusions_;
  const LeftOutFiles& leftOut_;
  std::unordered_set<std::string> listsNamed_;               // the list names of leftOut_ that name a base, upper-cased
  std::vector<std::vector<std::string>> basesLeftOut_;       // by an entry's first line: the bases' shown names
  std::unordered_map<std::string, std::string> listsByKey_;  // a list name's loose form: the first such list name
};

}  // namespace zolt
