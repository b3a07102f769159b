/*
 * Splits pattern and file name at their first dot and matches the halves separately, walking each
 * pattern half once from left to right without backtracking.
 */
#include "text/dos_wildcard.h"

namespace zolt {
namespace {

char UpperAsciiChar(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; }

bool MatchesPart(std::string_view pattern, std::string_view part) {
  std::size_t at = 0;
  for (const char ch : pattern) {
    // The rest of the pattern part is ignored, so "*A" matches "B" too.
    if (ch == '*') return true;
    if (ch == '?') {
      if (at < part.size()) ++at;
      continue;
    }
    if (at == part.size() || UpperAsciiChar(part[at]) != UpperAsciiChar(ch)) return false;
    ++at;
  }
  return at == part.size();
}

// The name and the extension: the text before and after the first '.'.
std::pair<std::string_view, std::string_view> Split(std::string_view text) {
  const std::size_t dot = text.find('.');
  // No dot gives an empty extension, so "README" and "README." split alike.
  if (dot == std::string_view::npos) return {text, {}};
  return {text.substr(0, dot), text.substr(dot + 1)};
}

}  // namespace

bool MatchesDosPattern(std::string_view pattern, std::string_view fileName) {
  const auto [patternName, patternExtension] = Split(pattern);
  const auto [name, extension] = Split(fileName);
  return MatchesPart(patternName, name) && MatchesPart(patternExtension, extension);
}

}  // namespace zolt
