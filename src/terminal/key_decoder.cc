#include "terminal/key_decoder.h"

#include "console/console.h"
#include "text/cp437.h"

namespace zolt {
namespace {

// An escape sequence that has not ended after this many bytes is not one a
// key sends; it is dropped rather than held without end.
constexpr std::size_t kLongestSequence = 32;

// The final letter of "ESC O x" and "CSI ... x".
std::uint8_t LetterKey(char letter) {
  switch (letter) {
    case 'A': return scan::kUp;
    case 'B': return scan::kDown;
    case 'C': return scan::kRight;
    case 'D': return scan::kLeft;
    case 'H': return scan::kHome;
    case 'F': return scan::kEnd;
    case 'P':
    case 'Q':
    case 'R':
    case 'S': return static_cast<std::uint8_t>(scan::kF1 + (letter - 'P'));
    default: return 0;
  }
}

// The number in "CSI n ~" (and "CSI n;m ~" with a modifier m).
std::uint8_t TildeKey(int number) {
  switch (number) {
    case 1:
    case 7: return scan::kHome;
    case 2: return scan::kInsert;
    case 3: return scan::kDelete;
    case 4:
    case 8: return scan::kEnd;
    case 5: return scan::kPageUp;
    case 6: return scan::kPageDown;
    case 23: return scan::kF11;
    case 24: return scan::kF12;
    default: break;
  }
  if (number >= 11 && number <= 15) return static_cast<std::uint8_t>(scan::kF1 + number - 11);
  if (number >= 17 && number <= 21) return static_cast<std::uint8_t>(scan::kF1 + 5 + number - 17);
  return 0;
}

// The first parameter of a CSI sequence; 1 when it has none.
int FirstParameter(std::string_view parameters) {
  int value = 0;
  std::size_t i = 0;
  for (; i < parameters.size() && parameters[i] >= '0' && parameters[i] <= '9' && value < 1000; ++i) {
    value = value * 10 + (parameters[i] - '0');
  }
  return i == 0 ? 1 : value;
}

}  // namespace

void KeyDecoder::Feed(std::string_view bytes) {
  held_.append(bytes);
  Decode(false);
}

void KeyDecoder::Expire() { Decode(true); }

std::uint8_t KeyDecoder::TakeKey() {
  const std::uint8_t k = keys_.front();
  keys_.pop_front();
  return k;
}

void KeyDecoder::PushScanCode(std::uint8_t code) {
  if (code == 0) return;
  keys_.push_back(key::kExtended);
  keys_.push_back(code);
}

void KeyDecoder::Decode(bool expired) {
  std::size_t done = 0;
  while (done < held_.size()) {
    const std::size_t taken = DecodeOne(std::string_view(held_).substr(done), expired);
    if (taken == 0) break;
    done += taken;
  }
  held_.erase(0, done);
}

std::size_t KeyDecoder::DecodeOne(std::string_view in, bool expired) {
  const auto byte = static_cast<std::uint8_t>(in[0]);
  if (byte == key::kEscape) return DecodeEscape(in, expired);
  if (byte >= 0x80 && utf8_) return DecodeUtf8(in, expired);
  if (byte == 0x7F || byte == 0x08) {
    keys_.push_back(key::kBackspace);
  } else if (byte == '\r' || byte == '\n') {
    keys_.push_back(key::kEnter);
  } else {
    keys_.push_back(byte);
  }
  return 1;
}

std::size_t KeyDecoder::DecodeEscape(std::string_view in, bool expired) {
  if (in.size() == 1) {
    if (!expired) return 0;
    keys_.push_back(key::kEscape);
    return 1;
  }
  switch (in[1]) {
    case '[': return DecodeCsi(in, expired);
    case 'O':  // SS3: the cursor keys in application mode, F1-F4
      if (in.size() < 3) return expired ? in.size() : 0;
      PushScanCode(LetterKey(in[2]));
      return 3;
    case '\x1b':  // Esc pressed twice: the first one stands alone
      keys_.push_back(key::kEscape);
      return 1;
    default:  // Alt with a key: the PC has no code for it here
      return 2;
  }
}

std::size_t KeyDecoder::DecodeCsi(std::string_view in, bool expired) {
  if (in.size() >= 3 && in[2] == '[') {  // the Linux console's F1-F5: ESC [ [ A to E
    if (in.size() < 4) return expired ? in.size() : 0;
    if (in[3] >= 'A' && in[3] <= 'E') PushScanCode(static_cast<std::uint8_t>(scan::kF1 + (in[3] - 'A')));
    return 4;
  }
  for (std::size_t i = 2; i < in.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(in[i]);
    if (byte >= 0x40 && byte <= 0x7E) {
      const std::string_view parameters = in.substr(2, i - 2);
      PushScanCode(byte == '~' ? TildeKey(FirstParameter(parameters)) : LetterKey(static_cast<char>(byte)));
      return i + 1;
    }
    // Not a parameter or intermediate byte: the sequence is broken off, and
    // this byte is decoded afresh.
    if (byte < 0x20 || byte > 0x7E) return i;
    if (i + 1 >= kLongestSequence) return i + 1;
  }
  return expired ? in.size() : 0;
}

std::size_t KeyDecoder::DecodeUtf8(std::string_view in, bool expired) {
  const auto lead = static_cast<std::uint8_t>(in[0]);
  std::size_t length;
  char32_t codePoint;
  char32_t smallest;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, codePoint = lead & 0x1F, smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, codePoint = lead & 0x0F, smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, codePoint = lead & 0x07, smallest = 0x10000;
  } else {
    return 1;  // a stray continuation byte or one that never begins a character
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= in.size()) return expired ? in.size() : 0;
    const auto next = static_cast<std::uint8_t>(in[i]);
    if ((next & 0xC0) != 0x80) return i;  // cut short: the new byte is decoded afresh
    codePoint = (codePoint << 6) | (next & 0x3F);
  }
  if (codePoint >= smallest) {
    if (const auto byte = UnicodeToCp437(codePoint)) keys_.push_back(*byte);
  }
  return length;
}

}  // namespace zolt
