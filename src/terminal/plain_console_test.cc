#include "terminal/plain_console.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <csignal>
#include <string>
#include <thread>

#include "console/break_signal.h"
#include "app/run.h"
#include "console/coloured_text.h"
#include "core/run_end.h"
#include "posix/signals.h"
#include "test_streams.h"

namespace zolt {
namespace {

using testing::MemoryStream;
using testing::Pipe;

class PlainConsoleTest : public ::testing::Test {
 protected:
  void TearDown() override { ClearBreak(); }

  // Runs `draw` on a plain console and gives everything it wrote, the last
  // line end included.
  template <typename Draw>
  std::string Output(Draw draw, bool utf8 = false) {
    MemoryStream out;
    {
      PlainConsole console(out.file(), std::make_unique<StreamKeyInput>(keys_.readEnd()), utf8);
      draw(console);
    }
    return out.Text();
  }

  Pipe keys_;
};

// A new window, or a clear, starts the next text on a fresh line, even on
// the same row number as the text before it.
TEST_F(PlainConsoleTest, TitleThenWindowTextOnTheirOwnLines) {
  for (const bool clearWindow : {false, true}) {
    const std::string out = Output([&](Console& console) {
      console.ClearScreen();
      WriteColoured(console, {{Colour::kYellow, "Zoltmark"}, {Colour::kCyan, " - "}, {Colour::kLightRed, "Version 2.0"}});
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

TEST_F(PlainConsoleTest, LongTextBreaksWhereTheWindowWraps) {
  const std::string out = Output([](Console& console) {
    console.SetWindow(1, 5, 10, 25);
    console.Write("0123456789abc");
    console.NewLine();
    console.Write("0123456789");
  });
  EXPECT_EQ(out, "0123456789\nabc\n0123456789\n");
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
  keys_.Send("ab\bc\r");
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

TEST_F(PlainConsoleTest, StreamKeysTurnEveryLineEndIntoOneEnter) {
  keys_.Send("a\r\nb\rc\n\n");
  StreamKeyInput input(keys_.readEnd());
  std::string got;
  for (int i = 0; i < 7; ++i) got.push_back(static_cast<char>(input.Next()));
  EXPECT_EQ(got, "a\rb\rc\r\r");
  keys_.CloseWriteEnd();
  EXPECT_THROW(input.Next(), InputEnded);
}

TEST_F(PlainConsoleTest, StreamKeysJoinACrLfSplitAcrossReads) {
  StreamKeyInput input(keys_.readEnd());
  keys_.Send("x\r");
  EXPECT_EQ(input.Next(), 'x');
  EXPECT_EQ(input.Next(), key::kEnter);
  EXPECT_FALSE(input.Poll());  // nothing waits, and the input has not ended
  keys_.Send("\ny");
  EXPECT_EQ(input.Next(), 'y');
  keys_.CloseWriteEnd();
  EXPECT_TRUE(input.Poll());  // so that the read can report the end
  EXPECT_THROW(input.Next(), InputEnded);
}

// Ctrl-C arrives as SIGINT; the run ends at the next console operation with
// "^C" and a line end, and status 255.
TEST_F(PlainConsoleTest, CtrlCEndsTheRunWithCaretCAnd255) {
  InstallSignalHandlers();
  std::raise(SIGINT);
  int status = -1;
  const std::string out = Output([&](Console& console) { status = Main({}, console); });
  EXPECT_EQ(status, kExitBreak);
  EXPECT_EQ(out, "^C\n");
}

TEST_F(PlainConsoleTest, CtrlCEndsAKeyWaitThatBlocks) {
  InstallSignalHandlers();
  const pthread_t waiting = pthread_self();
  std::thread breaker([waiting] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    pthread_kill(waiting, SIGINT);
  });
  EXPECT_THROW(Output([](Console& console) { console.ReadKey(); }), BreakStop);
  breaker.join();
}

}  // namespace
}  // namespace zolt
