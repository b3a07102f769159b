// The bulletin as the board shows a text file to an ANSI caller. The board
// turns its codes into colours and screen control and sends every other
// byte; the caller's terminal draws the bytes as code page 437 glyphs and
// wraps at column 80 the way a PC terminal does, moving to the next row as
// soon as column 80 is written (so a row of exactly 80 characters followed by
// a line end leaves an empty row after it).
#pragma once

#include <string_view>
#include <vector>

#include "render/screen.h"

namespace zolt::render {

// The pages of the bulletin's bytes, cut at every "%PA" and every "%CL" that
// finds something on the screen, and a last one when the end of the text
// comes after something drawn. The screen starts empty, light grey on black.
std::vector<Page> RenderPages(std::string_view bulletin);

// The whole screens of the pages, each as the caller last sees it: one per
// page cut by a clear, and one for the last page. When the last page ends
// with a clear, an empty screen closes the list.
std::vector<Screen> FinalScreens(const std::vector<Page>& pages);

}  // namespace zolt::render
