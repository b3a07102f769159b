// Text formatting helpers whose exact rules decide the bytes of the bulletin,
// the ranking keys and the console layout. All of them work on bytes (code
// page 437); positions and widths count bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zolt {

// `text` centred in `width` columns (1 to 255): `width` spaces with the text
// copied over them from position (width div 2) - (length div 2) + 1. A text
// longer than `width` is cut to its first `width` bytes.
std::string CentreText(std::string_view text, int width);

// The text with its leading spaces turned into '0'.
std::string ZeroFill(std::string_view text);

// Digits with ',' between groups of three, counted from the right; a text of
// three or fewer characters is returned as it is. Leading spaces stop the
// grouping, so a right-aligned number keeps its padding untouched.
std::string InsertThousands(std::string_view digits);

// The text without host colour codes: '|' takes the two bytes after it with
// it, '^' the one byte after it. Code bytes cut off by the end are absent.
std::string StripColourCodes(std::string_view text);

// The text without trailing spaces and NUL bytes.
std::string TrimRight(std::string_view text);

// Only ASCII a-z change; every other byte, code page 437 letters included,
// stays as it is.
std::string UpperAscii(std::string_view text);

// Decimal form of `value`, right-aligned with spaces in at least `width`
// columns (0 to 11); never cut.
std::string NumberText(std::int32_t value, int width);

// A count as the configuration file and the set-up dialog accept it: decimal
// digits, optionally preceded by '+', with a value from 0 to 65535. Anything
// else (a sign '-', hex, other characters, a value out of range, no digits)
// gives no value: nothing wraps silently.
std::optional<std::uint16_t> ParseCount(std::string_view text);

}  // namespace zolt
