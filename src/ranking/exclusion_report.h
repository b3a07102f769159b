// ExclusionReport: what the exclusion file did in one scan. A line leaves out
// every base whose list name it equals byte for byte, so one line may leave
// out several bases (bases in other directories with lists of the same name)
// or none at all (a name typed in another case, with a blank or ".DIR"); the
// screen names both after the scan's totals, so neither goes unseen.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "board/records.h"
#include "core/run_settings.h"

namespace zolt {

class Console;

class ExclusionReport {
 public:
  // REQUIRES: `exclusions` outlives the report and stays as it is.
  explicit ExclusionReport(const ExclusionList& exclusions);

  // Notes a base of the board, in the board's order; true when a line of the
  // exclusions leaves it out. One lookup, however long the list.
  bool LeftOut(const FileBaseRecord& base);

  // Writes one line for each line of `fileName` that left out more than one
  // base, naming them; and one for each line that left out none (blank
  // lines aside), with the list name it may have meant: one that equals it
  // once letter case, blanks and a ".DIR" are left out of both.
  void Write(Console& console, std::string_view fileName) const;

 private:
  const ExclusionList& exclusions_;
  std::vector<std::vector<std::string>> leftOut_;            // by an entry's first line: the bases' shown names
  std::unordered_map<std::string, std::string> listsByKey_;  // a list name's loose form: the first such list name
};

}  // namespace zolt
