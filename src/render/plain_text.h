// The bulletin's screens as plain text, for an output that is no terminal.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "render/screen.h"

namespace zolt::render {

// How the plain text carries the code page 437 glyphs.
enum class TextEncoding {
  kUtf8,   // the glyphs as UTF-8, the control range as its PC glyphs
  kCp437,  // code page 437 bytes, control bytes as '?' (see Cp437ToPrintableBytes)
};

// The line that stands where the text pauses for a key.
inline constexpr std::string_view kPauseMark = "-- pause --";
// What ends the line of a row that holds a marked cell.
inline constexpr std::string_view kRowMark = "  <- new";

// The text of every final screen of the pages (no codes, no colours), each
// row one line ended by '\n' with its trailing blanks (spaces and NULs)
// removed. The screens follow one another with nothing between them. Each
// pause is a kPauseMark line of its own: before the row the cursor stood at
// the start of, after the row it stood in. A row with a marked cell ends
// with kRowMark.
std::string PlainText(const std::vector<Page>& pages, TextEncoding encoding);

}  // namespace zolt::render
