#include "core/run_settings.h"

namespace zolt {

void ExclusionList::Add(std::string_view listName) {
  entries_.emplace_back(listName);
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
  return !settings.exclusions.Find(listName).has_value();
}

}  // namespace zolt
