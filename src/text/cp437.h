// Code page 437, the character set of the board's texts, and its Unicode
// equivalents for showing texts on a UTF-8 terminal. The control range
// shows its PC glyphs (0x01 is a smiling face), so no byte of a board's text
// can act as a terminal control.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zolt {

// The Unicode code point shown for a code page 437 byte.
char32_t Cp437ToUnicode(std::uint8_t byte);

// The code page 437 bytes as UTF-8.
std::string Cp437ToUtf8(std::string_view bytes);

// The code page 437 bytes for an 8-bit terminal or file whose code page is
// not known to be UTF-8: printable ASCII and 0xA0-0xFF stay as they are,
// 0x00 shows as a blank, and the other bytes of the control ranges (C0, DEL
// and C1, which some terminals obey) show as '?'.
std::string Cp437ToPrintableBytes(std::string_view bytes);

// The capital of a code page 437 letter, as DOS folds the letter case of a
// file name: ASCII's letters, and the eight letters of the code page that
// it has in both cases (\x84 and \x8E, a-umlaut; o-umlaut, u-umlaut,
// e-acute, a-ring, ae, c-cedilla, n-tilde). Every other byte is its own
// capital: a letter without its capital in the code page (a-acute) is left
// as it is, not made a plain capital as some countries' tables of DOS do.
char UpperCp437(char ch);
std::string UpperCp437(std::string_view text);

// The code page 437 byte for a code point, when the code page has it.
// Code points below 0x80 map to themselves.
std::optional<std::uint8_t> UnicodeToCp437(char32_t codePoint);

}  // namespace zolt
