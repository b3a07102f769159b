#include "files/file_exists.h"

#include <gtest/gtest.h>

#include "board_builder.h"
#include "files/file_system.h"

namespace zolt {
namespace {

TEST(FileExistsTest, FilesAndDirectoriesCount) {
  testing::ScratchDir dir;
  testing::WriteBytes(dir / "FILE.DAT", "x");
  EXPECT_TRUE(FileExists(SystemFileSystem(), (dir / "FILE.DAT").string()));
  EXPECT_TRUE(FileExists(SystemFileSystem(), dir.path().string()));
  EXPECT_FALSE(FileExists(SystemFileSystem(), (dir / "NONE.DAT").string()));
  EXPECT_FALSE(FileExists(SystemFileSystem(), ""));
}

// A long path is looked up whole: a file whose name is the path's first 79
// bytes is not taken for it.
TEST(FileExistsTest, LongPathsAreLookedUpWhole) {
  testing::ScratchDir dir;
  std::string path = dir.path().string() + "/";
  path += std::string(79 - path.size(), 'A');
  testing::WriteBytes(path, "x");
  EXPECT_FALSE(FileExists(SystemFileSystem(), path + ".DAT"));
  testing::WriteBytes(path + ".DAT", "x");
  EXPECT_TRUE(FileExists(SystemFileSystem(), path + ".DAT"));
}

}  // namespace
}  // namespace zolt
