// The Windows file system: its error codes as the run reports them, the
// sharing it allows the board, and paths of every length taken whole.
#include "windows/windows_file_system.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>

#include "board_builder.h"
#include "core/run_end.h"
#include "faulty_file_system.h"
#include "files/record_reader.h"
#include "files/replacement_file.h"

namespace zolt {
namespace {

using testing::FaultyFileSystem;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;
using Call = FaultyFileSystem::Call;

// Runs the action and hands back a copy of the FatalError it threw, or one with code 0 when it
// ended normally, so an error that fails to appear shows up as 0 against the expected number.
// Exceptions of other types pass through and fail the test.
FatalError Fatal(const std::function<void()>& action) {
  try {
    action();
  } catch (const FatalError& error) {
    return error;
  }
  return FatalError{0, ""};
}

std::wstring Wide(const std::filesystem::path& path) { return path.wstring(); }

// The DOS error number of every code the run can meet, reported by the
// operation that met it.
TEST(WindowsFileSystemTest, EveryErrorCodeGivesItsDosNumber) {
  ScratchDir dir;
  // One record of exactly the 146 bytes the reader is given, so the loop below opens the list,
  // reads it and closes it.
  WriteBytes(dir / "A.DIR", std::string(146, 'a'));
  const std::string list = (dir / "A.DIR").string();
  struct Case {
    DWORD error;
    Call call;
    int dosNumber;
  };
  // The operation matters as well as the code: ERROR_IO_DEVICE is 161 on a read, 160 on a write
  // (checked after the loop), and 162 on an open or a close.
  const Case cases[] = {
      {ERROR_FILE_NOT_FOUND, Call::kOpenRead, 2},
      {ERROR_PATH_NOT_FOUND, Call::kOpenRead, 3},
      {ERROR_INVALID_DRIVE, Call::kOpenRead, 3},
      {ERROR_BAD_NETPATH, Call::kOpenRead, 3},
      {ERROR_BAD_NET_NAME, Call::kOpenRead, 3},
      {ERROR_INVALID_NAME, Call::kOpenRead, 3},
      {ERROR_BAD_PATHNAME, Call::kOpenRead, 3},
      {ERROR_FILENAME_EXCED_RANGE, Call::kOpenRead, 3},
      {ERROR_DIRECTORY, Call::kOpenRead, 3},
      {ERROR_TOO_MANY_OPEN_FILES, Call::kOpenRead, 4},
      {ERROR_ACCESS_DENIED, Call::kOpenRead, 5},
      {ERROR_INVALID_HANDLE, Call::kRead, 6},
      {ERROR_NOT_ENOUGH_MEMORY, Call::kRead, 203},
      {ERROR_OUTOFMEMORY, Call::kRead, 203},
      {ERROR_INVALID_ACCESS, Call::kOpenRead, 12},
      {ERROR_INVALID_PARAMETER, Call::kRead, 12},
      {ERROR_NOT_SAME_DEVICE, Call::kOpenRead, 17},
      {ERROR_WRITE_PROTECT, Call::kOpenRead, 150},
      {ERROR_BAD_UNIT, Call::kOpenRead, 151},
      {ERROR_NOT_READY, Call::kOpenRead, 152},
      {ERROR_CRC, Call::kRead, 154},
      {ERROR_SECTOR_NOT_FOUND, Call::kRead, 158},
      {ERROR_WRITE_FAULT, Call::kRead, 160},
      {ERROR_READ_FAULT, Call::kRead, 161},
      {ERROR_GEN_FAILURE, Call::kClose, 162},
      {ERROR_SHARING_VIOLATION, Call::kOpenRead, 32},
      {ERROR_LOCK_VIOLATION, Call::kRead, 33},
      {ERROR_HANDLE_EOF, Call::kRead, 100},
      {ERROR_HANDLE_DISK_FULL, Call::kRead, 101},
      {ERROR_DISK_FULL, Call::kRead, 101},
      {1295, Call::kRead, 101},
      {ERROR_FILE_TOO_LARGE, Call::kRead, 101},
      {ERROR_FILE_EXISTS, Call::kOpenRead, 80},
      {ERROR_ALREADY_EXISTS, Call::kOpenRead, 80},
      {ERROR_DEV_NOT_EXIST, Call::kOpenRead, 152},
      {ERROR_IO_DEVICE, Call::kRead, 161},
      {ERROR_IO_DEVICE, Call::kOpenRead, 162},
      {ERROR_IO_DEVICE, Call::kClose, 162},
      {ERROR_INVALID_FUNCTION, Call::kRead, 5},
      {ERROR_NETNAME_DELETED, Call::kRead, 5},
  };
  for (const Case& c : cases) {
    // A new fault layer for each case, so the count behind FailNth starts afresh and no earlier
    // fault is left over.
    FaultyFileSystem files;
    files.FailNth(c.call, 1, static_cast<int>(c.error));
    EXPECT_EQ(Fatal([&] {
                RecordReader reader(files, list, 146);
                while (reader.Next()) {
                }
                // Closed inside the action, because the kClose cases need the error of the closing
                // to arrive here as an exception.
                reader.Close();
              }).code,
              c.dosNumber)
        << "error " << c.error;
  }
  // Writing: a full disk, and a device fault as a write fault.
  for (const auto& [error, dosNumber] : {std::pair{ERROR_DISK_FULL, 101}, std::pair{ERROR_IO_DEVICE, 160}}) {
    FaultyFileSystem files;
    files.FailNth(Call::kWrite, 1, static_cast<int>(error));
    EXPECT_EQ(Fatal([&] {
                ReplacementFile file(files, (dir / "OUT.asc").string());
                file.Write("x");
                file.Commit();
              }).code,
              dosNumber);
  }
}

// What Windows itself says, for the missing file and the missing directory.
TEST(WindowsFileSystemTest, MissingFileOrMissingDirectory) {
  ScratchDir dir;
  // Constructing the reader is enough: Next is not called, so the error of the opening has to come
  // out of the construction itself.
  const FatalError file = Fatal([&] { RecordReader(SystemFileSystem(), (dir / "NONE.DIR").string(), 146); });
  EXPECT_EQ(file.code, 2);
  // The 33 characters run up to and including the opening parenthesis; the text after it is not
  // compared.
  EXPECT_EQ(file.message.substr(0, 33), "Runtime error 2: File not found (");
  EXPECT_EQ(Fatal([&] { RecordReader(SystemFileSystem(), (dir / "NODIR" / "NONE.DIR").string(), 146); }).code, 3);
}

// The board keeps its files open while the program reads them, and may
// write, rename or delete them meanwhile: the program's opening blocks none
// of that, and the board's opening does not block the program.
TEST(WindowsFileSystemTest, TheBoardAndTheProgramShareTheFiles) {
  ScratchDir dir;
  // Two records, so that one can be read before the second writer opens the file and one after.
  WriteBytes(dir / "GAMES.DIR", std::string(146 * 2, 'g'));
  const std::wstring path = Wide(dir / "GAMES.DIR");
  // This handle has write access and does not share deletion. The program's opening therefore
  // succeeds only if it shares writing itself and does not ask for the right to delete; otherwise
  // Windows reports a sharing violation.
  const HANDLE board = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(board, INVALID_HANDLE_VALUE);

  RecordReader reader(SystemFileSystem(), (dir / "GAMES.DIR").string(), 146);
  EXPECT_TRUE(reader.Next().has_value());
  // Opened while the reader still holds the file, so it is the reader's own share mode that has to
  // allow a writer.
  const HANDLE writer = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_NE(writer, INVALID_HANDLE_VALUE) << "the board cannot write beside the program: " << ::GetLastError();
  if (writer != INVALID_HANDLE_VALUE) ::CloseHandle(writer);
  EXPECT_TRUE(reader.Next().has_value());
  // The reader and then the board's handle are closed before the renaming below, since the board's
  // handle does not share deletion and would block it.
  reader.Close();
  ::CloseHandle(board);

  // A file the program has open can be renamed away by the board.
  RecordReader held(SystemFileSystem(), (dir / "GAMES.DIR").string(), 146);
  // Renaming needs delete access, which each open handle must share; the one still open here is
  // the program's. Without flags the call does not replace an existing GAMES.OLD.
  EXPECT_TRUE(::MoveFileExW(path.c_str(), Wide(dir / "GAMES.OLD").c_str(), 0)) << ::GetLastError();
  // An open handle follows the file and not its name, so reading goes on after the renaming.
  EXPECT_TRUE(held.Next().has_value());
  held.Close();
}

// Drive letters, backslashes and forward slashes are the system's own;
// code page 437 letters become their Unicode ones; a long path is handed
// over whole in its "\\?\" form.
TEST(WindowsFileSystemTest, SystemPathKeepsShortPathsAndLengthensLongOnes) {
  EXPECT_EQ(SystemPath("DATA/GAMES.DIR"), L"DATA/GAMES.DIR");
  EXPECT_EQ(SystemPath("C:\\RG\\DATA\\GAMES.DIR"), L"C:\\RG\\DATA\\GAMES.DIR");
  // In code page 437 byte 8E is Ä (U+00C4) and byte 99 is Ö (U+00D6).
  EXPECT_EQ(SystemPath("C:\\RG\\\x8E\x99.DIR"), L"C:\\RG\\\u00C4\u00D6.DIR");
  // 3 + 150 + 1 + 150 + 6 = 310 characters, past the 260 limit. The forward slash must become a
  // backslash, because Windows does not convert separators in a "\\?\" path.
  const std::string deep = "C:\\" + std::string(150, 'a') + "/" + std::string(150, 'b') + "\\X.DIR";
  EXPECT_EQ(SystemPath(deep), L"\\\\?\\C:\\" + std::wstring(150, L'a') + L"\\" + std::wstring(150, L'b') + L"\\X.DIR");
  // A network path loses its two leading backslashes and gets "\\?\UNC\" in their place; putting
  // "\\?\" straight before it would not name the share.
  const std::string share = "\\\\server\\share\\" + std::string(300, 'c');
  EXPECT_EQ(SystemPath(share), L"\\\\?\\UNC\\server\\share\\" + std::wstring(300, L'c'));
}

TEST(WindowsFileSystemTest, LongPathsAreReadAndReplaced) {
  ScratchDir dir;
  std::filesystem::path deep = dir.path();
  // Four levels of 80 characters with their separators add 324 to the scratch directory's own
  // length, so each path below is past the limit.
  for (int level = 0; level < 4; ++level) deep /= std::string(80, static_cast<char>('a' + level));
  ASSERT_GT(deep.string().size(), 330u);
  // The test makes its files through the wide functions with a prefix of its own, so that
  // SystemPath is not used to prepare what it is tested on.
  std::wstring made = L"\\\\?\\" + Wide(dir.path());
  // CreateDirectoryW makes only the last part of a path, so the levels are made from the outermost
  // inwards.
  for (int level = 0; level < 4; ++level) {
    made += L"\\" + std::wstring(80, static_cast<wchar_t>(L'a' + level));
    ASSERT_TRUE(::CreateDirectoryW(made.c_str(), nullptr)) << ::GetLastError();
  }
  const std::string list = deep.string() + "\\LONG.DIR";
  const HANDLE file = ::CreateFileW((made + L"\\LONG.DIR").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD wrote = 0;
  ::WriteFile(file, "long", 4, &wrote, nullptr);
  ::CloseHandle(file);

  FileSystem& files = SystemFileSystem();
  FileInfo info;
  ASSERT_EQ(files.GetPathInfo(list, info), 0);
  EXPECT_EQ(info.kind, FileKind::kRegular);
  FileHandle handle = -1;
  ASSERT_EQ(files.OpenRead(list, handle), 0);
  // Larger than the 4-byte file: a short read is a success, and the count tells how much came.
  std::uint8_t bytes[8] = {};
  std::size_t got = 0;
  EXPECT_EQ(files.Read(handle, bytes, got), 0);
  EXPECT_EQ(got, 4u);
  EXPECT_EQ(files.Close(handle), 0);

  std::string temp;
  // The temporary name lies in the same deep directory, so creating, renaming and listing all meet
  // a long path too.
  ASSERT_EQ(files.CreateBeside(list, temp, handle), 0);
  std::size_t put = 0;
  const std::uint8_t newer[] = {'n', 'e', 'w'};
  EXPECT_EQ(files.Write(handle, newer, put), 0);
  // The handle is closed before the renaming, which goes by path alone.
  EXPECT_EQ(files.Close(handle), 0);
  EXPECT_EQ(files.Rename(temp, list), 0);
  std::vector<std::string> names;
  EXPECT_EQ(files.List(deep.string(), names), 0);
  // The one name proves that the temporary file is gone under its own name and that "." and ".."
  // are not listed.
  EXPECT_EQ(names, std::vector<std::string>{"LONG.DIR"});
  ASSERT_EQ(files.GetPathInfo(list, info), 0);
  // "new" is one byte shorter than "long", so a size of 3 shows a replaced file and not one
  // written over from its start.
  EXPECT_EQ(info.size, 3u);
  EXPECT_EQ(files.Remove(list), 0);
  // Removes the levels from the innermost outwards, as RemoveDirectoryW takes only empty
  // directories; the list was removed first for the same reason. The 4 is the length of the "\\?\"
  // prefix, so the loop stops at the scratch directory, which ScratchDir removes itself.
  for (; made.size() > 4 + Wide(dir.path()).size(); made.resize(made.rfind(L'\\'))) ::RemoveDirectoryW(made.c_str());
}

// The replacement takes the old file's place whole and keeps its hidden and
// read-only attributes; a first file is a plain one.
TEST(WindowsFileSystemTest, AReplacedFileKeepsItsAttributes) {
  ScratchDir dir;
  for (const DWORD attributes : {DWORD{FILE_ATTRIBUTE_HIDDEN}, DWORD{FILE_ATTRIBUTE_READONLY}}) {
    const auto target = dir / "TOPTEN.asc";
    WriteBytes(target, "old");
    // Set after the old content is written, since a read-only file cannot be opened for writing.
    ASSERT_TRUE(::SetFileAttributesW(Wide(target).c_str(), attributes));
    ReplacementFile file(SystemFileSystem(), target.string());
    file.Write("new");
    file.Commit();
    EXPECT_EQ(ReadBytes(target), "new");
    EXPECT_NE(::GetFileAttributesW(Wide(target).c_str()) & attributes, 0u) << attributes;
    ::SetFileAttributesW(Wide(target).c_str(), FILE_ATTRIBUTE_NORMAL);
    // Removed so that the next round starts from a new file and its attribute cannot be one left
    // from this round.
    std::filesystem::remove(target);
  }

  // No FIRST.asc exists yet, so there are no attributes to take over, and the temporary file's
  // leading dot must not lead to a hidden result.
  ReplacementFile first(SystemFileSystem(), (dir / "FIRST.asc").string());
  first.Write("x");
  first.Commit();
  EXPECT_EQ(::GetFileAttributesW(Wide(dir / "FIRST.asc").c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
}

}  // namespace
}  // namespace zolt
