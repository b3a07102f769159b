#include "files/whole_file.h"

#include <gtest/gtest.h>

#include <string>

#include "memory_file_system.h"

namespace zolt {
namespace {

// A file system whose open files say they are smaller than they are, as a
// file that grows while it is read.
class UnderstatedSizes : public ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;
  int GetHandleInfo(FileHandle handle, FileInfo& info) override {
    const int error = ForwardingFileSystem::GetHandleInfo(handle, info);
    info.size /= 2;
    return error;
  }
};

TEST(ReadWholeFileTest, ReadsUpToTheCapAndClosesOnEveryWayOut) {
  struct Case {
    const char* name;
    std::string bytes;  // of the file "F"; none: "F" is a directory
    bool understated;
    WholeFile result;
  };
  const Case cases[] = {
      {"at the cap", "12345678", false, WholeFile::kRead},
      {"empty", "", false, WholeFile::kRead},
      {"one byte above the cap", "123456789", false, WholeFile::kTooLarge},
      {"past the cap while read", "123456789", true, WholeFile::kTooLarge},
      {"a directory", "", false, WholeFile::kNotRegular},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::MemoryFileSystem memory;
    if (c.result == WholeFile::kNotRegular) {
      memory.AddDirectory("F");
    } else {
      memory.AddFile("F", c.bytes);
    }
    UnderstatedSizes understated(memory);
    FileSystem& files = c.understated ? static_cast<FileSystem&>(understated) : memory;
    std::string bytes = "left over";
    EXPECT_EQ(ReadWholeFile(files, "F", 8, bytes), c.result);
    EXPECT_EQ(bytes, c.result == WholeFile::kRead ? c.bytes : "");
    EXPECT_EQ(memory.openHandles(), 0u);
  }
}

}  // namespace
}  // namespace zolt
