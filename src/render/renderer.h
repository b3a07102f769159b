// The bulletin as the board shows a text file to a caller. The board reads
// the file up to its end or a Ctrl-Z, in pieces: a line with its line feed,
// or 255 bytes where a line is longer. Each piece goes through three steps
// on its own: the '%' codes are filled in ("%CL" clears the screen, "%AO"
// shows nothing; the codes of the caller's details, which a preview cannot
// know, stay as they are); for a caller without ANSI the colour codes are
// taken out ("|" and two digits, "^" and a digit, Ctrl-S and the byte after
// it); then the rest is sent, with "%PA" a pause, "%DE" a space, a backspace
// and a delay, any other "%D" and a character the character alone, the
// colour codes setting colours (for a caller with ANSI), TAB five spaces, and
// a pause after every 23 lines of a 24-line page for a caller who pauses. The
// caller's terminal draws the bytes as code page 437 glyphs and wraps at
// column 80 the way a PC terminal does, moving to the next row as soon as
// column 80 is written (so a row of exactly 80 characters followed by a line
// end leaves an empty row after it).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "render/scheme.h"
#include "render/screen.h"

namespace zolt::render {

// Who the board shows the text to.
enum class Caller {
  kAnsi,   // a caller with ANSI: colours and screen control
  kPlain,  // a caller without ANSI (and without Avatar): the text alone, in light grey
};

// The lines of a page after which the board pauses for a caller with screen
// pausing on: a page of 24 lines, the last one kept for the prompt.
inline constexpr int kLinesPerPause = 23;

// The pages of the bulletin's bytes, cut at every pause ("%PA", and the
// board's own after each 23 lines) and every clear that finds something on
// the screen, and a last one when the end of the text comes after something
// drawn. The screen starts empty, light grey on black. The cells that line n
// of the text draws (0-based, counted by its line feeds) are marked when
// markedLines[n] is true. The scheme colours ("^" and a digit, Ctrl-S and a
// byte) are those of `scheme`.
std::vector<Page> RenderPages(std::string_view bulletin, Caller caller = Caller::kAnsi,
                              const std::vector<bool>& markedLines = {}, const Scheme& scheme = kStartupScheme);

// The whole screens of the pages, each as the caller last sees it: one per
// page cut by a clear, and one for the last page. When the last page ends
// with a clear, an empty screen closes the list.
std::vector<Screen> FinalScreens(const std::vector<Page>& pages);

}  // namespace zolt::render
