/*
 * Drives the console with scripted drawing and checks the bytes it sends, either by replaying them
 * on a simulated terminal and comparing the result with the screen model, or by comparing exact
 * strings. A Terminal ties the in-memory output, the recorded hand-back and the console together.
 * Its Sent() flushes and returns what is new since the previous call, so the exact tests call it
 * once to swallow earlier bytes and then look at a single step. The scenario table runs at two
 * refresh intervals, so the same drawing is checked in small updates and merged into one.
 */
#include "terminal/terminal_console.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "console/coloured_text.h"
#include "core/run_end.h"
#include "scripted_keys.h"
#include "terminal_screen.h"
#include "test_streams.h"

namespace zolt {
namespace {

using testing::MemoryStream;
using testing::ScriptedKeys;
using testing::ShownCell;
using testing::TerminalScreen;
using namespace std::chrono_literals;

// The ANSI foreground code of a PC colour, written out from the colour table.
int Ansi(Colour colour) {
  // Indexed by the colour's number. The PC order and the ANSI order swap some places: index 1
  // gives 34 and index 4 gives 31. Indexes 8 to 15 use the bright codes 90 to 97.
  constexpr int kCodes[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
  return kCodes[static_cast<int>(colour)];
}

// A code page 437 byte as a terminal that is not UTF-8 gets it: the
// control ranges (C0, DEL, C1) as '?', every other byte as it is.
unsigned char OnAnEightBitTerminal(unsigned char byte) {
  // A NUL byte also gives '?' here, so ExpectShows handles 0 as a blank before it calls this.
  return byte < 0x20 || (byte >= 0x7f && byte < 0xa0) ? '?' : byte;
}

// Whether `bytes` hold a DECSTBM (ESC [ top ; bottom r), which sets the scroll region.
bool SetsAScrollRegion(std::string_view bytes) {
  // The search resumes one byte after each introducer, so a sequence with another final byte, such
  // as the 'm' of a colour, does not end it.
  for (std::size_t at = bytes.find("\x1b["); at != std::string_view::npos; at = bytes.find("\x1b[", at + 1)) {
    // Past the two introducer bytes. In ESC [ 5 ; 25 r this starts at index 2 and the digits and
    // ';' run up to the 'r' at index 6. The reset ESC [ r counts as well.
    std::size_t end = at + 2;
    while (end < bytes.size() && ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';')) ++end;
    // A sequence cut off by the end of the bytes has no final byte to read.
    if (end < bytes.size() && bytes[end] == 'r') return true;
  }
  return false;
}

// Checks that a terminal sent `bytes` shows what the model holds: the same
// characters, each in its colour on the default background (a blank's
// colour does not show), and the cursor.
void ExpectShows(std::string_view bytes, const ScreenModel& screen) {
  // The bytes must start at the console's take-over of the terminal, because the replay knows
  // nothing of what was shown earlier.
  const TerminalScreen shown = TerminalScreen::Replay(bytes);
  // GTEST_SKIP and the ASSERT macros return from the function they stand in, which therefore has
  // to return void. The calling test goes on after them.
  if (!shown.available()) GTEST_SKIP() << shown.problem();
  EXPECT_TRUE(shown.errors().empty()) << shown.errors().front();
  for (int row = 1; row <= ScreenModel::kRows; ++row) {
    for (int column = 1; column <= ScreenModel::kColumns; ++column) {
      const Cell& wanted = screen.At(column, row);
      const ShownCell& cell = shown.At(column, row);
      // 49 is the code of the default background, so a background colour that slipped through from
      // a text would fail here. ASSERT stops at the first wrong cell instead of reporting up to
      // 2000.
      ASSERT_EQ(cell.background, 49) << "at " << column << "," << row;
      // The model may hold a blank as a space or as 0; both must look like a space.
      if (wanted.ch == ' ' || wanted.ch == 0) {
        ASSERT_EQ(cell.glyph, " ") << "at " << column << "," << row;
      } else {
        ASSERT_EQ(cell.glyph, std::string(1, static_cast<char>(OnAnEightBitTerminal(wanted.ch))))
            << "at " << column << "," << row;
        ASSERT_EQ(cell.foreground, Ansi(wanted.colour)) << "at " << column << "," << row;
      }
    }
  }
  // The model's cursor counts from 1 within its window, the terminal's from 1 on the screen: row 3
  // of a window whose top is 5 is screen row 5 + 3 - 1 = 7.
  EXPECT_EQ(shown.cursorColumn(), screen.window().left + screen.column() - 1);
  EXPECT_EQ(shown.cursorRow(), screen.window().top + screen.row() - 1);
}

// What the console leaves for the signal handlers; `continued` stands for a
// stop and continue of the program.
struct RecordingHandBack : TerminalHandBack {
  void Keep(std::string_view restoreBytes) override { kept = restoreBytes; }
  void Forget() override { kept.clear(); }
  // Reading clears the flag, so one continue is reported once, as the interface asks.
  bool TakeContinued() override { return std::exchange(continued, false); }
  std::string kept;
  bool continued = false;
};

// A console drawing into memory, as on a terminal of `rows` rows.
struct Terminal {
  // By default the refresh of an hour keeps timed flushes out of the way, so bytes appear when a
  // test asks for them, and the 8-bit output makes each glyph one byte.
  explicit Terminal(std::chrono::milliseconds refresh = 1h, bool utf8 = false, int rows = 25, std::string keys = {},
                    std::function<void()> onWait = {})
      : console(std::make_unique<TerminalConsole>(out.file(), std::make_unique<ScriptedKeys>(keys, onWait),
                                                  TerminalOptions{utf8, rows, refresh, &handBack})) {}

  // The bytes sent since the last call.
  std::string Sent() {
    // Without the flush, held-back changes would be missing from the text and turn up in a later
    // call.
    console->Flush();
    const std::string all = out.Text();
    const std::string fresh = all.substr(seen);
    seen = all.size();
    return fresh;
  }

  // Declared before the console, because its constructor uses the stream and the hand-back, and
  // its destructor still writes to them. Members are destroyed in reverse order, so both outlive
  // it.
  MemoryStream out;
  RecordingHandBack handBack;
  std::unique_ptr<TerminalConsole> console;
  // The length of the output already returned by Sent().
  std::size_t seen = 0;
};

// Leaves a title on row 1 and a full-width window over rows 5 to 25 with the cursor at its top
// left, which is screen row 5.
void Title(Console& console) {
  console.ClearScreen();
  WriteColoured(console, {{Colour::kYellow, "Zoltmark"}, {Colour::kCyan, " - "}, {Colour::kLightRed, "Version 2.0"}});
  console.SetWindow(1, 5, 80, 25);
  console.ClearWindow();
}

// PrintTo makes googletest report the scenario's name instead of the raw bytes of the struct.
struct Scenario {
  const char* name;
  std::function<void(Console&)> draw;
  friend void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }
};

// Every entry starts on a freshly taken-over terminal and must leave it equal to the model.
const Scenario kScenarios[] = {
    {"LinesScrollAFullWidthWindow",
     [](Console& console) {
       Title(console);
       // The window has 21 rows, so the first 20 line ends move the cursor down and the other 20
       // scroll.
       for (int i = 1; i <= 40; ++i) {
         console.SetColour(i % 2 == 0 ? Colour::kLightCyan : Colour::kLightGreen);
         console.Write("Base " + std::to_string(i) + ":");
         // Jumps over untouched cells in the same row, so the output has to get across a gap.
         console.MoveCursor(30, console.CursorRow());
         console.WriteNumber(i * 7);
         console.NewLine();
       }
     }},
    {"LongTextWrapsAndScrollsAtTheBottom",
     [](Console& console) {
       Title(console);
       console.MoveCursor(1, 21);
       // Five times 37 characters are 185, two full rows of 80 and 25 more. Starting on the
       // window's last row, they scroll it twice.
       for (int i = 0; i < 5; ++i) console.Write("0123456789abcdefghijklmnopqrstuvwxyz=");
       // With the whole screen as the window, the next scroll moves the title row too.
       console.SetWindow(1, 1, 80, 25);
       console.MoveCursor(1, 25);
       console.Write(std::string(80, '#'));  // the very last cell scrolls the whole screen
     }},
    {"ANarrowWindowScrollsByRedrawing",
     [](Console& console) {
       console.Write(std::string(6 * 80, '.'));
       // Columns 1 to 30 of rows 2 to 5. The dots to their right must stay where they are while
       // the window scrolls, which a scroll of whole terminal rows would not allow.
       console.SetWindow(1, 2, 30, 5);
       for (int i = 0; i < 9; ++i) {
         // Runs through colours 9 to 15 and starts again at 9, so neighbouring rows differ and a
         // row moved without its colour is noticed.
         console.SetColour(static_cast<Colour>(9 + i % 7));
         console.Write("row " + std::to_string(i) + " of a narrow window");
         console.NewLine();
       }
       console.SetWindow(1, 6, 80, 6);
       console.Write("outside");
     }},
    {"ClearsAndShorterText",
     [](Console& console) {
       Title(console);
       // Six times 55 characters are 330, four full rows and ten columns of a fifth, so the clear
       // on row 2 has text above and below it.
       for (int i = 0; i < 6; ++i) console.Write("A fairly long line of text, longer than the next ones. ");
       console.MoveCursor(20, 2);
       console.ClearToEndOfLine();
       // Back to the window's first row, where a shorter text replaces a longer one and the rest
       // has to be erased.
       console.MoveCursor(1, 1);
       console.SetColour(Colour::kWhite);
       console.Write("short");
       console.ClearToEndOfLine();
       console.ClearWindow();
       console.Write("after the clear");
       console.SetWindow(1, 1, 80, 25);
       console.ClearScreen();
       console.MoveCursor(40, 12);
       console.Write("middle");
     }},
    {"RewritingClearedText",
     [](Console& console) {
       console.Write("abcdefghijkl");
       console.MoveCursor(3, 1);
       // Flushed at once, the erase may reach the terminal before the same letters come back. The
       // console's copy of the terminal must then hold blanks here, or the letters would look
       // already shown and be left out.
       console.ClearToEndOfLine();
       console.Write("cdefghijkl");
     }},
    {"ColoursAndGaps",
     [](Console& console) {
       for (int colour = 0; colour < 16; ++colour) {
         console.SetColour(static_cast<Colour>(colour));
         // Pairs start at columns 1, 6, up to 76, with three untouched columns between them.
         console.MoveCursor(colour * 5 + 1, 3);
         console.Write("ab");
         console.MoveCursor(colour * 5 + 1, 3);
         // Rewrites the same letter in another colour: 0 becomes 15, 7 becomes 8, and no number
         // maps to itself. A comparison of characters alone would miss the change.
         console.SetColour(static_cast<Colour>(15 - colour));
         console.Write("a");
       }
     }},
    {"EveryByteIsAGlyph",
     [](Console& console) {
       std::string everyByte;
       for (int byte = 0; byte < 256; ++byte) everyByte.push_back(static_cast<char>(byte));
       console.Write(everyByte);
       // Sent unchanged, these would erase the screen and set a background colour; as text they
       // have to show as glyphs.
       console.Write("\x1b[2J\x1b[41m\r\n");
     }},
};

class TerminalScenarioTest : public ::testing::TestWithParam<std::tuple<Scenario, std::chrono::milliseconds>> {};

TEST_P(TerminalScenarioTest, TheTerminalShowsTheModel) {
  const auto& [scenario, refresh] = GetParam();
  Terminal terminal(refresh);
  scenario.draw(*terminal.console);
  ExpectShows(terminal.Sent(), terminal.console->screen());
}

// Each scenario runs twice. With 0ms updates may go out while it draws; with an hour they are held
// until Sent() merges them.
INSTANTIATE_TEST_SUITE_P(Scenarios, TerminalScenarioTest,
                         ::testing::Combine(::testing::ValuesIn(kScenarios), ::testing::Values(0ms, 1h)),
                         [](const auto& instance) {
                           // Test names may hold only letters and digits and must differ, so the
                           // refresh is spelled out, as in EveryByteIsAGlyphHeld.
                           return std::string(std::get<0>(instance.param).name) +
                                  (std::get<1>(instance.param) == 0ms ? "Flushing" : "Held");
                         });

// A new terminal for each colour, so no code is left out because the colour is already set. The
// expected bytes hold no cursor move, as the text starts where the take-over left the cursor.
TEST(TerminalConsoleTest, EveryColourIsItsOwnForegroundCode) {
  const std::string codes[16] = {"30", "34", "32", "36", "31", "35", "33", "37",
                                 "90", "94", "92", "96", "91", "95", "93", "97"};
  for (int colour = 0; colour < 16; ++colour) {
    Terminal terminal;
    terminal.Sent();
    terminal.console->SetColour(static_cast<Colour>(colour));
    terminal.console->Write("x");
    EXPECT_EQ(terminal.Sent(), "\x1b[" + codes[colour] + "mx") << "colour " << colour;
  }
}

TEST(TerminalConsoleTest, AFullWidthWindowScrollsWithTheScrollRegion) {
  Terminal terminal;
  Console& console = *terminal.console;
  console.SetWindow(1, 5, 80, 25);
  // 'a' to 't' are 20 lines, each with a line end, which puts the cursor on the window's last row
  // without scrolling.
  for (char line = 'a'; line < 'u'; ++line) {
    console.Write(std::string(1, line));
    console.NewLine();
  }
  console.Write("u");  // the window's 21 rows are full
  terminal.Sent();

  console.NewLine();
  console.Write("v");
  // The region set once, a line feed on its bottom row, and only the new text.
  EXPECT_EQ(terminal.Sent(), "\x1b[5;25r\x1b[25;1H\nv");
  console.NewLine();
  console.Write("w");
  // The region is still set and is not sent again. The cursor stands behind the "v", so it returns
  // to column 1 before the line feed, and "w" then needs no further move.
  EXPECT_EQ(terminal.Sent(), "\x1b[25;1H\nw");
}

TEST(TerminalConsoleTest, ANarrowWindowNeverSetsTheScrollRegion) {
  Terminal terminal;
  // One column short of the full width and three rows high, so the last three of the five line
  // ends scroll.
  terminal.console->SetWindow(1, 5, 79, 7);
  for (int i = 0; i < 5; ++i) {
    terminal.console->Write("line");
    terminal.console->NewLine();
  }
  const std::string sent = terminal.Sent();
  EXPECT_FALSE(SetsAScrollRegion(sent)) << sent;
  ExpectShows(sent, terminal.console->screen());
}

TEST(TerminalConsoleTest, Utf8TerminalsGetTheCodePageGlyphs) {
  Terminal terminal(1h, /*utf8=*/true);
  terminal.Sent();
  terminal.console->Write("\x01\xc9\x1b\xb0");
  // The colour code comes first, 37 being colour 7 of the table. The byte 0x1b arrives as an
  // arrow, so the only real escape is the console's own.
  EXPECT_EQ(terminal.Sent(), "\x1b[37m\u263a\u2554\u2190\u2591");
}

TEST(TerminalConsoleTest, OutputIsSentBeforeAKeyWait) {
  std::string sentBeforeTheWait;
  MemoryStream* out = nullptr;
  // The callback has to be passed before terminal.out exists, so it captures a pointer by
  // reference that is filled in after construction.
  Terminal terminal(1h, false, 25, "y", [&] { sentBeforeTheWait = out->Text(); });
  out = &terminal.out;
  terminal.console->Write("Continue? ");
  EXPECT_EQ(terminal.console->ReadKey(), 'y');
  EXPECT_NE(sentBeforeTheWait.find("Continue? "), std::string::npos);
}

// After the program was stopped and continued, the shell has used the
// terminal: it is cleared and drawn afresh, whatever it shows by then.
TEST(TerminalConsoleTest, AContinueRedrawsTheWholeScreen) {
  Terminal terminal;
  Title(*terminal.console);
  terminal.console->Write("before the stop");
  const std::string before = terminal.Sent();
  // Stands for what a shell leaves: the region and colour reset, and its own text over row 2 and
  // below.
  const std::string shell = "\x1b[r\x1b[39m\x1b[2;1Hzolt: stopped\r\n$ fg\r\n";
  // The next flush, inside Sent(), picks this up.
  terminal.handBack.continued = true;
  const std::string redraw = terminal.Sent();
  // rfind with position 0 tests for a prefix: the redraw must begin with home and erase, before
  // any text.
  EXPECT_EQ(redraw.rfind("\x1b[H\x1b[2J", 0), 0u);
  // The shell's bytes are replayed as well, so leftovers of its output or a wrongly assumed cursor
  // would show.
  ExpectShows(before + shell + redraw, terminal.console->screen());
}

// The expected string covers just the final cursor placement; the test adds the resets that come
// before it in each case.
struct EndCase {
  const char* name;
  int rows;
  std::function<void(Console&)> draw;
  std::string cursorAtTheEnd;
  friend void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }
};

class TerminalEndTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(TerminalEndTest, HandsTheTerminalBackBelowTheLastUsedRow) {
  Terminal terminal(1h, false, GetParam().rows);
  GetParam().draw(*terminal.console);
  terminal.Sent();
  terminal.console.reset();
  // Sent() would go through the console, which is gone by now, so the tail is cut from the stream
  // directly.
  const std::string end = terminal.out.Text().substr(terminal.seen);
  EXPECT_EQ(end, "\x1b[r\x1b[39m\x1b[?25h" + GetParam().cursorAtTheEnd);
}

INSTANTIATE_TEST_SUITE_P(Ends, TerminalEndTest,
                         ::testing::Values(EndCase{"CursorOnAFreshRow", 25, Title, "\x1b[5;1H"},
                                           EndCase{"CursorInText", 25,
                                                   [](Console& console) {
                                                     // The cursor is on row 5 behind text, so the
                                                     // hand-back moves to row 6; in the case before, row
                                                     // 5 is still empty and is used itself.
                                                     Title(console);
                                                     console.Write("Done.");
                                                   },
                                                   "\x1b[6;1H"},
                                           EndCase{"TextBelowTheCursor", 25,
                                                   [](Console& console) {
                                                     // The lowest text, on row 10, decides here and not
                                                     // the cursor on row 7, which gives row 11.
                                                     console.MoveCursor(1, 10);
                                                     console.Write("x");
                                                     console.MoveCursor(1, 7);
                                                   },
                                                   "\x1b[11;1H"},
                                           EndCase{"LastRowUsedOn25Rows", 25,
                                                   [](Console& console) {
                                                     // There is no row 26 to go to, so a line feed on the
                                                     // bottom row scrolls the terminal to make a free
                                                     // one.
                                                     console.MoveCursor(1, 25);
                                                     console.Write("end");
                                                   },
                                                   "\x1b[25;1H\n"},
                                           EndCase{"LastRowUsedOn30Rows", 30,
                                                   [](Console& console) {
                                                     // The same drawing with rows to spare below the
                                                     // screen: row 26 is free and nothing scrolls.
                                                     console.MoveCursor(1, 25);
                                                     console.Write("end");
                                                   },
                                                   "\x1b[26;1H"}),
                         [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
}  // namespace zolt
