#include "core/run_settings.h"

#include <algorithm>

namespace zolt {

void AddExclusion(RunSettings& settings, std::string_view listName) {
  settings.exclusions.entries.emplace_back(listName);
}

bool IsIncluded(const RunSettings& settings, std::string_view listName) {
  const auto& entries = settings.exclusions.entries;
  return std::none_of(entries.begin(), entries.end(),
                      [&](const ShortText<kListNameSize>& entry) { return entry == listName; });
}

}  // namespace zolt
