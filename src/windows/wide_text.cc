#include "windows/wide_text.h"

#include <cstdint>

#include "text/cp437.h"

namespace zolt {

std::wstring Cp437ToWide(std::string_view bytes) {
  std::wstring wide;
  wide.reserve(bytes.size());
  for (const char ch : bytes) {
    const auto byte = static_cast<std::uint8_t>(ch);
    // Below 0x80 a path byte is the ASCII character, never the PC glyph of a control.
    wide.push_back(byte < 0x80 ? static_cast<wchar_t>(byte) : static_cast<wchar_t>(Cp437ToUnicode(byte)));
  }
  return wide;
}

std::string WideToCp437(std::wstring_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto unit = static_cast<char32_t>(text[i]);
    if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size()) ++i;  // a pair: no code page 437 character
    const std::optional<std::uint8_t> byte = UnicodeToCp437(unit);
    bytes.push_back(byte ? static_cast<char>(*byte) : '?');
  }
  return bytes;
}

std::size_t WholeUtf8Prefix(std::string_view utf8) {
  // A character is at most 4 bytes: look back over at most 3 continuations
  // for the lead byte of the last one.
  std::size_t start = utf8.size();
  for (std::size_t back = 0; back < 4 && start > 0; ++back) {
    const auto byte = static_cast<unsigned char>(utf8[--start]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte
    const std::size_t length = byte < 0xC0 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    return utf8.size() - start < length ? start : utf8.size();
  }
  return utf8.size();  // no lead byte near the end: nothing to wait for
}

}  // namespace zolt
