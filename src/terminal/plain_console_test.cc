#include "terminal/plain_console.h"

#include <gtest/gtest.h>

#include <string>

#include "console/coloured_text.h"
#include "scripted_keys.h"
#include "test_streams.h"

namespace zolt {
namespace {

using testing::MemoryStream;
using testing::ScriptedKeys;

class PlainConsoleTest : public ::testing::Test {
 protected:
  // Runs `draw` on a plain console and gives everything it wrote, the last
  // line end included.
  template <typename Draw>
  std::string Output(Draw draw, bool utf8 = false) {
    MemoryStream out;
    {
      PlainConsole console(out.file(), std::make_unique<ScriptedKeys>(keys_), utf8);
      draw(console);
    }
    return out.Text();
  }

  std::string keys_;
};

// A new window, or a clear, starts the next text on a fresh line, even on
// the same row number as the text before it.
TEST_F(PlainConsoleTest, TitleThenWindowTextOnTheirOwnLines) {
  for (const bool clearWindow : {false, true}) {
    const std::string out = Output([&](Console& console) {
      console.ClearScreen();
      WriteColoured(console,
                    {{Colour::kYellow, "Zoltmark"}, {Colour::kCyan, " - "}, {Colour::kLightRed, "Version 2.0"}});
      console.SetWindow(1, 5, 80, 25);
      if (clearWindow) console.ClearWindow();
      console.Write("File Not Found: ");
      console.Write("RENEGADE.DAT");
      console.NewLine();
      console.NewLine();
      console.Write("advice");
      console.MoveCursor(1, 3);
      console.ClearToEndOfLine();
      console.Write("again");
    });
    EXPECT_EQ(out, "Zoltmark - Version 2.0\nFile Not Found: RENEGADE.DAT\n\nadvice\nagain\n")
        << "clearWindow=" << clearWindow;
  }
}

// The screen wraps a long text at the window's edge; a log keeps it one line
// (so that grep finds it), and the line goes on while the text does.
TEST_F(PlainConsoleTest, LongTextStaysOneLine) {
  const struct {
    const char* what;
    void (*draw)(Console&);
    std::string out;
  } cases[] = {
      {"past the edge, then a line end",
       [](Console& c) {
         c.Write("0123456789abc");
         c.NewLine();
         c.Write("x");
       },
       "0123456789abc\nx\n"},
      {"exactly to the edge, then a line end",
       [](Console& c) {
         c.Write("0123456789");
         c.NewLine();
         c.Write("x");
       },
       "0123456789\nx\n"},
      {"in pieces, across the edge",
       [](Console& c) {
         c.Write("012345");
         c.Write("6789ab");
         c.Write("cdefghijklmnop");
         c.NewLine();
       },
       "0123456789abcdefghijklmnop\n"},
      {"then text somewhere else",
       [](Console& c) {
         c.Write("0123456789abc");
         c.MoveCursor(5, 9);
         c.Write("x");
       },
       "0123456789abc\n    x\n"},
      {"exactly to the edge, and the end", [](Console& c) { c.Write("0123456789"); }, "0123456789\n"},
  };
  for (const auto& c : cases) {
    const std::string out = Output([&](Console& console) {
      console.SetWindow(1, 5, 10, 25);
      c.draw(console);
    });
    EXPECT_EQ(out, c.out) << c.what;
  }
}

TEST_F(PlainConsoleTest, CursorMovesPadForwardAndNeverEscape) {
  const std::string out = Output([](Console& console) {
    console.Write("Files:");
    console.MoveCursor(10, 1);
    console.Write("12");
    console.MoveCursor(1, 3);
    console.Write("x");
  });
  EXPECT_EQ(out, "Files:   12\nx\n");
}

TEST_F(PlainConsoleTest, LineEditingEchoesWithBackspaces) {
  keys_ = "ab\bc\r";
  std::string line;
  const std::string out = Output([&](Console& console) { line = console.ReadLine(); });
  EXPECT_EQ(line, "ac");
  EXPECT_EQ(out, "ab\b \bc\n");
}

// Whatever a stage writes (a board name may hold any byte), nothing in the
// output can act on a terminal: no escape, and no control but the line ends
// and backspaces the console itself writes.
TEST_F(PlainConsoleTest, NoWrittenByteReachesTheOutputAsAControl) {
  std::string everyByte;
  for (int byte = 0; byte < 256; ++byte) everyByte.push_back(static_cast<char>(byte));
  for (const bool utf8 : {false, true}) {
    const std::string out = Output(
        [&](Console& console) {
          console.SetColour(Colour::kLightRed);
          console.Write(everyByte);
          console.ClearToEndOfLine();
          console.MoveCursor(5, 3);
          console.Write("\x1b[2J");
        },
        utf8);
    for (const char ch : out) {
      const auto byte = static_cast<unsigned char>(ch);
      EXPECT_FALSE(byte == 0x1b) << "utf8=" << utf8;
      EXPECT_TRUE(byte >= 0x20 || ch == '\n') << "utf8=" << utf8 << " byte " << int(byte);
      EXPECT_FALSE(!utf8 && byte >= 0x7f && byte < 0xa0) << "byte " << int(byte);
    }
    // ESC shows as '?', or as its code page glyph, the arrow U+2190.
    EXPECT_NE(out.find(utf8 ? "\u2190[2J" : "?[2J"), std::string::npos) << "utf8=" << utf8;
  }
}

}  // namespace
}  // namespace zolt
