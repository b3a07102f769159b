// The bulletin's pages drawn on the terminal the program runs on (xterm and
// its kin, the Linux console, tmux), one page at a time, for a preview that
// waits for a key where the bulletin pauses. Unlike an .ans file these bytes
// are for a terminal of today: glyphs in the terminal's own encoding, the
// colours as the console sets them (foregrounds 30-37 and 90-97, black as
// the terminal's own background, other backgrounds 40-47, blink 5), and the
// wrap that such terminals do after column 80 (at the next character). A
// marked cell is drawn in its colours reversed (MarkedAttribute).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "render/plain_text.h"
#include "render/screen.h"

namespace zolt::render {

// The bytes of one page, and for a page that pauses those of its prompt.
struct TerminalPage {
  // Draws the page. A page that starts a screen clears the terminal and
  // starts at its top-left corner; one after a pause starts at column 1 of
  // the row the pause left the cursor on, so the terminal may have scrolled.
  // Leaves the cursor where the page's text left it, the colours reset.
  std::string draw;
  // Shows the prompt at the cursor (further left when it would not fit in
  // the row) and, once a key came, erases it: the row is drawn again as the
  // page left it and the cursor put back. Empty unless the page pauses.
  std::string showPrompt;
  std::string erasePrompt;
};

// The colours a marked cell is drawn in: the background as the foreground
// and the foreground, without its brightness, as the background; where the
// two would be one colour, the background is light grey (black behind light
// grey). Blinking stays.
Attribute MarkedAttribute(const Attribute& attribute);

// The pages, in order, with `prompt` (plain text) shown at each pause.
std::vector<TerminalPage> TerminalPages(const std::vector<Page>& pages, TextEncoding encoding, std::string_view prompt);

}  // namespace zolt::render
