#include "app/run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>

#include "board_builder.h"
#include "console/break_signal.h"
#include "faulty_file_system.h"
#include "files/file_system.h"
#include "memory_console.h"
#include "screen_checks.h"
#include "test_platform.h"

namespace zolt {
namespace {

using testing::CurrentDir;
using testing::ScratchDir;
using testing::WriteBytes;

class RunTest : public ::testing::Test {
 protected:
  int Run(std::vector<std::string> arguments = {}) { return Main(arguments, console_, SystemFileSystem()); }

  ScratchDir board_;
  CurrentDir here_{board_.path()};
  MemoryConsole console_;
};

TEST_F(RunTest, TitleRowAboveTheWindow) {
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(console_.Row(1), "Zoltmark - Version 2.0");
  for (int column = 1; column <= 8; ++column) EXPECT_EQ(console_.ColourAt(column, 1), Colour::kYellow);
  for (int column = 9; column <= 11; ++column) EXPECT_EQ(console_.ColourAt(column, 1), Colour::kCyan);
  for (int column = 12; column <= 22; ++column) EXPECT_EQ(console_.ColourAt(column, 1), Colour::kLightRed);
  for (int row = 2; row <= 4; ++row) EXPECT_EQ(console_.Row(row), "");
  // The first stage writes into the window, which starts on row 5.
  EXPECT_EQ(console_.Row(5), "File Not Found: RENEGADE.DAT");
  EXPECT_EQ(console_.screen().window(), (Window{1, 5, 80, 25}));
  EXPECT_EQ(console_.screen().colour(), Colour::kLightGrey);
}

TEST_F(RunTest, FatalFileErrorReportsItsNumber) {
  WriteBytes("RENEGADE.DAT", testing::SystemRecordBytes({"DATA/", "BULL/", "Board"}));
  std::filesystem::create_directory("ZOLT.CFG");  // exists, so no set-up, but cannot be read
  EXPECT_EQ(Run(), 5);
  EXPECT_EQ(console_.Row(5), "Runtime error 5: File access denied (opening ZOLT.CFG: not a regular file)");
}

TEST_F(RunTest, BreakEndsTheRunWith255) {
  WriteBytes("RENEGADE.DAT", testing::SystemRecordBytes({"DATA/", "BULL/", "Board"}));
  console_.AddKeys("TOP\x03");
  EXPECT_EQ(Run(), 255);
  EXPECT_FALSE(BreakRequested());
  EXPECT_NE(console_.transcript().find("TOP^C\n"), std::string::npos);
}

TEST_F(RunTest, InputThatEndsDuringTheSetUpStopsTheRun) {
  WriteBytes("RENEGADE.DAT", testing::SystemRecordBytes({"DATA/", "BULL/", "Board"}));
  console_.AddKeys("TOPTEN\r");
  EXPECT_EQ(Run(), 100);
  EXPECT_NE(console_.transcript().find("Input ended while waiting for an answer.\n"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists("ZOLT.CFG"));
}

// A drive that nothing maps is told in the pattern of a reported stop, before
// the set-up asks anything.
TEST_F(RunTest, AnUnmappedDriveStopsTheRunNamingTheOption) {
  if (testing::kOnWindows) GTEST_SKIP() << "Windows' own paths have drive letters: none is mapped there";
  WriteBytes("RENEGADE.DAT", testing::SystemRecordBytes({"Q:\\NOWHERE\\DATA\\", "Q:\\NOWHERE\\BULL\\", "Board"}));
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(console_.Row(5), "Drive Not Mapped: Q:");
  EXPECT_EQ(console_.Row(6), "");
  EXPECT_EQ(console_.Row(7), "The board names Q:\\NOWHERE\\DATA\\.");
  EXPECT_EQ(console_.Row(8), "Start zolt with --drive Q=DIRECTORY, the directory mounted as Q:.");
  EXPECT_EQ(console_.Row(9), "");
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

// The program as main runs it: the command line first, on plain streams.
class ProgramTest : public RunTest {
 protected:
  int RunProgram(std::vector<std::string> arguments, FileSystem& files = SystemFileSystem()) {
    return Program(arguments, out_, err_, files, [this] {
      consoleMade_ = true;
      return std::make_unique<MemoryConsole>();
    });
  }

  std::ostringstream out_;
  std::ostringstream err_;
  bool consoleMade_ = false;
};

TEST_F(ProgramTest, UsageVersionAndRefusalsNeedNoConsoleAndTouchNoFile) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string out, err;
  };
  const std::string usage = UsageText();
  const std::vector<Case> cases = {
      {{"--help"}, 0, usage, ""},
      {{"-h"}, 0, usage, ""},
      {{"--version"}, 0, "zolt 2.0\n", ""},
      {{"TOP10", "--bogus", "-C"}, 2, "", "zolt: unknown option --bogus; see zolt --help\n"},
      {{"/C", "--layout=9"}, 2, "", "zolt: --layout takes 1990, y2k or 1.x, not '9'; see zolt --help\n"},
      {{"lists\\top10"},
       2,
       "",
       "zolt: 'lists\\top10' is not a configuration name: it must not be empty or hold / or \\\n\n" + usage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    out_.str("");
    err_.str("");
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
  EXPECT_EQ(err_.str(), "zolt: cannot enter the board's directory missing: Path not found\n");
  EXPECT_FALSE(consoleMade_);
}

}  // namespace
}  // namespace zolt
