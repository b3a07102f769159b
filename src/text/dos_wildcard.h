// DOS wildcard patterns, matched against file names as DOS matches them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zolt {

// True when `fileName` matches `pattern`, both split at their first '.' into
// a name and an extension (either may be empty), each part matched on its
// own: '*' matches whatever is left of the part, '?' any one character or
// none at the end of the part (DOS pads a part with blanks, which '?' takes),
// any other character itself in either letter case (UpperCp437: ASCII's
// letters and those of code page 437 that it has in both). So "*.*" matches
// every name, "README.*" both README and README.TXT, "*" and "*." only names
// without an extension.
bool MatchesDosPattern(std::string_view pattern, std::string_view fileName);

// Any number of patterns, matched as MatchesDosPattern matches each, in a
// time that does not grow with their number: a name meets only the patterns
// that can match it. Those without a wildcard are looked up whole; the
// others form a tree of their characters, which a name walks by its own
// characters and by '?', so only patterns that agree with the name so far
// are ever looked at.
class DosPatternSet {
 public:
  DosPatternSet();
  void Add(std::string_view pattern);
  bool empty() const { return exact_.empty() && edges_.empty(); }
  // True when `fileName` matches one of the patterns.
  bool Matches(std::string_view fileName) const;

 private:
  // A step from one node of the tree to the next: a character (in capitals),
  // or one of these.
  static constexpr std::uint16_t kAnyOne = 256;    // '?'
  static constexpr std::uint16_t kNameEnd = 257;   // the name has ended; the extension follows
  static constexpr std::uint16_t kNameRest = 258;  // '*' in the name: the rest of it, then the extension
  // What a node says when a name's extension reaches it.
  static constexpr std::uint8_t kEnds = 1;           // a pattern ends here: a match once the extension has too
  static constexpr std::uint8_t kExtensionRest = 2;  // '*' in the extension: a match whatever is left
  std::uint32_t StepTo(std::uint32_t node, std::uint16_t step);
  const std::uint32_t* Next(std::uint32_t node, std::uint16_t step) const;
  bool MatchName(std::uint32_t node, std::string_view name, std::size_t at, std::string_view extension) const;
  bool MatchExtension(std::uint32_t node, std::string_view extension, std::size_t at) const;

  std::unordered_set<std::string> exact_;  // NAME or NAME.EXT, in capitals
  // By a node and a step (node << 9 | step): the node it leads to. Node 0 is
  // the root.
  std::unordered_map<std::uint64_t, std::uint32_t> edges_;
  std::vector<std::uint8_t> flags_;  // by node
};

}  // namespace zolt
