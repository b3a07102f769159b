#include "files/path_resolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "board_builder.h"
#include "core/run_end.h"
#include "faulty_file_system.h"
#include "files/file_exists.h"
#include "files/record_reader.h"
#include "files/replacement_file.h"
#include "files/resolving_file_system.h"
#include "test_platform.h"

namespace zolt {
namespace {

using testing::FaultyFileSystem;
using testing::ScratchDir;
using testing::WriteBytes;

// A drive's directory in a scratch directory, with names on disk in the
// letter case that DOS never cared about.
class PathResolverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testing::kOnWindows) GTEST_SKIP() << "Windows' own paths are DOS paths: it resolves none of them";
  }
  void File(const std::string& path) { WriteBytes(root_ / path, "x"); }
  void Dir(const std::string& path) { std::filesystem::create_directories(root_ / path); }
  std::string Root() const { return root_.path().string() + "/"; }
  std::size_t Lists() const {
    return static_cast<std::size_t>(
        std::count(files_.calls().begin(), files_.calls().end(), FaultyFileSystem::Call::kList));
  }

  ScratchDir root_;
  FaultyFileSystem files_;
};

TEST(DosPathTest, DriveLetters) {
  EXPECT_EQ(DriveLetter("C:\\RG\\"), 'C');
  EXPECT_EQ(DriveLetter("d:"), 'D');
  EXPECT_EQ(DriveLetter("C"), std::nullopt);
  EXPECT_EQ(DriveLetter("1:\\"), std::nullopt);
  EXPECT_EQ(DriveLetter("DATA\\"), std::nullopt);
  EXPECT_EQ(DriveLetter("\\RG:"), std::nullopt);
}

// Resolving `stored` stops on its drive, which nothing maps.
void ExpectUnmapped(PathResolver& resolver, const std::string& stored) {
  try {
    resolver.Resolve(stored);
    ADD_FAILURE() << stored << " was resolved";
  } catch (const UnmappedDrive& drive) {
    EXPECT_EQ(drive.letter, stored[0]);
    EXPECT_EQ(drive.path, stored);
  }
}

TEST_F(PathResolverTest, NamesMatchIgnoringLetterCase) {
  File("renegade/data/fbases.dat");
  File("renegade/data/games.dir");
  File("renegade/data/Both.DIR");
  File("renegade/data/BOTH.DIR");
  File("renegade/data/ties.DIR");
  File("renegade/data/Ties.dir");
  Dir("renegade/bull");
  PathResolver resolver(files_, {{'C', root_.path().string()}});
  struct Case {
    std::string stored, resolved;
  };
  const std::vector<Case> cases = {
      {"C:\\RENEGADE\\DATA\\FBASES.DAT", "renegade/data/fbases.dat"},
      {"c:\\Renegade\\Data\\", "renegade/data/"},
      {"C:/renegade/data/games.dir", "renegade/data/games.dir"},   // slashes separate as well
      {"C:RENEGADE\\DATA\\GAMES.DIR", "renegade/data/games.dir"},  // no separator after the drive
      {"C:\\RENEGADE\\DATA\\Both.DIR", "renegade/data/Both.DIR"},  // the exact name wins
      {"C:\\RENEGADE\\DATA\\both.dir", "renegade/data/BOTH.DIR"},  // else the first in byte order
      {"C:\\RENEGADE\\DATA\\TIES.DIR", "renegade/data/Ties.dir"},
      {"C:\\RENEGADE\\BULL\\TOPTEN.asc", "renegade/bull/TOPTEN.asc"},  // a new file keeps its given name
      {"C:\\RENEGADE\\NEW\\Sub\\x.DIR", "renegade/NEW/Sub/x.DIR"},     // past a missing directory, as written
      {"C:\\", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(resolver.Resolve(c.stored), Root() + c.resolved) << c.stored;
}

TEST_F(PathResolverTest, PathsWithoutADriveStartHereOrAtTheRoot) {
  File("board/data/fbases.dat");
  File("board/Zolt.Cfg");
  const testing::CurrentDir inBoard(root_ / "board");
  PathResolver resolver(files_, {});
  EXPECT_EQ(resolver.Resolve("DATA\\FBASES.DAT"), "data/fbases.dat");
  EXPECT_EQ(resolver.Resolve("ZOLT.CFG"), "Zolt.Cfg");
  EXPECT_EQ(resolver.Resolve("TOP10.CFG"), "TOP10.CFG");
  EXPECT_EQ(resolver.Resolve(""), "");
  EXPECT_EQ(resolver.Resolve(Root() + "BOARD/DATA/FBASES.DAT"), Root() + "board/data/fbases.dat");
}

TEST_F(PathResolverTest, TheCurrentDirectoryRevealsTheSystemRecordsDrive) {
  File("c/rg/rg/data/fbases.dat");
  File("c/files/games.dir");
  File("c/rg/data/decoy.dat");
  const testing::CurrentDir inBoard(root_ / "c/rg/rg");
  PathResolver resolver(files_, {});
  EXPECT_THROW(resolver.RequireDrive("C:\\RG\\RG\\DATA\\"), UnmappedDrive);  // not before the system record's paths
  // Both "RG" and "RG\RG" end the current directory: the longer match wins.
  resolver.LearnBoardPaths("C:\\RG\\RG\\DATA\\", "C:\\RG\\RG\\BULL\\");
  EXPECT_EQ(resolver.Resolve("C:\\RG\\RG\\DATA\\FBASES.DAT"), Root() + "c/rg/rg/data/fbases.dat");
  // Drive C: is known from then on, for paths that reveal nothing.
  EXPECT_EQ(resolver.Resolve("C:\\FILES\\GAMES.DIR"), Root() + "c/files/games.dir");
  resolver.RequireDrive("c:\\ANYTHING");
}

// Only the system record's paths reveal a drive: a base's list on another
// drive whose path also starts with the board's directory is not on C:.
TEST_F(PathResolverTest, OnlyTheSystemRecordRevealsDrives) {
  File("c/rg/data/fbases.dat");
  File("c/rg/cdrom/cdrom.dir");
  const testing::CurrentDir inBoard(root_ / "c/rg");
  PathResolver resolver(files_, {});
  resolver.LearnBoardPaths("C:\\RG\\DATA\\", "E:\\BULL\\");  // E:\BULL does not lead here
  for (const std::string stored : {"D:\\RG\\CDROM\\CDROM.DIR", "E:\\BULL\\TOPTEN.asc"}) {
    ExpectUnmapped(resolver, stored);
  }
  EXPECT_EQ(resolver.Resolve("C:\\RG\\CDROM\\CDROM.DIR"), Root() + "c/rg/cdrom/cdrom.dir");
}

// DOS stops ".." at a drive's root, and takes a path that starts with a
// separator on the current drive: no stored path leaves the drive.
TEST_F(PathResolverTest, PathsStayOnTheirDrive) {
  Dir("c/rg/data");
  Dir("c/out");
  Dir("d/files");
  const testing::CurrentDir inBoard(root_ / "c/rg");
  PathResolver resolver(files_, {{'D', (root_ / "d").string()}});
  resolver.LearnBoardPaths("C:\\RG\\DATA\\", "C:\\RG\\BULL\\");
  struct Case {
    std::string stored, resolved;
  };
  const std::vector<Case> cases = {
      {"C:\\..\\out\\", "c/out/"},
      {"C:\\..\\..\\..\\..\\..\\..\\..\\..\\ETC\\PASSWD", "c/ETC/PASSWD"},
      {"C:\\RG\\..\\..\\OUT\\X", "c/out/X"},
      {"C:\\RG\\.\\DATA\\..\\..\\..\\", "c/"},
      {"C:..\\RG\\DATA\\..", "c/rg/"},
      {"D:\\..\\FILES\\", "d/files/"},
      {"\\ETC\\", "c/ETC/"},  // on the board's drive, not at this machine's root
      {"/ETC/PASSWD", "c/ETC/PASSWD"},
      {"\\..\\..\\OUT\\", "c/out/"},
      {"..\\..\\..\\..\\ETC\\", "c/ETC/"},  // from the current directory, C:\RG
      {"DATA\\..\\..\\OUT\\", "c/out/"},
  };
  for (const Case& c : cases) EXPECT_EQ(resolver.Resolve(c.stored), Root() + c.resolved) << c.stored;
  // A relative path without ".." stays relative, as it was.
  EXPECT_EQ(resolver.Resolve("DATA\\FBASES.DAT"), "data/FBASES.DAT");
}

// A board whose system record names no drive has this machine's paths.
TEST_F(PathResolverTest, WithoutADriveInTheSystemRecordPathsAreThisMachines) {
  Dir("board/data");
  const testing::CurrentDir inBoard(root_ / "board");
  PathResolver resolver(files_, {});
  resolver.LearnBoardPaths(Root() + "board/data/", "BULL/");
  EXPECT_EQ(resolver.Resolve(Root() + "board/data/../data/X"), Root() + "board/data/../data/X");
  EXPECT_EQ(resolver.Resolve("../board/data/"), "../board/data/");
}

TEST_F(PathResolverTest, AMappedDriveWinsOverTheCurrentDirectory) {
  File("c/renegade/data/fbases.dat");
  File("elsewhere/renegade/data/fbases.dat");
  const testing::CurrentDir inBoard(root_ / "c/renegade");
  PathResolver resolver(files_, {{'C', "/nowhere"}, {'C', (root_ / "elsewhere").string() + "/"}});
  EXPECT_EQ(resolver.Resolve("C:\\RENEGADE\\DATA\\FBASES.DAT"), Root() + "elsewhere/renegade/data/fbases.dat");
}

TEST_F(PathResolverTest, ADriveNothingRevealsIsUnmapped) {
  Dir("c/renegade");
  const testing::CurrentDir inBoard(root_ / "c/renegade");
  PathResolver resolver(files_, {{'C', root_.path().string()}});
  for (const std::string stored : {"D:\\FILES\\GAMES.DIR", "E:\\DATA\\RENEGADE\\"}) {
    ExpectUnmapped(resolver, stored);
  }
  EXPECT_NO_THROW(resolver.RequireDrive("DATA\\"));
  EXPECT_EQ(resolver.ResolveOrKeep("D:\\FILES\\"), "D:\\FILES\\");
}

TEST_F(PathResolverTest, EachDirectoryIsListedOncePerRun) {
  File("data/fbases.dat");
  PathResolver resolver(files_, {{'C', root_.path().string()}});
  for (int i = 0; i < 500; ++i) resolver.Resolve("C:\\DATA\\BASE" + std::to_string(i) + ".DIR");
  EXPECT_EQ(Lists(), 2u);  // the drive's directory and DATA
  resolver.Forget();
  resolver.Resolve("C:\\DATA\\MISSING.DIR");
  EXPECT_EQ(Lists(), 4u);
}

TEST_F(PathResolverTest, UnreadableDirectoriesLeaveNamesAsWritten) {
  File("data/fbases.dat");
  files_.FailNth(FaultyFileSystem::Call::kList, 1, EACCES);
  PathResolver resolver(files_, {{'C', root_.path().string()}});
  // The drive's directory cannot be listed: "DATA" stays, and is not there.
  EXPECT_EQ(resolver.Resolve("C:\\DATA\\FBASES.DAT"), Root() + "DATA/FBASES.DAT");
}

// The system's own paths are DOS paths: nothing to translate.
class DosFileSystem : public FaultyFileSystem {
 public:
  bool NativeDosPaths() const override { return true; }
};

TEST(DosPathTest, NativeDosPathsPassAsTheyAre) {
  DosFileSystem files;
  PathResolver resolver(files, {});
  EXPECT_EQ(resolver.Resolve("Z:\\RG\\DATA\\FBASES.DAT"), "Z:\\RG\\DATA\\FBASES.DAT");
  EXPECT_NO_THROW(resolver.RequireDrive("Z:\\RG\\"));
  EXPECT_TRUE(files.calls().empty());
}

// Every file operation of a stage, seen through the resolver.
class ResolvingFileSystemTest : public PathResolverTest {
 protected:
  PathResolver resolver_{files_, {{'C', root_.path().string()}}};
  ResolvingFileSystem resolved_{files_, resolver_};
};

TEST_F(ResolvingFileSystemTest, StagesReadStoredPaths) {
  WriteBytes(root_ / "rg/data/games.dir", std::string(146, 'r'));
  EXPECT_TRUE(FileExists(resolved_, "C:\\RG\\DATA\\GAMES.DIR"));
  EXPECT_FALSE(FileExists(resolved_, "C:\\RG\\DATA\\NONE.DIR"));
  RecordReader reader(resolved_, "C:\\RG\\DATA\\GAMES.DIR", 146);
  EXPECT_TRUE(reader.Next().has_value());
  reader.Close();
}

TEST_F(ResolvingFileSystemTest, ReplacingKeepsTheNameOnDiskAndANewFileTakesItsOwn) {
  WriteBytes(root_ / "rg/bull/topten.asc", "old");
  {
    ReplacementFile file(resolved_, "C:\\RG\\BULL\\TOPTEN.ASC");
    file.Write("new");
    file.Commit();
  }
  {
    ReplacementFile file(resolved_, "C:\\RG\\BULL\\WEEKLY.asc");
    file.Write("first");
    file.Commit();
  }
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(root_ / "rg/bull"))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"WEEKLY.asc", "topten.asc"}));
  EXPECT_EQ(testing::ReadBytes(root_ / "rg/bull/topten.asc"), "new");
}

TEST_F(ResolvingFileSystemTest, ErrorNumbersLookAtTheResolvedDirectory) {
  File("rg/data/fbases.dat");
  const auto code = [&](const std::string& path) {
    try {
      RecordReader reader(resolved_, path, 146);
    } catch (const FatalError& error) {
      return error.code;
    }
    return 0;
  };
  EXPECT_EQ(code("C:\\RG\\DATA\\NONE.DIR"), 2);  // DATA is there, as data/
  EXPECT_EQ(code("C:\\RG\\LISTS\\NONE.DIR"), 3);
}

}  // namespace
}  // namespace zolt
