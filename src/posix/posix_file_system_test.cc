// The POSIX error numbers as the run reports them, through the file layer.
#include "posix/posix_file_system.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include "board_builder.h"
#include "core/run_end.h"
#include "faulty_file_system.h"
#include "files/record_reader.h"
#include "files/replacement_file.h"

namespace zolt {
namespace {

using testing::FatalCode;
using testing::FaultyFileSystem;
using testing::ScratchDir;
using testing::WriteBytes;
using Call = FaultyFileSystem::Call;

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

}  // namespace
}  // namespace zolt
