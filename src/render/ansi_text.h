// The bulletin's screens as ANSI (VT) escape sequences, for a NAME.ans file
// that the board shows to ANSI callers instead of the bulletin. Code page 437
// bytes are kept, but the control bytes, which a terminal would obey, become
// '?' and NUL a blank. A row that fills column 80 gets no line end, so
// terminals that wrap at once and those that wrap at the next character show
// the same rows. The board reads its codes in an .ans file too: every '|',
// '%' and '^' is followed by an SGR sequence, so none of them starts a code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/screen.h"

namespace zolt::render {

// Every final screen of the pages, each on a cleared screen from the cursor
// home, in SGR colours with rows ended by CR LF; then the colours reset.
std::string AnsiText(const std::vector<Page>& pages);

// What the SAUCE record of an ANSI file says of it, besides its size.
struct SauceFields {
  std::string title;  // cut to 35 characters
  std::string group;  // cut to 20 characters
  std::string date;   // CCYYMMDD
};

// The ANSI file: AnsiText, then Ctrl-Z, where the board's reading of a text
// file ends, and the 128-byte SAUCE record that viewers and archives of ANSI
// art read: version "00", the fields (space-padded, no author), the size of
// the text before the Ctrl-Z, data type 1 (character) and file type 1
// (ANSI), 80 columns, the rows of the last screen (what a viewer draws, as
// each screen clears the one before), no flags and the font "IBM VGA".
std::string AnsiFile(const std::vector<Page>& pages, const SauceFields& fields);

}  // namespace zolt::render
