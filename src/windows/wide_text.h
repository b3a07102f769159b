// Text between the program's code page 437 and the UTF-16 of the Windows
// API. Code page 437 is converted by the program's own table, not by the
// system's code pages, so a name means the same on every Windows whatever
// its language settings.
#pragma once

#include <string>
#include <string_view>

namespace zolt {

// Every byte as its code page 437 character (0x5C stays a backslash, so
// paths keep their separators).
std::wstring Cp437ToWide(std::string_view bytes);

// Every character as its code page 437 byte; one that the code page lacks
// (a pair of surrogates counts as one) becomes '?'.
std::string WideToCp437(std::wstring_view text);

// How many bytes at the front of `utf8` end on a whole character: all of
// them, unless the last character is cut off (its rest is still to come).
std::size_t WholeUtf8Prefix(std::string_view utf8);

}  // namespace zolt
