/*
 * Formats and parses short byte strings without using the locale; each function works on its
 * arguments alone and returns a new value, so calls need no order.
 */
#include "text/text.h"

#include <algorithm>
#include <charconv>

namespace zolt {

std::string CentreText(std::string_view text, int width) {
  // Clamped before the cast, which would turn a negative width into a huge one. A width of 0 acts
  // as 1.
  width = std::clamp(width, 1, 255);
  const auto w = static_cast<std::size_t>(width);
  if (w < text.size()) return std::string(text.substr(0, w));
  std::string field(w, ' ');
  // 1-based start (w div 2) - (len div 2) + 1, i.e. 0-based (w div 2) - (len div 2);
  // never negative because len <= w.
  const std::size_t start = w / 2 - text.size() / 2;
  field.replace(start, text.size(), text);
  field.resize(w);
  return field;
}

std::string ZeroFill(std::string_view text) {
  std::string result(text);
  for (char& ch : result) {
    if (ch != ' ') break;
    ch = '0';
  }
  return result;
}

std::string InsertThousands(std::string_view digits) {
  std::string result(digits);
  if (result.size() <= 3) return result;
  // p is 1-based; each step looks three places to the left of the previous
  // group and inserts after it, so insertions never shift what is still to come.
  std::size_t p = result.size();
  // "1234567" goes from p = 7 to 4, giving "1234,567", then to 1, giving "1,234,567". With
  // "123456" the loop ends at p = 3, so no comma lands in front.
  do {
    p -= 3;
    if (result[p - 1] != ' ') result.insert(p, 1, ',');
  } while (p >= 4 && result[p - 1] != ' ');
  return result;
}

std::string StripColourCodes(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '|') {
      // Together with the loop's own step this passes three bytes. Running past the end just ends
      // the loop.
      i += 2;
    } else if (text[i] == '^') {
      i += 1;
    } else {
      result.push_back(text[i]);
    }
  }
  return result;
}

std::string TrimRight(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\0')) --end;
  return std::string(text.substr(0, end));
}

std::string UpperAscii(std::string_view text) {
  std::string result(text);
  for (char& ch : result) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  return result;
}

std::string NumberText(std::int32_t value, int width) {
  std::string digits = std::to_string(value);
  // 11 columns hold the longest value, "-2147483648".
  const auto w = static_cast<std::size_t>(std::clamp(width, 0, 11));
  if (digits.size() < w) digits.insert(0, w - digits.size(), ' ');
  return digits;
}

std::optional<std::uint16_t> ParseCount(std::string_view text) {
  // Takes one sign only; "++7" then fails the digit check.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  if (!std::all_of(text.begin(), text.end(), [](char ch) { return ch >= '0' && ch <= '9'; })) {
    return std::nullopt;
  }
  // Wider than the result, so 65536 is read correctly and refused by the range check; numbers
  // beyond 32 bits make from_chars report an error.
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

}  // namespace zolt
