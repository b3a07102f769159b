#include "bulletin/row.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace zolt {
namespace {

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

// The length of the colour code that starts text[at] as the board strips it
// for a caller without ANSI: "|" and two digits, "^" and a digit; 0 for none.
std::size_t ColourCodeAt(std::string_view text, std::size_t at) {
  if (text[at] == '|' && at + 2 < text.size() && IsDigit(text[at + 1]) && IsDigit(text[at + 2])) return 3;
  if (text[at] == '^' && at + 1 < text.size() && IsDigit(text[at + 1])) return 2;
  return 0;
}

// The position of the first byte from `at` on that is not in a colour code.
std::size_t SkipColourCodes(std::string_view text, std::size_t at) {
  while (at < text.size()) {
    const std::size_t code = ColourCodeAt(text, at);
    if (code == 0) break;
    at += code;
  }
  return at;
}

bool Is(std::string_view text, std::size_t at, char upper) {
  return at < text.size() && (text[at] == upper || text[at] == upper - 'A' + 'a');
}

// True when, once colour codes are taken out, the text from `at` on starts
// with "PA" or "D" (any case): what the board reads after a '%' as a pause or
// a delay.
bool PauseOrDelayFollows(std::string_view text, std::size_t at) {
  at = SkipColourCodes(text, at);
  if (Is(text, at, 'D')) return true;
  return Is(text, at, 'P') && Is(text, SkipColourCodes(text, at + 1), 'A');
}

}  // namespace

bool ActsOnTerminal(unsigned char ch) {
  switch (ch) {
    case 0x00:
    case 0x05:
    case 0x07:
    case 0x08:
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x0E:
    case 0x0F:
    case 0x13:
    case 0x16:
    case 0x19:
    case 0x1A:
    case 0x1B:
    case 0x1D:
    case 0x7F: return true;
    default: return false;
  }
}

std::size_t AppendShown(std::string_view text, std::string_view guard, char* out, std::size_t capacity,
                        std::size_t& length) {
  // The bytes that need a look of their own; a run of others is copied as
  // it is (most of a description is).
  static const auto kSpecial = [] {
    std::array<bool, 256> special{};
    for (int ch = 0; ch < 256; ++ch)
      special[static_cast<std::size_t>(ch)] = ActsOnTerminal(static_cast<unsigned char>(ch));
    special['|'] = special['^'] = special['%'] = true;
    return special;
  }();
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t plain = at;
    while (plain < text.size() && !kSpecial[static_cast<unsigned char>(text[plain])]) ++plain;
    if (plain > at) {
      const std::size_t taken = std::min(plain - at, capacity - length);
      std::memcpy(out + length, text.data() + at, taken);
      length += taken;
      at += taken;
      if (at < plain) break;  // out of room
      continue;
    }
    const char ch = text[at];
    const bool control = ActsOnTerminal(static_cast<unsigned char>(ch));
    const std::size_t code = control ? 0 : ColourCodeAt(text, at);
    const bool spaced = ch == '%' && PauseOrDelayFollows(text, at + 1);
    const std::size_t taken = code != 0 ? code : 1;
    const std::size_t written = ch == '%' ? 1 + guard.size() + (spaced ? 1 : 0) : taken;
    if (written > capacity - length) break;
    if (control) {
      out[length++] = ' ';
    } else {
      std::memcpy(out + length, text.data() + at, taken);
      length += taken;
      if (ch == '%') {
        std::memcpy(out + length, guard.data(), guard.size());
        length += guard.size();
        if (spaced) out[length++] = ' ';
      }
    }
    at += taken;
  }
  return at;
}

std::string Shown(std::string_view text, std::string_view guard) {
  // At most a '%', its guard and a space for each byte.
  std::string shown(text.size() * (2 + guard.size()), '\0');
  std::size_t length = 0;
  AppendShown(text, guard, shown.data(), shown.size(), length);
  shown.resize(length);
  return shown;
}

BulletinRow::BulletinRow(const RankingTable::RankedFile& file) {
  char digits[10];
  std::size_t digitCount = 0;
  for (std::uint32_t rest = file.downloads(); digitCount == 0 || rest != 0; rest /= 10) {
    digits[sizeof digits - ++digitCount] = static_cast<char>('0' + rest % 10);
  }
  auto put = [this](std::string_view part) {
    std::memcpy(bytes_ + length_, part.data(), part.size());
    length_ += part.size();
  };
  // The fixed parts and a whole name take at most 23 + 12 * 5 bytes, so they
  // always fit; only the description can run out of room.
  put("|14");
  AppendShown(file.fileName(), "|14", bytes_, kMaxRowBytes, length_);
  put(" |12[");
  put(std::string_view("    ", 4 - std::min<std::size_t>(digitCount, 4)));
  put(std::string_view(digits + sizeof digits - digitCount, digitCount));
  put("] |03");
  descriptionStart_ = length_;
  AppendShown(file.description(), "|03", bytes_, kMaxRowBytes, length_);
}

}  // namespace zolt
