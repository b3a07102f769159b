/*
 * Runs the two host-stage functions against real files in a scratch directory and compares the
 * filled settings, the exception and the screen with fixed values. Each test writes a
 * "RENEGADE.DAT" of a chosen size and contents, then calls Stopped, which turns a reported stop
 * into true and a finished load into false. Console and settings belong to the fixture, so within
 * one test they carry over from case to case. The layout a test meets follows from the file's
 * size, unless it sets layoutOption first.
 */
#include "board/host_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "board_builder.h"
#include "core/run_end.h"
#include "core/run_settings.h"
#include "faulty_file_system.h"
#include "files/file_system.h"
#include "memory_console.h"
#include "screen_checks.h"
#include "test_platform.h"

namespace zolt {
namespace {

// A board's main directory made the current one, as for a real run.
class HostStage : public ::testing::Test {
 protected:
  // The default size is exactly one 1990s record, the smallest file that loads without naming a
  // layout.
  void WriteSystemRecord(const testing::SystemFields& fields, std::size_t size = 9471) {
    testing::WriteBytes(dir_ / "RENEGADE.DAT", testing::SystemRecordBytes(fields, size));
  }

  // Runs the host stage and says whether it ended the run (with status 1).
  bool Stopped(FileSystem& files = SystemFileSystem()) {
    // Only RunStop is caught. A FatalError has to pass through to the test, because
    // AReadFailureIsFatalNotTheWrongSize catches it there and checks its code.
    try {
      LoadHostSettings(settings_, console_, files);
    } catch (const RunStop& stop) {
      EXPECT_EQ(stop.status, kExitReportedStop);
      return true;
    }
    return false;
  }

  // dir_ has to be declared before inBoard_, which is initialised from its path; in the reverse
  // order of destruction inBoard_ also goes first.
  testing::ScratchDir dir_;
  testing::CurrentDir inBoard_{dir_.path()};
  RunSettings settings_;
  MemoryConsole console_;
};

TEST_F(HostStage, MissingSystemRecordIsReported) {
  ASSERT_TRUE(Stopped());
  EXPECT_EQ(console_.Row(1), "File Not Found: RENEGADE.DAT");
  EXPECT_EQ(console_.Row(2), "");
  EXPECT_EQ(console_.Row(3), "Please run from your RENEGADE subdirectory.");
  EXPECT_EQ(console_.Row(4), "");
  // Positions are column, then row. "File Not Found: " fills columns 1 to 16 and the twelve
  // characters of the name 17 to 28, so these pairs pin both edges of the red part.
  testing::ExpectColours(console_, {
                                       {1, 1, Colour::kWhite},
                                       {16, 1, Colour::kWhite},
                                       {17, 1, Colour::kLightRed},
                                       {28, 1, Colour::kLightRed},
                                       {1, 3, Colour::kCyan},
                                   });
  EXPECT_EQ(console_.screen().colour(), Colour::kLightGrey);
  EXPECT_EQ(console_.screen().row(), 4);
}

TEST_F(HostStage, SystemRecordSizes) {
  struct Case {
    std::size_t size;
    bool loads;
  };
  // The first three sizes reach no systemFileFrom, so they are read in the 1990s layout and found
  // short. 9472 is still one below the Y2K size, while 2 * 9471 + 5 = 18947 is past 11323 and
  // selects the 1.x layout.
  for (const Case c : {Case{9470, false}, Case{0, false}, Case{1, false}, Case{9471, true}, Case{9472, true},
                       Case{2 * 9471 + 5, true}}) {
    SCOPED_TRACE(c.size);
    WriteSystemRecord({"DATA\\", "BULL\\", "Board"}, c.size);
    EXPECT_EQ(Stopped(), !c.loads);
    if (c.loads) {
      EXPECT_EQ(settings_.dataDir, "DATA\\");
    }
  }
}

// Later releases pad the file to their own records, and move the fields: the
// file's size says which layout to read, unless the operator names one.
TEST_F(HostStage, TheLayoutFollowsTheFileSizeUnlessNamed) {
  struct Case {
    std::size_t size;
    HostLayout writtenIn;
    std::optional<HostLayout> named;
    HostLayout layout;
  };
  // 11322 is the last size before 1.x begins at 11323, so it still counts as Y2K. In the last two
  // rows the size alone would select 1.x, which shows that a named layout wins.
  const std::vector<Case> cases = {
      {9471, HostLayout::k1990s, std::nullopt, HostLayout::k1990s},
      {9473, HostLayout::kY2k, std::nullopt, HostLayout::kY2k},
      {11322, HostLayout::kY2k, std::nullopt, HostLayout::kY2k},
      {11392, HostLayout::k1x, std::nullopt, HostLayout::k1x},  // the file of a current release
      {11473, HostLayout::k1x, std::nullopt, HostLayout::k1x},
      {11392, HostLayout::k1990s, HostLayout::k1990s, HostLayout::k1990s},
      {11392, HostLayout::kY2k, HostLayout::kY2k, HostLayout::kY2k},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    testing::WriteBytes(
        dir_ / "RENEGADE.DAT",
        testing::SystemRecordBytes({"F:\\RG\\DATA\\", "F:\\RG\\MISC\\", "|09Today ^3BBS"}, c.writtenIn, c.size));
    // Assigned on every pass, so that an unnamed case clears any name left by the case before it.
    settings_.layoutOption = c.named;
    ASSERT_FALSE(Stopped());
    EXPECT_EQ(settings_.layout, c.layout);
    EXPECT_EQ(settings_.dataDir, "F:\\RG\\DATA\\");
    EXPECT_EQ(settings_.bulletinDir, "F:\\RG\\MISC\\");
    EXPECT_EQ(settings_.bbsName.view(), "Today BBS");
  }
}

// By size alone 11322 bytes would load as Y2K. Naming 1.x sets the record size to 11323, so the
// same file is one byte short, and the message gives the named layout's size.
TEST_F(HostStage, ANamedLayoutWantsItsOwnRecordSize) {
  WriteSystemRecord({"DATA\\", "", ""}, 11322);
  settings_.layoutOption = HostLayout::k1x;
  ASSERT_TRUE(Stopped());
  EXPECT_EQ(console_.Row(1), "Unable To Read File: RENEGADE.DAT");
  EXPECT_EQ(console_.Row(4), "It should be 11323 bytes long.");
}

TEST_F(HostStage, ShortSystemRecordIsReported) {
  WriteSystemRecord({"DATA\\", "", ""}, 9470);
  ASSERT_TRUE(Stopped());
  EXPECT_EQ(console_.Row(1), "Unable To Read File: RENEGADE.DAT");
  EXPECT_EQ(console_.Row(2), "");
  EXPECT_EQ(console_.Row(3), "The file is most like the wrong size.");
  EXPECT_EQ(console_.Row(4), "It should be 9471 bytes long.");
  EXPECT_EQ(console_.Row(5), "");
  // "Unable To Read File: " is 21 characters long, so the name starts in column 22. On row 4 the
  // 13 characters of "It should be " put the number in columns 14 to 17.
  testing::ExpectColours(console_, {
                                       {21, 1, Colour::kWhite},
                                       {22, 1, Colour::kLightRed},
                                       {1, 3, Colour::kCyan},
                                       {13, 4, Colour::kCyan},
                                       {14, 4, Colour::kLightCyan},
                                       {17, 4, Colour::kLightCyan},
                                       {18, 4, Colour::kCyan},
                                   });
  EXPECT_EQ(console_.screen().colour(), Colour::kLightGrey);
  // The stop comes before any setting is assigned, so dataDir is still empty.
  EXPECT_EQ(settings_.dataDir, "");
}

TEST_F(HostStage, FieldsFillTheSettings) {
  struct Case {
    testing::SystemFields fields;
    std::string dataDir, bulletinDir, bbsName;
  };
  const std::string longPath(100, 'p');
  // These 93 characters must lose the three of the colour code before the cut to 80; cutting first
  // would leave only 77 letters.
  const std::string longName = "|09" + std::string(90, 'n');
  const std::vector<Case> cases = {
      {{"C:\\BBS\\DATA\\", "C:\\BBS\\BULL\\", "|09Cool ^3BBS|"}, "C:\\BBS\\DATA\\", "C:\\BBS\\BULL\\", "Cool BBS"},
      {{"", longPath, longName}, "", longPath, std::string(80, 'n')},  // a path stays whole
      {{"D\\", "B\\", "|15^1|09"}, "D\\", "B\\", ""},                  // a name of colour codes only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bbsName);
    WriteSystemRecord(c.fields);
    ASSERT_FALSE(Stopped());
    EXPECT_EQ(settings_.dataDir, c.dataDir);
    EXPECT_EQ(settings_.bulletinDir, c.bulletinDir);
    EXPECT_EQ(settings_.bbsName.view(), c.bbsName);
  }
  // Checked once after the loop, this covers every case: a load that succeeds prints nothing.
  EXPECT_EQ(console_.transcript(), "");
}

TEST_F(HostStage, ReadOnlySystemRecordLoadsAndStaysAsItWas) {
  WriteSystemRecord({"DATA\\", "BULL\\", "Board"});
  const std::string before = testing::ReadBytes(dir_ / "RENEGADE.DAT");
  // With only read permission left, a load that opened the file for writing would be refused for
  // an ordinary user.
  std::filesystem::permissions(dir_ / "RENEGADE.DAT", std::filesystem::perms::owner_read);
  ASSERT_FALSE(Stopped());
  EXPECT_EQ(settings_.bbsName.view(), "Board");
  EXPECT_EQ(testing::ReadBytes(dir_ / "RENEGADE.DAT"), before);
}

TEST_F(HostStage, BaseListIsRequiredInTheDataDirectory) {
  settings_.dataDir = std::string_view("data/");
  // The list sits in the current directory while dataDir is "data/", so a check that ignored
  // dataDir would wrongly pass.
  testing::WriteBytes(dir_ / "FBASES.DAT", "");  // in the wrong directory
  try {
    RequireBaseList(settings_, console_, SystemFileSystem());
    FAIL() << "a missing base list was accepted";
  } catch (const RunStop& stop) {
    EXPECT_EQ(stop.status, kExitReportedStop);
  }
  EXPECT_EQ(console_.Row(1), "File Not Found: FBASES.DAT");
  EXPECT_EQ(console_.Row(2), "");
  EXPECT_EQ(console_.Row(3), "This contains information about your file bases.");
  EXPECT_EQ(console_.ColourAt(17, 1), Colour::kLightRed);
  EXPECT_EQ(console_.ColourAt(1, 3), Colour::kCyan);
  EXPECT_EQ(console_.screen().colour(), Colour::kLightGrey);

  // A fresh console, since console_ already holds the report from the first half.
  MemoryConsole quiet;
  testing::WriteBytes(dir_ / "data" / "FBASES.DAT", "");
  RequireBaseList(settings_, quiet, SystemFileSystem());
  EXPECT_EQ(quiet.transcript(), "");
}

// Only a record cut short is the operator's wrong-sized file; a file that
// cannot be read is a fatal error with its own number, never relabelled.
TEST_F(HostStage, AReadFailureIsFatalNotTheWrongSize) {
  // A directory under the file's name gets past the existence check, so the failure has to come
  // from opening or reading it.
  std::filesystem::create_directory(dir_ / "RENEGADE.DAT");
  try {
    Stopped();
    // ADD_FAILURE records the failure and carries on, so the second half still runs; FAIL would
    // return from the test here.
    ADD_FAILURE() << "a directory was read as the system record";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.code, 5);
  }
  std::filesystem::remove(dir_ / "RENEGADE.DAT");

  WriteSystemRecord({"DATA/", "BULL/", "Board"});
  testing::FaultyFileSystem files;
  // The file itself is well formed, so the injected fault on the first read is the only cause of
  // failure.
  files.FailNth(testing::FaultyFileSystem::Call::kRead, 1, testing::kIoFault);
  try {
    Stopped(files);
    ADD_FAILURE() << "a failing read was not fatal";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.code, 161);
  }
  // Neither failure may print the wrong-size report; both halves share this console.
  EXPECT_EQ(console_.Row(1), "");
}

}  // namespace
}  // namespace zolt
