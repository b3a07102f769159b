// The board's in-band codes in a text it shows: pipe colour codes ("|" and
// two digits), the display codes "%CL", "%PA" and "%AO", and scheme colours
// ("^" and a digit). Every byte that starts no code is a glyph.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zolt::render {

// What a code does.
enum class CodeKind {
  kGlyph,       // `value` is the byte, shown as it is
  kForeground,  // "|00" to "|15": `value` is the new foreground
  kBackground,  // "|16" to "|23": `value` is the new background (0-7)
  kNothing,     // taken, shows nothing: "|24" to "|99", "%AO"
  kScheme,      // "^0" to "^9": `value` is the scheme's entry (1-10), a whole attribute
  kClear,       // "%CL": clear the screen, cursor home
  kPause,       // "%PA": pause for a key
};

// One code read from a text: what it does and how many bytes it takes.
struct Code {
  CodeKind kind = CodeKind::kGlyph;
  std::uint8_t value = 0;
  std::size_t length = 1;  // bytes of the text the code takes
};

// The code at the start of `text`, which must not be empty. A "|", "%" or
// "^" that starts no code is a one-byte glyph, so "%|14" is a "%" and then
// a colour code. The letters of "%" codes match in any case.
Code ReadCode(std::string_view text);

}  // namespace zolt::render
