/*
 * Decodes one code per call from the front of the text, testing each lead byte in turn; what
 * matches none becomes a one-byte glyph, so a caller that advances by `length` always moves on.
 */
#include "render/codes.h"

namespace zolt::render {
namespace {

// Plain comparisons also hold for bytes above 0x7F, which are negative where char is signed.
bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

char UpperAscii(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; }

std::uint8_t Digit(char ch) { return static_cast<std::uint8_t>(ch - '0'); }

}  // namespace

Code ReadCode(std::string_view text) {
  const char lead = text[0];
  if (lead == '|' && text.size() >= 3 && IsDigit(text[1]) && IsDigit(text[2])) {
    const auto number = static_cast<std::uint8_t>(Digit(text[1]) * 10 + Digit(text[2]));
    if (number <= 15) return {CodeKind::kForeground, number, 3};
    // "|17" gives 17 - 16 = 1.
    if (number <= 23) return {CodeKind::kBackground, static_cast<std::uint8_t>(number - 16), 3};
    return {CodeKind::kNothing, 0, 3};
  }
  if (lead == '%' && text.size() >= 3) {
    const char first = UpperAscii(text[1]);
    const char second = UpperAscii(text[2]);
    if (first == 'C' && second == 'L') return {CodeKind::kClear, 0, 3};
    if (first == 'P' && second == 'A') return {CodeKind::kPause, 0, 3};
    if (first == 'A' && second == 'O') return {CodeKind::kNothing, 0, 3};
  }
  if (lead == '^' && text.size() >= 2 && IsDigit(text[1])) {
    return {CodeKind::kScheme, static_cast<std::uint8_t>(Digit(text[1]) + 1), 2};
  }
  // An unmatched "%XY" lands here too: only the "%" is taken, and "X" is read next.
  return {CodeKind::kGlyph, static_cast<std::uint8_t>(lead), 1};
}

}  // namespace zolt::render
