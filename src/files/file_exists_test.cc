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

TEST(FileExistsTest, LooksAtTheFirst79BytesOnly) {
  testing::ScratchDir dir;
  std::string path = dir.path().string() + "/";
  path += std::string(79 - path.size(), 'A');
  testing::WriteBytes(path, "x");
  EXPECT_TRUE(FileExists(SystemFileSystem(), path + ".DAT"));  // cut back to the file just written
  EXPECT_EQ(FileSystemPath(path + ".DAT"), path);
}

}  // namespace
}  // namespace zolt
