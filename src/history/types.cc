/*
 * Turns days and counts into text, and sorts a list's files so that one pass can number equal
 * names.
 */
#include "history/types.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdio>

namespace zolt {

std::string DayText(Day day) {
  const std::chrono::year_month_day date{std::chrono::sys_days(std::chrono::days(day))};
  char text[24];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()));
  return text;
}

std::string CountText(std::uint64_t count) {
  const std::string digits = std::to_string(count);
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // In 5120 the comma falls at i = 1, with three digits left; i > 0 keeps 120 from starting with
    // one.
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

void OrderSeenFiles(std::vector<SeenFile>& files) {
  std::stable_sort(files.begin(), files.end(),
                   [](const SeenFile& a, const SeenFile& b) { return a.view() < b.view(); });
  for (std::size_t i = 0; i < files.size(); ++i) {
    // The sort made equal names neighbours, so B, A, A becomes A 0, A 1, B 0.
    files[i].ordinal = i > 0 && files[i - 1].view() == files[i].view() ? files[i - 1].ordinal + 1 : 0;
  }
}

}  // namespace zolt
