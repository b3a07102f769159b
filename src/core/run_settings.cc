/*
 * Keeps the excluded list names in file order beside an index of where each first occurs, and
 * sorts the left-out patterns into those for every base and those for one list name. Exclusions
 * match byte for byte, while patterns are stored and sought under upper-cased list names.
 */
#include "core/run_settings.h"

#include "text/cp437.h"
#include "text/text.h"

namespace zolt {

void ExclusionList::Add(std::string_view listName) {
  entries_.emplace_back(listName);
  // An index already there is kept, so adding A, B, A leaves A at 0. The key is the stored text,
  // already cut to 12 bytes.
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

LeftOutFiles::LeftOutFiles(std::initializer_list<FilePattern> patterns) {
  for (const FilePattern& pattern : patterns) Add(pattern);
}

void LeftOutFiles::Add(const FilePattern& pattern) {
  ++size_;
  if (!pattern.listName.empty()) listPatterns_.push_back(pattern);
  (pattern.listName.empty() ? everyBase_ : byList_[UpperCp437(pattern.listName)]).Add(pattern.pattern);
}

bool LeftOutFiles::NamesList(std::string_view listName) const {
  return !byList_.empty() && byList_.contains(UpperCp437(listName));
}

FilesLeftOut LeftOutFiles::For(std::string_view listName) const {
  const DosPatternSet* thisBase = nullptr;
  if (!byList_.empty()) {
    const auto found = byList_.find(UpperCp437(listName));
    if (found != byList_.end()) thisBase = &found->second;
  }
  // An empty set is given as null, so a result taken before the first pattern for every base
  // doesn't see that pattern.
  return {everyBase_.empty() ? nullptr : &everyBase_, thisBase};
}

}  // namespace zolt
