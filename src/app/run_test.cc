#include "app/run.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "board_builder.h"
#include "console/break_signal.h"
#include "files/file_system.h"
#include "memory_console.h"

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

}  // namespace
}  // namespace zolt
