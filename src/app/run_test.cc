#include "app/run.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <sstream>

#include "board_builder.h"
#include "console/break_signal.h"
#include "core/run_end.h"
#include "faulty_file_system.h"
#include "files/file_system.h"
#include "memory_console.h"
#include "memory_preview_screen.h"
#include "screen_checks.h"
#include "test_platform.h"

namespace zolt {
namespace {

using testing::CurrentDir;
using testing::ScratchDir;
using testing::WriteBytes;

// Each test starts in an empty directory with no board; those that need a full one call WriteBoard
// first, and the others write just the files that take the run to the point they check.
class RunTest : public ::testing::Test {
 protected:
  // Goes through Main, so no preview can be received; RunWith is the way in for tests that look at
  // one or bring their own file system.
  int Run(std::vector<std::string> arguments = {}) { return Main(arguments, console_, SystemFileSystem()); }

  // A board in the current directory, configured for TOPTEN.asc with 5
  // files, and one file downloaded 3 times.
  static void WriteBoard() {
    std::filesystem::create_directories("DATA");
    std::filesystem::create_directories("BULL");
    WriteBytes("RENEGADE.DAT", testing::SystemRecordBytes({"DATA/", "BULL/", "Cool BBS"}));
    // With the configuration present the run has nothing to ask. Tests that want the set-up leave
    // this file out.
    WriteBytes("ZOLT.CFG", "TOPTEN\r\n5\r\n");
    WriteBytes("DATA/FBASES.DAT", testing::FileBaseListBytes({{"Files", "FILES", "", 0}}));
    WriteBytes("DATA/FILES.DIR", testing::FileListBytes({{"A.ZIP", "a", 3}}));
  }

  // RunStages for `arguments`, keeping the preview it gathers in `preview_`.
  int RunWith(std::vector<std::string> arguments, FileSystem& files = SystemFileSystem()) {
    // preview_ is not cleared here, so a test that runs more than once must reset it before it can
    // read an empty one as the latest run's result.
    return RunStages(ReadCommandLine(arguments), console_, files, &preview_);
  }

  ScratchDir board_;
  // Must stay below board_: members are initialised in the order of declaration, and this one
  // needs board_.path(). They are destroyed in reverse, so here_ ends while the scratch directory
  // still exists.
  CurrentDir here_{board_.path()};
  MemoryConsole console_;
  std::optional<BulletinPreview> preview_;
};

TEST_F(RunTest, TitleRowAboveTheWindow) {
  // The directory is empty, so the run stops at the missing system record, after the title and the
  // window have been set up.
  EXPECT_EQ(Run(), kExitReportedStop);
  EXPECT_EQ(console_.Row(1), "Zoltmark - Version 2.0");
  // The colours change with the parts of the title: "Zoltmark" fills columns 1 to 8, " - " 9 to
  // 11, and "Version 2.0", 11 characters long, 12 to 22.
  for (int column = 1; column <= 8; ++column) EXPECT_EQ(console_.ColourAt(column, 1), Colour::kYellow);
  for (int column = 9; column <= 11; ++column) EXPECT_EQ(console_.ColourAt(column, 1), Colour::kCyan);
  for (int column = 12; column <= 22; ++column) EXPECT_EQ(console_.ColourAt(column, 1), Colour::kLightRed);
  for (int row = 2; row <= 4; ++row) EXPECT_EQ(console_.Row(row), "");
  // The first stage writes into the window, which starts on row 5.
  EXPECT_EQ(console_.Row(5), "File Not Found: RENEGADE.DAT");
  // The window is still the one the run set, rows 5 to 25 over the full width, so text written
  // after a stop cannot run over the title.
  EXPECT_EQ(console_.screen().window(), (Window{1, 5, 80, 25}));
  EXPECT_EQ(console_.screen().colour(), Colour::kLightGrey);
}

TEST_F(RunTest, FatalFileErrorReportsItsNumber) {
  WriteBytes("RENEGADE.DAT", testing::SystemRecordBytes({"DATA/", "BULL/", "Board"}));
  std::filesystem::create_directory("ZOLT.CFG");  // exists, so no set-up, but cannot be read
  // The status is the error number itself, the same 5 that the message names, and not the status
  // of a reported stop.
  EXPECT_EQ(Run(), 5);
  EXPECT_EQ(console_.Row(5), "Runtime error 5: File access denied (opening ZOLT.CFG: not a regular file)");
}

// The system's file system, but a root run's switch to the board's owner
// fails; counts the files the run opens after it.
class NoOwnerFileSystem : public ForwardingFileSystem {
 public:
  // Everything but the switch of owner reaches the real file system, so the board on disk is
  // readable and the stop can come from the switch alone.
  NoOwnerFileSystem() : ForwardingFileSystem(SystemFileSystem()) {}
  // The two strings come back on screen: `who` ends the headline on row 5, and `failure` is row 9
  // with a full stop added.
  int KeepToBoardOwner(BoardOwner& owner) override {
    owner.who = "uid 4321, gid 100";
    owner.failure = "setgid: Operation not permitted";
    return EPERM;
  }
  int OpenRead(const std::string& path, FileHandle& handle) override {
    // Counted before forwarding, so an attempt that fails to open counts as well.
    ++opened;
    return ForwardingFileSystem::OpenRead(path, handle);
  }
  int opened = 0;
};

TEST_F(RunTest, NoIdentityOfTheBoardsOwnerStopsTheRunBeforeTheBoard) {
  // The board is complete, so this run would succeed if the owner's identity were taken on.
  WriteBoard();
  NoOwnerFileSystem files;
  EXPECT_EQ(RunWith({}, files), kExitReportedStop);
  EXPECT_EQ(files.opened, 0);
  EXPECT_EQ(console_.Row(5), "Cannot Run As The Board's Owner: uid 4321, gid 100");
  EXPECT_EQ(console_.Row(7), "zolt runs as root, and takes on the identity of the board's main directory's");
  EXPECT_EQ(console_.Row(8), "owner before it reads the board. That failed:");
  EXPECT_EQ(console_.Row(9), "setgid: Operation not permitted.");
  EXPECT_EQ(console_.Row(10), "Run zolt as the board's owner instead.");
  EXPECT_FALSE(std::filesystem::exists("BULL/TOPTEN.asc"));
}

TEST_F(RunTest, BreakEndsTheRunWith255) {
  WriteBytes("RENEGADE.DAT", testing::SystemRecordBytes({"DATA/", "BULL/", "Board"}));
  // There is no ZOLT.CFG, so the set-up asks and reads these keys: three letters of an answer,
  // then Ctrl-C (character 3) before Enter.
  console_.AddKeys("TOP\x03");
  EXPECT_EQ(Run(), 255);
  // The request must be cleared once the run has ended on it. It is read without naming a console,
  // so one left set could be taken for a break in a later run.
  EXPECT_FALSE(BreakRequested());
  EXPECT_NE(console_.transcript().find("TOP^C\n"), std::string::npos);
}

TEST_F(RunTest, InputThatEndsDuringTheSetUpStopsTheRun) {
  WriteBytes("RENEGADE.DAT", testing::SystemRecordBytes({"DATA/", "BULL/", "Board"}));
  // One whole answer and then no more keys: the set-up is left waiting at a later question. That
  // ends with 100, distinct from the 255 of a break.
  console_.AddKeys("TOPTEN\r");
  EXPECT_EQ(Run(), 100);
  EXPECT_NE(console_.transcript().find("Input ended while waiting for an answer.\n"), std::string::npos);
  // Answers given so far are not saved, so the next run asks them all again instead of reading
  // half a configuration.
  EXPECT_FALSE(std::filesystem::exists("ZOLT.CFG"));
}

// A drive that nothing maps is told in the pattern of a reported stop, before
// the set-up asks anything.
TEST_F(RunTest, AnUnmappedDriveStopsTheRunNamingTheOption) {
  if (testing::kOnWindows) GTEST_SKIP() << "Windows' own paths have drive letters: none is mapped there";
  WriteBytes("RENEGADE.DAT", testing::SystemRecordBytes({"Q:\\NOWHERE\\DATA\\", "Q:\\NOWHERE\\BULL\\", "Board"}));
  EXPECT_EQ(Run(), kExitReportedStop);
  EXPECT_EQ(console_.Row(5), "Drive Not Mapped: Q:");
  EXPECT_EQ(console_.Row(6), "");
  EXPECT_EQ(console_.Row(7), "The board names Q:\\NOWHERE\\DATA\\.");
  EXPECT_EQ(console_.Row(8), "Start zolt with --drive Q=DIRECTORY, the directory mounted as Q:.");
  EXPECT_EQ(console_.Row(9), "");
  // "Drive Not Mapped: " is 18 characters with its last space, so white ends at column 18 and the
  // drive "Q:" is light red in 19 and 20.
  testing::ExpectColours(console_, {
                                       {1, 5, Colour::kWhite},
                                       {18, 5, Colour::kWhite},
                                       {19, 5, Colour::kLightRed},
                                       {20, 5, Colour::kLightRed},
                                       {1, 7, Colour::kCyan},
                                       {1, 8, Colour::kCyan},
                                   });
  EXPECT_EQ(console_.screen().colour(), Colour::kLightGrey);
  EXPECT_FALSE(std::filesystem::exists("ZOLT.CFG"));
}

// The row of A.ZIP in the bulletin's colours: PC yellow (14) is bright
// brown, SGR 1;33; light red (12) 1;31; cyan (3) 36; each after a reset, on
// black (40).
const std::string kAnsiRow = "\x1b[0;1;33;40mA.ZIP \x1b[0;1;31;40m[   3] \x1b[0;36;40ma\r\n";

TEST_F(RunTest, TheOtherFormsFollowTheBulletinAtPathsOfThisMachine) {
  WriteBoard();
  // The directory has to exist beforehand: a missing one ends the run with error 3, as the WEB/
  // case below shows.
  std::filesystem::create_directory("out");
  // Uses both spellings of a value, joined with = and as the next argument.
  EXPECT_EQ(RunWith({"--ansi=out/top.ans", "--html", "top.html"}), 0);
  // The row is searched for because it depends on how much the stages print before it. The
  // bulletin's name is announced in capitals though the file is TOPTEN.asc, while the other two
  // names appear as typed.
  int row = 5;
  while (row < 25 && console_.Row(row) != "Writing output file: BULL/TOPTEN.ASC") ++row;
  EXPECT_EQ(console_.Row(row + 1), "Writing ANSI file: out/top.ans");
  EXPECT_EQ(console_.Row(row + 2), "Writing web page: top.html");
  EXPECT_EQ(console_.ColourAt(1, row + 1), Colour::kLightBlue);
  // "Writing ANSI file: " takes 19 columns, so column 20 holds the first letter of the path.
  EXPECT_EQ(console_.ColourAt(20, row + 1), Colour::kLightCyan);

  const std::string ansi = testing::ReadBytes("out/top.ans");
  // Resets the attributes, clears the screen and moves the cursor home, so the bulletin does not
  // mix with what the terminal showed before.
  EXPECT_TRUE(ansi.starts_with("\x1b[0m\x1b[2J\x1b[H")) << ansi;
  EXPECT_NE(ansi.find(kAnsiRow), std::string::npos) << ansi;
  const std::string page = testing::ReadBytes("top.html");
  EXPECT_NE(page.find("<title>Cool BBS</title>"), std::string::npos);
  // The classes carry the PC colour numbers of the same row in kAnsiRow: 14 for the name, 12 for
  // the count, 3 for the description. The count loses its brackets and padding here, "3" for "[
  // 3]".
  EXPECT_NE(page.find("<tbody>\n<tr><td class=\"name f14\">A.ZIP</td><td class=\"times f12\">3</td>"
                      "<td class=\"description\"><span class=\"f3\">a</span></td></tr>\n</tbody>"),
            std::string::npos)
      << page;
  EXPECT_FALSE(preview_);  // not asked for

  // Names are taken as they are: a backslash is part of the name, and a
  // directory in another letter case is not the one named.
  if (testing::kOnWindows) GTEST_SKIP() << "Windows paths take a backslash as a separator and ignore letter case";
  std::filesystem::create_directory("web");
  // One run shows both rules: the ANSI file is written under a name that holds the backslash, and
  // then the page fails with 3, path not found, as only web/ exists.
  EXPECT_EQ(RunWith({"--ansi=out\\top.ans", "--html=WEB/top.html"}), 3);
  EXPECT_TRUE(std::filesystem::exists("out\\top.ans"));
  EXPECT_NE(
      console_.transcript().find("Runtime error 3: Path not found (creating a file in WEB/ to write WEB/top.html)"),
      std::string::npos);
  EXPECT_TRUE(std::filesystem::is_empty("web"));
}

TEST_F(RunTest, AFailureToWriteAnotherFormComesAfterTheBulletinIsInPlace) {
  WriteBoard();
  testing::FaultyFileSystem files;
  // Only the page's file is refused, so the bulletin is written as usual; EACCES comes out as
  // error 5, access denied.
  files.FailCreatingBeside("top.html", EACCES);
  EXPECT_EQ(RunWith({"--html=top.html", "--preview"}, files), 5);
  EXPECT_NE(console_.transcript().find(
                "Runtime error 5: File access denied (creating a file in the current directory to write top.html)"),
            std::string::npos);
  EXPECT_TRUE(testing::ReadBytes("BULL/TOPTEN.asc").ends_with("%PA"));
  EXPECT_FALSE(std::filesystem::exists("top.html"));
  // A bulletin in place is not enough for a preview: the run ended on the page's failure before
  // handing one over.
  EXPECT_FALSE(preview_);
}

// An --ansi or --html file that is a file of the run, by any path, is
// refused before anything is written.
TEST_F(RunTest, OutputsThatAreFilesOfTheRunAreRefused) {
  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{"--html=RENEGADE.DAT"}, "zolt: --html=RENEGADE.DAT is RENEGADE.DAT, which the run reads"},
      {{"--html=DATA/../DATA/FBASES.DAT"},
       "zolt: --html=DATA/../DATA/FBASES.DAT is DATA/FBASES.DAT, which the run reads"},
      {{"--html=./DATA/FILES.DIR"}, "zolt: --html=./DATA/FILES.DIR is DATA/FILES.DIR, which the run reads"},
      {{"--html=ZOLT.CFG"}, "zolt: --html=ZOLT.CFG is ZOLT.CFG, which the run reads"},
      {{"--html=ZOLT.OFF"}, "zolt: --html=ZOLT.OFF is ZOLT.OFF, which the run reads"},  // not there yet
      {{"--html=BULL/TOPTEN.asc"}, "zolt: --html=BULL/TOPTEN.asc is BULL/TOPTEN.asc, which the run writes"},
      {{"--ansi=BULL/TOPTEN.asc"}, "zolt: --ansi=BULL/TOPTEN.asc is BULL/TOPTEN.asc, which the run writes"},
      {{"--ansi=top.out", "--html=./top.out"}, "zolt: --html=./top.out is --ansi=top.out, which the run writes"},
  };
  WriteBoard();
  const std::string system = testing::ReadBytes("RENEGADE.DAT");
  for (const auto& c : cases) {
    // The last argument is the one refused. In the case with two options, that is the --html file
    // that names the --ansi file again.
    SCOPED_TRACE(c.arguments.back());
    // A console of its own for each case, so that a message from an earlier case cannot satisfy
    // the search.
    MemoryConsole console;
    EXPECT_EQ(RunStages(ReadCommandLine(c.arguments), console, SystemFileSystem()), kExitUsage);
    EXPECT_NE(console.transcript().find(c.message + "\n"), std::string::npos) << console.transcript();
    // The refusal comes before the scan, and so before the hours a large board could cost.
    EXPECT_EQ(console.transcript().find("Processing"), std::string::npos);
    EXPECT_EQ(testing::ReadBytes("RENEGADE.DAT"), system);
    EXPECT_FALSE(std::filesystem::exists("BULL/TOPTEN.asc"));
    // Matters for the pair of options: the --ansi file is acceptable by itself, yet it is not
    // written either.
    EXPECT_FALSE(std::filesystem::exists("top.out"));
  }
  // Another name in the same directory is a file of its own.
  EXPECT_EQ(RunWith({"--ansi=BULL/TOPTEN.ans", "--html=DATA/top.html"}), kExitSuccess);
}

TEST_F(RunTest, APreviewAloneFindsTheBulletinWithoutAScan) {
  WriteBoard();
  std::filesystem::remove("DATA/FBASES.DAT");  // a scan would stop on it
  // Text that no run on this board would write, so finding it in the preview shows that the file
  // was read and not made anew.
  WriteBytes("BULL/TOPTEN.asc", "|14old\r\n%PA");
  WriteBytes("BULL/topten.ans", "");
  EXPECT_EQ(RunWith({"--preview"}), 0);
  EXPECT_EQ(console_.Row(5), "Showing bulletin: BULL/TOPTEN.asc");
  ASSERT_TRUE(preview_);
  EXPECT_EQ(preview_->path, "BULL/TOPTEN.asc");
  EXPECT_EQ(preview_->bytes, "|14old\r\n%PA");
  // The .ans file is found although its letter case differs from the bulletin's, and it is listed
  // under its name on disk.
  ASSERT_EQ(preview_->shownInstead.size(), 1u);
  EXPECT_EQ(preview_->shownInstead[0].name, "topten.ans");
  EXPECT_EQ(testing::ReadBytes("BULL/TOPTEN.asc"), "|14old\r\n%PA");
}

TEST_F(RunTest, APreviewAloneOfNothingYetSaysWhatWritesIt) {
  const struct {
    std::string name;
    std::vector<std::string> arguments;
    std::vector<std::string> rows;  // from row 5 on
  } cases[] = {
      {"no configuration",
       {"TOP10", "--preview"},
       {"File Not Found: TOP10.CFG", "", "Run zolt TOP10 without --preview to set it up and write the bulletin."}},
      {"no bulletin",
       {"--preview"},
       {"Showing bulletin: BULL/TOPTEN.asc", "File Not Found: BULL/TOPTEN.asc", "",
        "Run zolt without --preview to write the bulletin."}},
  };
  // Serves both cases: ZOLT.CFG is there but its bulletin is not, and TOP10 has no configuration
  // at all. Neither run may write a file, or the next case would start from another board.
  WriteBoard();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryConsole console;
    preview_.reset();
    EXPECT_EQ(RunStages(ReadCommandLine(c.arguments), console, SystemFileSystem(), &preview_), kExitReportedStop);
    // rows[0] is screen row 5, so the fourth line of the second case is row 8. The empty strings
    // check that the blank rows are there.
    for (std::size_t i = 0; i < c.rows.size(); ++i) EXPECT_EQ(console.Row(static_cast<int>(5 + i)), c.rows[i]);
    EXPECT_FALSE(preview_);
    EXPECT_FALSE(std::filesystem::exists("TOP10.CFG"));
    EXPECT_FALSE(std::filesystem::exists("BULL/TOPTEN.asc"));
  }
}

// The program as main runs it: the command line first, on plain streams.
class ProgramTest : public RunTest {
 protected:
  int RunProgram(std::vector<std::string> arguments, FileSystem& files = SystemFileSystem()) {
    // The two factories note that they were called, which is how a test learns how far Program
    // got. The console is a new one each time, not console_, and is out of reach afterwards, so
    // these tests go by status, streams and files.
    return Program(
        arguments, out_, err_, files,
        [this] {
          consoleMade_ = true;
          return std::make_unique<MemoryConsole>();
        },
        [this] {
          previewMade_ = true;
          // Program owns the screen and it is gone when the call returns, so what it wrote is kept
          // in previewed_, in the fixture.
          auto screen = std::make_unique<testing::MemoryPreviewScreen>(previewed_, previewOnTerminal_);
          screen->AddWaits(previewWaits_);
          return screen;
        });
  }

  std::ostringstream out_;
  std::ostringstream err_;
  // These two flags are only ever set by RunProgram. A test that runs the program again must clear
  // them before checking that something was not made.
  bool consoleMade_ = false;
  bool previewMade_ = false;
  bool previewOnTerminal_ = false;
  std::vector<PreviewScreen::KeyWait> previewWaits_;
  std::string previewed_;  // what previews wrote
};

TEST_F(ProgramTest, UsageVersionAndRefusalsNeedNoConsoleAndTouchNoFile) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string out, err;
  };
  const std::string usage = UsageText();
  // Help and version go to `out` with status 0, refusals to `err` with 2. A wrong option or value
  // points to --help, while a wrong configuration name is followed by the whole usage text.
  const std::vector<Case> cases = {
      {{"--help"}, 0, usage, ""},
      {{"-h"}, 0, usage, ""},
      {{"--version"}, 0, "zolt 2.0.3\nCopyright (c) the zolt authors. MIT License.\n", ""},
      {{"TOP10", "--bogus", "-C"}, 2, "", "zolt: unknown option --bogus; see zolt --help\n"},
      {{"/C", "--layout=9"}, 2, "", "zolt: --layout takes 1990, y2k or 1.x, not '9'; see zolt --help\n"},
      {{"lists\\top10"},
       2,
       "",
       "zolt: 'lists\\top10' is not a configuration name: it must not be empty or hold / or \\\n\n" + usage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    // The streams add up over calls, so both are emptied before each case.
    out_.str("");
    err_.str("");
    // No fault is set; it is used for its record of calls, which must stay empty.
    testing::FaultyFileSystem files;
    EXPECT_EQ(RunProgram(c.arguments, files), c.status);
    EXPECT_EQ(out_.str(), c.out);
    EXPECT_EQ(err_.str(), c.err);
    EXPECT_TRUE(files.calls().empty());
    EXPECT_FALSE(consoleMade_);
  }
}

TEST_F(ProgramTest, TheBoardOptionRunsInItsDirectory) {
  std::filesystem::create_directories("bbs/DATA");
  std::filesystem::create_directories("bbs/BULL");
  WriteBytes("bbs/RENEGADE.DAT", testing::SystemRecordBytes({"DATA/", "BULL/", "Board"}));
  WriteBytes("bbs/ZOLT.CFG", "TOPTEN\r\n5\r\n");
  WriteBytes("bbs/DATA/FBASES.DAT", testing::FileBaseListBytes({{"Files", "FILES", "", 0}}));
  WriteBytes("bbs/DATA/FILES.DIR", testing::FileListBytes({{"A.ZIP", "a", 3}}));
  {
    const testing::CurrentDir stays(board_.path());  // the run enters bbs/; put the directory back after it
    EXPECT_EQ(RunProgram({"--board", "bbs"}), 0);
  }
  EXPECT_TRUE(consoleMade_);
  EXPECT_TRUE(std::filesystem::exists(board_ / "bbs/BULL/TOPTEN.asc"));

  consoleMade_ = false;
  EXPECT_EQ(RunProgram({"--board=missing"}), 2);
  // err_ was not emptied after the first run, so the match also shows that the successful run
  // wrote nothing there.
  EXPECT_EQ(err_.str(), "zolt: cannot enter the board's directory missing: Path not found\n");
  EXPECT_FALSE(consoleMade_);
}

TEST_F(ProgramTest, ThePreviewComesAfterTheRunAndOnlyWhenItGotThatFar) {
  EXPECT_EQ(RunProgram({"--preview"}), kExitReportedStop);  // no board: the run stops
  EXPECT_FALSE(previewMade_);

  WriteBoard();
  EXPECT_EQ(RunProgram({"--preview", "-C"}, SystemFileSystem()), 100);  // the set-up gets no answers
  EXPECT_FALSE(previewMade_);

  // With --html as well this is a full run and not a preview alone, so the bulletin that the
  // preview shows is written first.
  EXPECT_EQ(RunProgram({"--preview", "--html=top.html"}), 0);
  EXPECT_TRUE(previewMade_);
  // The bulletin's lines 1 and 2 centred in 92 and 84 columns with their
  // codes: 32 and 29 spaces before the codes; then the separators, titles,
  // the row and the credit line.
  std::string line;
  for (int i = 0; i < 79; ++i) line += "\xE2\x95\x90";  // U+2550, a double horizontal line
  // The configuration asks for 5 files but the board has one. WriteEach sets requestedCount of a
  // single bulletin to the table's count, hence "Top 1".
  EXPECT_EQ(previewed_.substr(0, previewed_.find("FileName")), std::string(32, ' ') + "Top 1 Popular Files\n" +
                                                                   std::string(29, ' ') + "Downloaded from Cool BBS\n" +
                                                                   line + "\n");

  // Ctrl-C at a pause ends the preview; the status stays the run's, after a
  // run (the new bulletin is in place) as after a preview alone.
  previewOnTerminal_ = true;
  // The first list is a whole run with its preview, the second a preview alone of the bulletin
  // that is now there. Only the first spells out its type; the bare braces take theirs from it.
  for (const auto& arguments : {std::vector<std::string>{"--preview", "--html=top.html"}, {"--preview"}}) {
    SCOPED_TRACE(arguments.size());
    previewed_.clear();
    // Ctrl-C is the answer to the first wait for a key. It is set anew for each run, as is
    // previewed_, which would otherwise still hold the earlier preview.
    previewWaits_ = {PreviewScreen::KeyWait::kBreak};
    // The same key during the run itself would give 255.
    EXPECT_EQ(RunProgram(arguments), kExitSuccess);
    EXPECT_TRUE(previewed_.ends_with("^C\r\n")) << previewed_;
  }
}

}  // namespace
}  // namespace zolt
