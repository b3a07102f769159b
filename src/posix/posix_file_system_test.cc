// The POSIX error numbers as the run reports them, through the file layer.
#include "posix/posix_file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "board_builder.h"
#include "core/run_end.h"
#include "faulty_file_system.h"
#include "files/record_reader.h"
#include "files/replacement_file.h"
#include "test_platform.h"

namespace zolt {
namespace {

using testing::FatalCode;
using testing::FaultyFileSystem;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;
using Call = FaultyFileSystem::Call;

std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The descriptor the next open would get: a call that leaks one moves it.
int NextDescriptor() {
  const int probe = ::dup(0);
  ::close(probe);
  return probe;
}

// The DOS error number of every errno the run can meet, reported by the
// operation that met it.
TEST(PosixFileSystemTest, EveryErrnoGivesItsDosNumber) {
  ScratchDir dir;
  // One whole record of the 146 bytes the reader is told to expect, so that only the injected
  // error can end a run.
  WriteBytes(dir / "A.DIR", std::string(146, 'a'));
  const std::string list = (dir / "A.DIR").string();
  struct Case {
    int error;
    Call call;
    int dosNumber;
  };
  // Most numbers do not depend on the operation, so even ENOSPC can be injected into a read. EIO
  // does depend on it: 161 from a read, 162 from opening or closing, and 160 from the write tested
  // below. EOVERFLOW has no case in DosError and gets its default, 5.
  const Case cases[] = {
      {ENOTDIR, Call::kOpenRead, 3},   {ENAMETOOLONG, Call::kOpenRead, 3},
      {ELOOP, Call::kOpenRead, 3},     {EMFILE, Call::kOpenRead, 4},
      {ENFILE, Call::kOpenRead, 4},    {EACCES, Call::kOpenRead, 5},
      {EPERM, Call::kOpenRead, 5},     {EISDIR, Call::kRead, 5},
      {EBUSY, Call::kOpenRead, 5},     {ETXTBSY, Call::kOpenRead, 5},
      {EOVERFLOW, Call::kOpenRead, 5}, {EBADF, Call::kRead, 6},
      {EINVAL, Call::kRead, 12},       {EXDEV, Call::kOpenRead, 17},
      {EAGAIN, Call::kRead, 33},       {EEXIST, Call::kOpenRead, 80},
      {ENOSPC, Call::kRead, 101},      {EDQUOT, Call::kRead, 101},
      {EFBIG, Call::kRead, 101},       {EROFS, Call::kOpenRead, 150},
      {ENXIO, Call::kOpenRead, 152},   {ENODEV, Call::kOpenRead, 152},
      {EIO, Call::kRead, 161},         {EIO, Call::kOpenRead, 162},
      {EIO, Call::kClose, 162},        {ENOMEM, Call::kRead, 203},
  };
  for (const Case& c : cases) {
    FaultyFileSystem files;
    files.FailNth(c.call, 1, c.error);
    EXPECT_EQ(FatalCode([&] {
                // Opens, reads to the end and closes, so whichever call is set to fail is reached.
                RecordReader reader(files, list, 146);
                while (reader.Next()) {
                }
                reader.Close();
              }),
              c.dosNumber)
        << "errno " << c.error;
  }
  // Writing: a full disk, and EIO as a write fault.
  for (const auto& [error, dosNumber] : {std::pair{ENOSPC, 101}, std::pair{EIO, 160}}) {
    FaultyFileSystem files;
    files.FailNth(Call::kWrite, 1, error);
    EXPECT_EQ(FatalCode([&] {
                ReplacementFile file(files, (dir / "OUT.asc").string());
                // The error may surface in Write or in Commit; with both inside the lambda, either
                // counts.
                file.Write("x");
                file.Commit();
              }),
              dosNumber);
  }
}

TEST(PosixFileSystemTest, MissingFileOrMissingDirectory) {
  ScratchDir dir;
  // Both cases inject the same ENOENT; DosError tells them apart by looking on the real disk for
  // the path's directory. The scratch directory exists, so NONE.DIR in it gives 2, while NODIR was
  // never made, which gives 3.
  for (const auto& [path, dosNumber] : {std::pair{dir / "NONE.DIR", 2}, std::pair{dir / "NODIR" / "NONE.DIR", 3}}) {
    FaultyFileSystem files;
    files.FailNth(Call::kOpenRead, 1, ENOENT);
    EXPECT_EQ(FatalCode([&] { RecordReader(files, path.string(), 146); }), dosNumber) << path;
  }
}

// OpenUpdate makes a file only when asked, and cuts none that is there.
TEST(PosixFileSystemTest, OpenUpdateCreatesOnlyWhenAsked) {
  struct Case {
    const char* old;  // nullptr: no file there
    bool create;
    int error;
  };
  const Case cases[] = {
      {nullptr, false, ENOENT},
      {nullptr, true, 0},
      {"old", false, 0},
      {"old", true, 0},
  };
  const testing::ScopedUmask umask(027);
  PosixFileSystem files;
  for (const Case& c : cases) {
    ScratchDir dir;
    const auto path = dir / "ZOLT.HST";
    if (c.old != nullptr) {
      WriteBytes(path, c.old);
      ::chmod(path.c_str(), 0600);
    }
    FileHandle handle = -1;
    ASSERT_EQ(files.OpenUpdate(path.string(), c.create, handle), c.error) << c.old << " " << c.create;
    if (c.error != 0) {
      EXPECT_FALSE(std::filesystem::exists(path));
      continue;
    }
    EXPECT_EQ(files.Close(handle), 0);
    EXPECT_EQ(ReadBytes(path), c.old == nullptr ? "" : c.old);
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, c.old == nullptr ? 0640u : 0600u) << "the mode of a new file, or the old one's";
  }
}

// A link, a directory, a FIFO or a device at the path is refused, nothing is
// made behind a link, and the descriptor of a refused file is closed.
TEST(PosixFileSystemTest, OpenUpdateRefusesAllButARegularFile) {
  ScratchDir dir;
  WriteBytes(dir / "REAL.HST", "real");
  std::filesystem::create_symlink(dir / "REAL.HST", dir / "LINK.HST");
  std::filesystem::create_symlink(dir / "NOWHERE.HST", dir / "DANGLING.HST");
  std::filesystem::create_directory(dir / "DIR.HST");
  ASSERT_EQ(::mkfifo((dir / "FIFO.HST").c_str(), 0600), 0);
  struct Case {
    std::string path;
    int error;
    int dosNumber;
  };
  const Case cases[] = {
      {(dir / "LINK.HST").string(), ELOOP, 3},
      {(dir / "DANGLING.HST").string(), ELOOP, 3},
      {(dir / "DIR.HST").string(), EISDIR, 5},
      {(dir / "FIFO.HST").string(), EPERM, 5},
      {"/dev/null", EPERM, 5},
  };
  PosixFileSystem files;
  const int next = NextDescriptor();
  for (const Case& c : cases) {
    for (const bool create : {false, true}) {
      FileHandle handle = -1;
      const int error = files.OpenUpdate(c.path, create, handle);
      EXPECT_EQ(error, c.error) << c.path << " " << create;
      EXPECT_EQ(files.DosError(error, FileOperation::kOpen, c.path), c.dosNumber) << c.path;
      if (error == 0) files.Close(handle);
    }
  }
  EXPECT_EQ(NextDescriptor(), next) << "a refused file's descriptor is left open";
  EXPECT_EQ(ReadBytes(dir / "REAL.HST"), "real");
  EXPECT_FALSE(std::filesystem::exists(dir / "NOWHERE.HST"));
}

// Writes land at their offsets, past the end too (the gap reads as zeros),
// and Truncate cuts or grows the file with zeros.
TEST(PosixFileSystemTest, WriteAtAndTruncate) {
  ScratchDir dir;
  const auto path = dir / "ZOLT.HST";
  WriteBytes(path, "abcdef");
  PosixFileSystem files;
  FileHandle handle = -1;
  ASSERT_EQ(files.OpenUpdate(path.string(), false, handle), 0);
  std::size_t put = 0;
  EXPECT_EQ(files.WriteAt(handle, 2, Bytes("XY"), put), 0);
  EXPECT_EQ(put, 2u);
  EXPECT_EQ(ReadBytes(path), "abXYef");
  EXPECT_EQ(files.WriteAt(handle, 8, Bytes("Z"), put), 0);
  EXPECT_EQ(ReadBytes(path), std::string("abXYef\0\0Z", 9));
  EXPECT_EQ(files.Truncate(handle, 3), 0);
  EXPECT_EQ(ReadBytes(path), "abX");
  EXPECT_EQ(files.Truncate(handle, 5), 0);
  EXPECT_EQ(ReadBytes(path), std::string("abX\0\0", 5));
  std::uint8_t back[8] = {};
  std::size_t got = 0;
  EXPECT_EQ(files.ReadAt(handle, 1, back, got), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(back), got), std::string("bX\0\0", 4));
  // Offsets and sizes past what the system takes are a file too large.
  EXPECT_EQ(files.WriteAt(handle, std::uint64_t{1} << 63, Bytes("Z"), put), EFBIG);
  EXPECT_EQ(files.Truncate(handle, std::uint64_t{1} << 63), EFBIG);
  EXPECT_EQ(files.Close(handle), 0);
}

// The lock is the open file's: a second handle of the same file in the same
// process does not get it until the first is closed.
TEST(PosixFileSystemTest, TryLockIsHeldByOneHandleUntilItIsClosed) {
  ScratchDir dir;
  const std::string path = (dir / "ZOLT.LCK").string();
  PosixFileSystem files;
  FileHandle first = -1;
  FileHandle second = -1;
  ASSERT_EQ(files.OpenUpdate(path, true, first), 0);
  ASSERT_EQ(files.OpenUpdate(path, true, second), 0);
  bool taken = false;
  EXPECT_EQ(files.TryLock(first, taken), 0);
  EXPECT_TRUE(taken);
  EXPECT_EQ(files.TryLock(second, taken), 0);
  EXPECT_FALSE(taken);
  EXPECT_EQ(files.Close(first), 0);
  EXPECT_EQ(files.TryLock(second, taken), 0);
  EXPECT_TRUE(taken);
  EXPECT_EQ(files.Close(second), 0);
  EXPECT_EQ(files.TryLock(second, taken), EBADF);
}

// The time of the last change, to the nanosecond, before 1970 too; a write
// moves it on.
TEST(PosixFileSystemTest, ModifiedIsTheTimeOfTheLastChange) {
  ScratchDir dir;
  const auto path = dir / "ZOLT.HST";
  WriteBytes(path, "old");
  PosixFileSystem files;
  FileHandle handle = -1;
  ASSERT_EQ(files.OpenUpdate(path.string(), false, handle), 0);
  struct Case {
    timespec time;
    std::int64_t nanoseconds;
  };
  const Case cases[] = {
      {{1234567890, 123456789}, 1'234'567'890'123'456'789},
      {{-1, 500000000}, -500'000'000},
  };
  for (const Case& c : cases) {
    const timespec times[2] = {c.time, c.time};  // accessed, modified
    ASSERT_EQ(::futimens(static_cast<int>(handle), times), 0);
    FileInfo byHandle;
    FileInfo byPath;
    ASSERT_EQ(files.GetHandleInfo(handle, byHandle), 0);
    ASSERT_EQ(files.GetPathInfo(path.string(), byPath), 0);
    EXPECT_EQ(byHandle.modified, c.nanoseconds);
    EXPECT_EQ(byPath.modified, c.nanoseconds);
  }
  std::size_t put = 0;
  ASSERT_EQ(files.WriteAt(handle, 3, Bytes("new"), put), 0);
  FileInfo info;
  ASSERT_EQ(files.GetHandleInfo(handle, info), 0);
  EXPECT_GT(info.modified, 1'234'567'890'123'456'789);
  EXPECT_EQ(files.Close(handle), 0);
}

TEST(PosixFileSystemTest, SyncDirectory) {
  ScratchDir dir;
  WriteBytes(dir / "FILE", "x");
  const testing::CurrentDir inside(dir.path());
  PosixFileSystem files;
  for (const auto& [path, error] :
       {std::pair{std::string(), 0}, std::pair{dir.path().string(), 0}, std::pair{(dir / "NONE").string(), ENOENT},
        std::pair{(dir / "FILE").string(), ENOTDIR}}) {
    EXPECT_EQ(files.SyncDirectory(path), error) << path;
  }
}

}  // namespace
}  // namespace zolt
