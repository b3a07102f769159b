// A ranked file's row as the bulletin writes it, and the uploader's text in
// it (the file's name and description) as every caller may safely be shown it.
//
// The board shows a line in steps: it fills in '%' codes (a '%' and two
// characters), strips the colour codes for a caller without ANSI ("|" and two
// digits, "^" and a digit, Ctrl-S and the byte after it), then sends the rest,
// acting on "%PA" (a pause), "%DE" (a delay) and "%D" with any other character
// (the '%' is dropped). It reads a line in pieces of at most 255 bytes, each
// shown on its own. Uploader text written here is inert at every step, for
// callers with ANSI and without.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "ranking/ranking_table.h"

namespace zolt {

// The most bytes of a row before its line end: the board reads no more of a
// line in one piece, so a row never falls across two.
inline constexpr std::size_t kMaxRowBytes = 255;

// True for a byte that a caller's terminal or the board acts on rather than
// shows: NUL, ENQ, BEL, BS, TAB, LF, VT, FF, CR, SO, SI, Ctrl-S (the board's
// scheme colour, with the byte after it), the Avatar codes ^V and ^Y, Ctrl-Z
// (the end of a text file), ESC, 0x1D (the board drops it at the end of a
// piece) and DEL. The bulletin writes each as a space.
bool ActsOnTerminal(unsigned char ch);

// Appends `text` to out[length, capacity) as the bulletin writes it and
// advances `length`: a byte that ActsOnTerminal as a space; each '%' followed
// by `guard` (a colour code of the text's own colour, so the board takes the
// '%' for no code; empty where nothing reads codes), and by a space too when,
// once colour codes are taken out, "PA" or a "D" (any case) would follow it,
// since for a caller without ANSI the guard is taken out before the pause and
// delay codes are read. The text's own colour codes are kept. Stops before a
// byte, or a '%' with what follows it, or a colour code, that would not fit
// whole, so nothing is ever cut inside a code. Returns the bytes of `text`
// taken.
std::size_t AppendShown(std::string_view text, std::string_view guard, char* out, std::size_t capacity,
                        std::size_t& length);

// The same, to a string, with no limit.
std::string Shown(std::string_view text, std::string_view guard);

// One row: "|14", the name, " |12[", the count right-aligned in four columns
// (wider as needed: a 32-bit count takes up to ten), "] |03", the
// description; the name and the description as AppendShown writes them with
// their colour codes as guards. Where guards would take the row past
// kMaxRowBytes, the end of the description is left out.
class BulletinRow {
 public:
  explicit BulletinRow(const RankingTable::RankedFile& file);

  std::string_view bytes() const { return {bytes_, length_}; }
  // The description as written in the row, with its guards.
  std::string_view description() const { return bytes().substr(descriptionStart_); }

 private:
  char bytes_[kMaxRowBytes];
  std::size_t length_ = 0;
  std::size_t descriptionStart_ = 0;
};

}  // namespace zolt
