/*
 * Checks the reading of one line, the loading of a whole file and the matching of file names. Two
 * tables drive ReadPatternLine, one with lines it accepts or passes over, one with the exact
 * reason for each refusal. The fixture then runs LoadLeftOutFiles on real files in a scratch
 * directory, and the last test builds LeftOutFiles in memory and asks what it leaves out for a
 * given base.
 */
#include "config/left_out_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board_builder.h"
#include "core/run_end.h"
#include "files/file_system.h"
#include "memory_console.h"

namespace zolt {
namespace {

// Small letters in a line expect capitals back, since ReadPatternLine upper-cases both the list
// name and the pattern. A pattern without a dot, such as *, comes back without one.
TEST(ReadPatternLine, PatternsCommentsAndBlankLines) {
  struct Case {
    std::string line;
    std::string listName, pattern;  // both empty: the line says nothing
  };
  const std::vector<Case> cases = {
      {"FILE_ID.DIZ", "", "FILE_ID.DIZ"},
      {"*.nfo", "", "*.NFO"},
      {"readme.*", "", "README.*"},
      {"?TOP*.*", "", "?TOP*.*"},
      {"*", "", "*"},
      {"games:*.NFO", "GAMES", "*.NFO"},
      {"ZEROZEROZERO:A.B", "ZEROZEROZERO", "A.B"},  // a list name of 12 characters
      {"12345678.123", "", "12345678.123"},
      {"; a comment: *.*", "", ""},
      {";", "", ""},
      {"", "", ""},
      {"   ", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const auto read = ReadPatternLine(c.line);
    // An empty pattern can stand for a line that says nothing, because ReadPatternLine refuses an
    // empty pattern and so does not return one.
    if (c.pattern.empty()) {
      EXPECT_TRUE(std::holds_alternative<std::monostate>(read));
      continue;
    }
    // Ends the test here when the line was not accepted; std::get on another alternative would
    // throw.
    ASSERT_TRUE(std::holds_alternative<FilePattern>(read));
    EXPECT_EQ(std::get<FilePattern>(read).listName, c.listName);
    EXPECT_EQ(std::get<FilePattern>(read).pattern, c.pattern);
  }
}

// Where a line has several faults, the order of the checks picks the reason: in "*.NFO ; old
// groups" the extension is also longer than 3, but PartFault meets the blank first.
TEST(ReadPatternLine, MalformedLinesSayWhy) {
  struct Case {
    std::string line;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"*TOP*.*", "nothing may follow * in the name (a * takes the rest of it)"},
      {"*.N*O", "nothing may follow * in the extension (a * takes the rest of it)"},
      {"LONGFILENAME.ZIP", "the name is longer than 8 characters"},
      {"A.ZIPX", "the extension is longer than 3 characters"},
      {"A.B.C", "more than one '.'"},
      {".NFO", "no name before '.' (*.EXT for any name)"},
      {"GAMES:", "no pattern"},
      {":*.NFO", "no list name before ':'"},
      {"THIRTEENCHARS:*.NFO", "a list name has at most 12 characters"},
      {"MY GAMES:*.NFO", "a list name holds no blanks"},
      {"A:B:C", "more than one ':'"},
      {"FILE ID.DIZ", "a space or a control character cannot stand in a file name"},
      {" *.NFO", "a space or a control character cannot stand in a file name"},  // a comment starts the line
      {"*.NFO ; old groups", "a space or a control character cannot stand in a file name"},
      {"A\x01.ZIP", "a space or a control character cannot stand in a file name"},
      {"A/B.ZIP", "'/' cannot stand in a file name"},
      {"A+B.ZIP", "'+' cannot stand in a file name"},
      {"A;B", "';' cannot stand in a file name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const auto read = ReadPatternLine(c.line);
    ASSERT_TRUE(std::holds_alternative<MalformedLine>(read));
    EXPECT_EQ(std::get<MalformedLine>(read).reason, c.reason);
  }
}

// Gives each test a board directory of its own, fresh settings and a console that keeps what is
// written to it.
class LeftOutFilesFile : public ::testing::Test {
 protected:
  testing::ScratchDir dir_;
  // Built from dir_, so it must stay declared after it; members are destroyed in reverse order,
  // which ends this one while the directory object still exists.
  testing::CurrentDir inBoard_{dir_.path()};
  RunSettings settings_;
  MemoryConsole console_;
};

TEST_F(LeftOutFilesFile, ReadsEveryPattern) {
  // The lines end in CR LF on purpose: a CR left on a line would be refused as a control
  // character, and the blank line would no longer count as blank.
  testing::WriteBytes(dir_ / "ZOLT.SKP", "; ours\r\nFILE_ID.DIZ\r\n\r\ngames:*.nfo\r\n");
  LoadLeftOutFiles(settings_, console_, SystemFileSystem());
  // Four lines, two patterns: the comment and the blank line add nothing.
  EXPECT_EQ(settings_.leftOut.size(), 2u);
  EXPECT_TRUE(settings_.leftOut.For("UTILS").LeavesOut("FILE_ID.DIZ"));
  EXPECT_FALSE(settings_.leftOut.For("UTILS").LeavesOut("CRACK.NFO"));
  EXPECT_TRUE(settings_.leftOut.For("GAMES").LeavesOut("CRACK.NFO"));
  EXPECT_EQ(console_.transcript(), "");
}

TEST_F(LeftOutFilesFile, NoFileLeavesNothingOut) {
  LoadLeftOutFiles(settings_, console_, SystemFileSystem());
  EXPECT_EQ(settings_.leftOut.size(), 0u);
  EXPECT_TRUE(settings_.leftOut.For("GAMES").empty());
}

TEST_F(LeftOutFilesFile, AMalformedLineStopsTheRunNamingItsNumber) {
  // Line 4 counts the blank line and the comment before it.
  testing::WriteBytes(dir_ / "ZOLT.SKP", "*.NFO\r\n\r\n; next\r\n*TOP*.ZIP\r\nFILE_ID.DIZ\r\n");
  EXPECT_THROW(LoadLeftOutFiles(settings_, console_, SystemFileSystem()), RunStop);
  EXPECT_EQ(console_.transcript(),
            "Invalid Line In File: ZOLT.SKP\n\n"
            "Line 4: nothing may follow * in the name (a * takes the rest of it).\n"
            "Correct or remove the line; until then nothing is written.\n");
  EXPECT_EQ(settings_.leftOut.size(), 0u);
}

TEST(LeftOutFiles, PatternsForOneBaseOrEvery) {
  // The list name comes first in each pair, and an empty one means every base. The last pair mixes
  // capital and small umlauts, so that both sides of a comparison need folding.
  const LeftOutFiles leftOut{{"", "FILE_ID.DIZ"},
                             {"GAMES", "*.NFO"},
                             {"GAMES", "CHEAT.TXT"},
                             {"UTILS", "?TOP*.*"},
                             {"SP\x8ESS", "\x84PFEL.TXT"}};
  struct Case {
    const char* listName;
    const char* fileName;
    bool leftOut;
  };
  const Case cases[] = {
      {"GAMES", "CRACK.NFO", true},        // the list's own pattern
      {"games", "crack.nfo", true},        // the list name in any case
      {"GAMES", "CHEAT.TXT", true},        // a list's pattern without a wildcard
      {"GAMES", "FILE_ID.DIZ", true},      // every base's too
      {"GAMES", "XTOP10.ZIP", false},      // another list's
      {"UTILS", "XTOP10.ZIP", true},       // that list's own
      {"UTILS", "CRACK.NFO", false},       // not GAMES's
      {"UTILS", "file_id.diz", true},      // every base's, in any case
      {"UTILS", "PKZ204G.EXE", false},     // none
      {"GAMESX", "CRACK.NFO", false},      // a list name matches whole
      {"GAME", "CRACK.NFO", false},        // not by its start either
      {"SP\x84SS", "\x8EPFEL.TXT", true},  // a-umlaut and A-umlaut, in the list name and the pattern
  };
  for (const Case& c : cases) {
    EXPECT_EQ(leftOut.For(c.listName).LeavesOut(c.fileName), c.leftOut) << c.listName << ":" << c.fileName;
  }
  // A base that no pattern holds for costs no look at its files.
  EXPECT_FALSE(leftOut.For("UTILS").empty());
  // Without a pattern for every base, a base that has none of its own gets an empty answer.
  const LeftOutFiles gamesOnly{{"GAMES", "*.NFO"}};
  EXPECT_TRUE(gamesOnly.For("UTILS").empty());
  EXPECT_TRUE(LeftOutFiles().For("GAMES").empty());
}

}  // namespace
}  // namespace zolt
