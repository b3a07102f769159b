// KeyDecoder: turns the bytes a terminal sends for keystrokes into the PC's
// key codes, as ReadKey hands them out.
//
// A key with a character gives its code page 437 byte; a key without one
// (arrows, Home, F1 ...) gives 0 and then its PC scan code. Backspace (DEL or
// BS) gives 8 and CR or LF gives Enter (13). The VT100, xterm, rxvt and Linux
// console sequences for the cursor block and F1-F12 are known, with any
// modifier ignored; every other escape sequence, and Alt with a key, is
// dropped whole. An Esc that nothing follows in time is the Esc key (27).
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace zolt {

// PC scan codes of the keys that have no character code.
namespace scan {
inline constexpr std::uint8_t kF1 = 59;  // F1 to F10 are 59 to 68
inline constexpr std::uint8_t kHome = 71;
inline constexpr std::uint8_t kUp = 72;
inline constexpr std::uint8_t kPageUp = 73;
inline constexpr std::uint8_t kLeft = 75;
inline constexpr std::uint8_t kRight = 77;
inline constexpr std::uint8_t kEnd = 79;
inline constexpr std::uint8_t kDown = 80;
inline constexpr std::uint8_t kPageDown = 81;
inline constexpr std::uint8_t kInsert = 82;
inline constexpr std::uint8_t kDelete = 83;
inline constexpr std::uint8_t kF11 = 133;
inline constexpr std::uint8_t kF12 = 134;
}  // namespace scan

class KeyDecoder {
 public:
  // `utf8`: the terminal sends characters as UTF-8, which are turned into
  // their code page 437 byte (or dropped when the code page lacks them);
  // otherwise bytes from 0x80 up are taken as code page 437 already.
  explicit KeyDecoder(bool utf8) : utf8_(utf8) {}

  // Decodes `bytes`, which continue the bytes fed before.
  void Feed(std::string_view bytes);
  // True when the bytes fed last may begin a longer sequence (an Esc, part of
  // an escape sequence or of a UTF-8 character) and so are held back.
  bool Waiting() const { return !held_.empty(); }
  // Nothing more came in time: a held Esc becomes the Esc key, an unfinished
  // sequence is dropped.
  void Expire();

  bool HasKey() const { return !keys_.empty(); }
  // REQUIRES: HasKey().
  std::uint8_t TakeKey();

 private:
  void Decode(bool expired);
  // Each decodes one key (or a dropped sequence) at the front of `in` and
  // returns the bytes it took; 0 when it needs more bytes (never when expired).
  std::size_t DecodeOne(std::string_view in, bool expired);
  std::size_t DecodeEscape(std::string_view in, bool expired);
  std::size_t DecodeCsi(std::string_view in, bool expired);
  std::size_t DecodeUtf8(std::string_view in, bool expired);
  void PushScanCode(std::uint8_t code);  // 0: no key, nothing is pushed

  bool utf8_;
  std::string held_;
  std::deque<std::uint8_t> keys_;
};

}  // namespace zolt
