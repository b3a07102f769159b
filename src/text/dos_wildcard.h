// DOS wildcard patterns, matched against file names as DOS matches them.
#pragma once

#include <string_view>

namespace zolt {

// True when `fileName` matches `pattern`, both split at their first '.' into
// a name and an extension (either may be empty), each part matched on its
// own: '*' matches whatever is left of the part, '?' any one character or
// none at the end of the part (DOS pads a part with blanks, which '?' takes),
// any other character itself in either letter case (ASCII). So "*.*" matches
// every name, "README.*" both README and README.TXT, "*" and "*." only names
// without an extension.
bool MatchesDosPattern(std::string_view pattern, std::string_view fileName);

}  // namespace zolt
