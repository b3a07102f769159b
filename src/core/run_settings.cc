#include "core/run_settings.h"

#include <algorithm>

#include "text/dos_wildcard.h"
#include "text/text.h"

namespace zolt {

void AddExclusion(RunSettings& settings, std::string_view listName) {
  settings.exclusions.entries.emplace_back(listName);
}

bool IsIncluded(const RunSettings& settings, std::string_view listName) {
  return IsIncluded(settings.exclusions, listName);
}

bool IsIncluded(const ExclusionList& exclusions, std::string_view listName) {
  const auto& entries = exclusions.entries;
  return std::none_of(entries.begin(), entries.end(),
                      [&](const ShortText<kListNameSize>& entry) { return entry == listName; });
}

std::vector<std::string_view> PatternsFor(const LeftOutFiles& leftOut, std::string_view listName) {
  std::vector<std::string_view> patterns;
  const std::string upper = UpperAscii(listName);
  for (const FilePattern& pattern : leftOut.patterns) {
    if (pattern.listName.empty() || pattern.listName == upper) patterns.push_back(pattern.pattern);
  }
  return patterns;
}

bool LeavesOut(const std::vector<std::string_view>& patterns, std::string_view fileName) {
  return std::any_of(patterns.begin(), patterns.end(),
                     [&](std::string_view pattern) { return MatchesDosPattern(pattern, fileName); });
}

}  // namespace zolt
