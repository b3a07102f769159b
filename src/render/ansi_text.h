// The bulletin's screens as ANSI (VT) escape sequences, for a NAME.ans file
// that the board shows to ANSI callers instead of the bulletin. Code page 437
// bytes are kept, but the control bytes, which a terminal would obey, become
// '?' and NUL a blank. A row that fills column 80 gets no line end, so
// terminals that wrap at once and those that wrap at the next character show
// the same rows. The board reads its codes in an .ans file too: every '|',
// '%' and '^' is followed by an SGR sequence, so none of them starts a code.
#pragma once

#include <string>
#include <vector>

#include "render/screen.h"

namespace zolt::render {

// Every final screen of the pages, each on a cleared screen from the cursor
// home, in SGR colours with rows ended by CR LF; then the colours reset. No
// SAUCE record.
std::string AnsiText(const std::vector<Page>& pages);

}  // namespace zolt::render
