#include "text/dos_wildcard.h"

#include <utility>

#include "text/cp437.h"

namespace zolt {
namespace {

std::uint16_t StepOf(char ch) { return static_cast<unsigned char>(UpperCp437(ch)); }

bool MatchesPart(std::string_view pattern, std::string_view part) {
  std::size_t at = 0;
  for (const char ch : pattern) {
    if (ch == '*') return true;
    if (ch == '?') {
      if (at < part.size()) ++at;
      continue;
    }
    if (at == part.size() || UpperCp437(part[at]) != UpperCp437(ch)) return false;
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

// The name and the extension in capitals, with a '.' between them when there
// is an extension: one text for every spelling that matches alike (README,
// readme and README. all give README).
std::string WholeName(std::string_view name, std::string_view extension) {
  std::string whole;
  whole.reserve(name.size() + 1 + extension.size());
  for (const char ch : name) whole.push_back(UpperCp437(ch));
  if (!extension.empty()) whole.push_back('.');
  for (const char ch : extension) whole.push_back(UpperCp437(ch));
  return whole;
}

}  // namespace

bool MatchesDosPattern(std::string_view pattern, std::string_view fileName) {
  const auto [patternName, patternExtension] = Split(pattern);
  const auto [name, extension] = Split(fileName);
  return MatchesPart(patternName, name) && MatchesPart(patternExtension, extension);
}

DosPatternSet::DosPatternSet() : flags_(1, 0) {}

std::uint32_t DosPatternSet::StepTo(std::uint32_t node, std::uint16_t step) {
  const auto [edge, added] =
      edges_.try_emplace(std::uint64_t{node} << 9 | step, static_cast<std::uint32_t>(flags_.size()));
  if (added) flags_.push_back(0);
  return edge->second;
}

const std::uint32_t* DosPatternSet::Next(std::uint32_t node, std::uint16_t step) const {
  const auto edge = edges_.find(std::uint64_t{node} << 9 | step);
  return edge == edges_.end() ? nullptr : &edge->second;
}

void DosPatternSet::Add(std::string_view pattern) {
  const auto [name, extension] = Split(pattern);
  if (pattern.find_first_of("?*") == std::string_view::npos) {
    exact_.insert(WholeName(name, extension));
    return;
  }
  std::uint32_t node = 0;
  bool nameRest = false;
  for (const char ch : name) {
    if (ch == '*') {
      node = StepTo(node, kNameRest);  // what follows in the name matches anything
      nameRest = true;
      break;
    }
    node = StepTo(node, ch == '?' ? kAnyOne : StepOf(ch));
  }
  if (!nameRest) node = StepTo(node, kNameEnd);
  for (const char ch : extension) {
    if (ch == '*') {
      flags_[node] |= kExtensionRest;
      return;
    }
    node = StepTo(node, ch == '?' ? kAnyOne : StepOf(ch));
  }
  flags_[node] |= kEnds;
}

bool DosPatternSet::Matches(std::string_view fileName) const {
  const auto [name, extension] = Split(fileName);
  if (!exact_.empty() && exact_.contains(WholeName(name, extension))) return true;
  return !edges_.empty() && MatchName(0, name, 0, extension);
}

// Each call moves one node down the tree, so a walk is never deeper than the
// longest pattern; a character of the name branches at most into itself and
// '?', and '*' into the extension.
bool DosPatternSet::MatchName(std::uint32_t node, std::string_view name, std::size_t at,
                              std::string_view extension) const {
  if (const std::uint32_t* rest = Next(node, kNameRest); rest != nullptr && MatchExtension(*rest, extension, 0)) {
    return true;
  }
  if (at < name.size()) {
    if (const std::uint32_t* same = Next(node, StepOf(name[at]));
        same != nullptr && MatchName(*same, name, at + 1, extension)) {
      return true;
    }
    const std::uint32_t* any = Next(node, kAnyOne);
    return any != nullptr && MatchName(*any, name, at + 1, extension);
  }
  // The name has ended: a '?' takes the blank that pads it.
  if (const std::uint32_t* any = Next(node, kAnyOne); any != nullptr && MatchName(*any, name, at, extension)) {
    return true;
  }
  const std::uint32_t* end = Next(node, kNameEnd);
  return end != nullptr && MatchExtension(*end, extension, 0);
}

bool DosPatternSet::MatchExtension(std::uint32_t node, std::string_view extension, std::size_t at) const {
  if ((flags_[node] & kExtensionRest) != 0) return true;
  if (at < extension.size()) {
    if (const std::uint32_t* same = Next(node, StepOf(extension[at]));
        same != nullptr && MatchExtension(*same, extension, at + 1)) {
      return true;
    }
    const std::uint32_t* any = Next(node, kAnyOne);
    return any != nullptr && MatchExtension(*any, extension, at + 1);
  }
  if ((flags_[node] & kEnds) != 0) return true;
  const std::uint32_t* any = Next(node, kAnyOne);
  return any != nullptr && MatchExtension(*any, extension, at);
}

}  // namespace zolt
