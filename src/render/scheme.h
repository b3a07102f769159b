// The board's colour scheme: 200 PC attributes (bit 7 blink, bits 4-6 the
// background, bits 0-3 the foreground) that its texts name by number. "^0"
// to "^9" name entries 1 to 10; Ctrl-S and a byte n names entry n (1 to
// 200). A board keeps its schemes in SCHEME.DAT, and its callers get the
// first one unless they chose another; reading that file is the board
// layer's, so the renderings here take a Scheme as given.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace zolt::render {

struct Scheme {
  static constexpr std::size_t kEntries = 200;
  std::array<std::uint8_t, kEntries> colours{};

  // Entry `number` (1 to kEntries).
  constexpr std::uint8_t Entry(std::size_t number) const { return colours[number - 1]; }
};

// The scheme the board writes into SCHEME.DAT when it first starts, for a
// board without that file (or with one that cannot be read): entries 1 to
// 10 white, light grey, light magenta, bright cyan, light blue, yellow,
// white on blue, light red, blinking yellow and light green; the rest
// light grey.
inline constexpr Scheme kStartupScheme = [] {
  Scheme scheme;
  scheme.colours.fill(7);
  constexpr std::uint8_t kFirst[10] = {15, 7, 13, 11, 9, 14, 31, 12, 142, 10};
  for (std::size_t i = 0; i < 10; ++i) scheme.colours[i] = kFirst[i];
  return scheme;
}();

}  // namespace zolt::render
