/*
 * Feeds scripted keystrokes to a MemoryConsole and checks what its calls return, what its rows
 * show and which RunEnd they throw. The parameterised cases run short key strings through
 * ReadLine; the single tests cover wrapping, number parsing, extended keys, breaks and input that
 * ends early. The break state lives outside the console object: RequestBreak or a typed Ctrl-C
 * sets it, later operations throw on it, and EndRun takes it.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include "console/break_signal.h"
#include "core/run_end.h"
#include "memory_console.h"

namespace zolt {
namespace {

using namespace std::string_literals;

class ConsoleTest : public ::testing::Test {};

struct LineCase {
  const char* name;
  std::string keys;
  std::string line;    // what ReadLine gives
  std::string echoed;  // what row 1 shows afterwards
  // GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its
  // raw key bytes.
  friend void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }
};

class ReadLineTest : public ConsoleTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(ReadLineTest, EditsAndEchoes) {
  MemoryConsole console(GetParam().keys);
  EXPECT_EQ(console.ReadLine(), GetParam().line);
  EXPECT_EQ(console.Row(1), GetParam().echoed);
  EXPECT_EQ(console.CursorRow(), 2);  // Enter wrote a line end
  EXPECT_EQ(console.CursorColumn(), 1);
  EXPECT_EQ(console.KeysLeft(), 0u);
}

// The Esc literal is split because d and e are hex digits and would be read as part of the escape.
// The case with zero bytes needs the s suffix, since a plain literal would end at its first zero.
INSTANTIATE_TEST_SUITE_P(
    Keys, ReadLineTest,
    ::testing::Values(LineCase{"Plain", "Top 10\r", "Top 10", "Top 10"},
                      LineCase{"BackspaceRemovesTheLast", "abx\bc\r", "abc", "abc"},
                      LineCase{"BackspaceOnAnEmptyLine", "\b\bx\r", "x", "x"},
                      LineCase{"EscRemovesTheWholeLine",
                               "abc\x1b"
                               "de\r",
                               "de", "de"},
                      LineCase{"ControlKeysAreIgnored", "a\x01\tb\x7f\r", "ab", "ab"},
                      // The scan code after 0 is not text, even when it is a letter's code ('H' is Up).
                      LineCase{"ExtendedKeysAreIgnored", "a\0H\0Kb\r"s, "ab", "ab"},
                      LineCase{"CodePageLettersAreText", "\x82t\xe9\r", "\x82t\xe9", "\x82t\xe9"}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST_F(ConsoleTest, ReadLineTakesAtMost126Characters) {
  MemoryConsole console(std::string(130, 'a') + "\r");
  // Of the 130 letters typed, the last 4 are dropped without an echo; the other 126 show as 80 and
  // 46.
  EXPECT_EQ(console.ReadLine(), std::string(126, 'a'));
  EXPECT_EQ(console.Row(1), std::string(80, 'a'));
  EXPECT_EQ(console.Row(2), std::string(46, 'a'));
}

TEST_F(ConsoleTest, BackspaceErasesBackAcrossAWrappedRow) {
  MemoryConsole console("abc\b\b\r");
  console.Write(std::string(78, '-'));
  // a and b took columns 79 and 80, and c wrapped to row 2. The first Backspace removes c, the
  // second b in the last column of the row above.
  EXPECT_EQ(console.ReadLine(), "a");
  EXPECT_EQ(console.Row(1), std::string(78, '-') + "a");
  EXPECT_EQ(console.Row(2), "");
  EXPECT_EQ(console.CursorRow(), 2);  // the second Backspace went back up to row 1
}

TEST_F(ConsoleTest, ReadNumberSkipsEmptyLinesAndDiscardsTheRestOfItsLine) {
  MemoryConsole console("\r  \r 42 abc\rz");
  // The empty row 1 and the blank row 2 are passed over, so the number comes from row 3.
  EXPECT_EQ(console.ReadNumber(), std::optional<std::uint16_t>(42));
  EXPECT_EQ(console.Row(3), " 42 abc");
  EXPECT_EQ(console.CursorRow(), 4);
  EXPECT_EQ(console.ReadKey(), 'z');
}

TEST_F(ConsoleTest, ReadNumberGivesNoValueForAWordThatIsNoCount) {
  // 70000 is over the 65535 that a std::uint16_t holds, and 4x shows that the word must be a
  // number to its end.
  for (const char* keys : {"abc\r", "70000\r", "-1\r", "4x\r"}) {
    MemoryConsole console(keys);
    EXPECT_EQ(console.ReadNumber(), std::nullopt) << keys;
  }
}

TEST_F(ConsoleTest, ReadKeyHandsOutExtendedPairsInTurn) {
  MemoryConsole console("\0Hq"s);
  EXPECT_EQ(console.ReadKey(), 0);
  EXPECT_EQ(console.ReadKey(), 72);
  EXPECT_EQ(console.ReadKey(), 'q');
  EXPECT_THROW(console.ReadKey(), InputEnded);
}

TEST_F(ConsoleTest, CtrlCTypedIsABreak) {
  MemoryConsole console("ab\x03\r");
  EXPECT_THROW(console.ReadLine(), BreakStop);
  EXPECT_TRUE(BreakRequested());
  EXPECT_THROW(console.NewLine(), BreakStop);  // still pending until Main reports it
}

TEST_F(ConsoleTest, APendingBreakStopsTheNextOperation) {
  MemoryConsole console("x");
  RequestBreak();
  EXPECT_THROW(console.Write("text"), BreakStop);
  EXPECT_THROW(console.KeyAvailable(), BreakStop);
  EXPECT_THROW(console.ReadKey(), BreakStop);
  // The break stops an operation before it has an effect: nothing was written and the x is still
  // unread.
  EXPECT_EQ(console.transcript(), "");
  EXPECT_EQ(console.KeysLeft(), 1u);
}

// A break while breaks are shut out is dropped, not kept for later; once they
// are let in again a break ends the run, and the run's end takes it.
TEST_F(ConsoleTest, BreaksShutOutAreDroppedAndTheRunsEndTakesOne) {
  MemoryConsole console("");
  console.ShutOutBreaks();
  RequestBreak();
  console.Write("kept");
  console.ReopenToBreaks();
  console.Write("still");
  RequestBreak();
  EXPECT_THROW(console.Write("x"), BreakStop);
  EXPECT_EQ(console.EndRun(BreakStop{}), 255);
  EXPECT_FALSE(BreakRequested());
  // BreakStop sets atCursor, so ^C follows "still" directly; the x is absent because its Write
  // threw.
  EXPECT_EQ(console.transcript(), "keptstill^C\n");
}

TEST_F(ConsoleTest, InputEndingDuringALineIsReported) {
  MemoryConsole console("abc");
  EXPECT_THROW(console.ReadLine(), InputEnded);
}

}  // namespace
}  // namespace zolt
