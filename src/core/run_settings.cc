/*
 * Answers which bases and which single files a run leaves out. Exclusions are kept twice, as a
 * list in order of entry and as a map from text to index, and both must change together. Left-out
 * files are checked in two steps: PatternsFor picks a base's patterns once, then LeavesOut tests
 * its file names.
 */
#include "core/run_settings.h"

#include <algorithm>

#include "text/dos_wildcard.h"
#include "text/text.h"

namespace zolt {

void ExclusionList::Add(std::string_view listName) {
  entries_.emplace_back(listName);
  // The key is the stored entry, already cut to size. try_emplace keeps an existing key, so adding
  // A, B, A leaves A at index 0.
  firstOf_.try_emplace(entries_.back().str(), entries_.size() - 1);
}

void ExclusionList::Clear() {
  entries_.clear();
  firstOf_.clear();
}

std::optional<std::size_t> ExclusionList::Find(std::string_view listName) const {
  if (listName.size() > kListNameSize) return std::nullopt;  // no entry is longer
  const auto found = firstOf_.find(std::string(listName));
  if (found == firstOf_.end()) return std::nullopt;
  return found->second;
}

void AddExclusion(RunSettings& settings, std::string_view listName) { settings.exclusions.Add(listName); }

bool IsIncluded(const RunSettings& settings, std::string_view listName) {
  return IsIncluded(settings.exclusions, listName);
}

bool IsIncluded(const ExclusionList& exclusions, std::string_view listName) {
  return !exclusions.Find(listName).has_value();
}

// The views point into `leftOut`, which must outlive the result and stay unchanged meanwhile. Only
// the argument is upper-cased, as the stored names already are.
std::vector<std::string_view> PatternsFor(const LeftOutFiles& leftOut, std::string_view listName) {
  std::vector<std::string_view> patterns;
  const std::string upper = UpperAscii(listName);
  for (const FilePattern& pattern : leftOut.patterns) {
    if (pattern.listName.empty() || pattern.listName == upper) patterns.push_back(pattern.pattern);
  }
  return patterns;
}

// An empty pattern list leaves nothing out.
bool LeavesOut(const std::vector<std::string_view>& patterns, std::string_view fileName) {
  return std::any_of(patterns.begin(), patterns.end(),
                     [&](std::string_view pattern) { return MatchesDosPattern(pattern, fileName); });
}

}  // namespace zolt
