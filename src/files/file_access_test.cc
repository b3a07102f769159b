// The file layer over the real file system, and with faults put into it.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "board_builder.h"
#include "core/run_end.h"
#include "faulty_file_system.h"
#include "files/file_exists.h"
#include "files/record_reader.h"
#include "files/replacement_file.h"
#include "files/text_file.h"
#include "test_platform.h"

namespace zolt {
namespace {

using testing::FatalCode;
using testing::FaultyFileSystem;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;

// 1000 records of 146 bytes make 146000 bytes. A block of 65536 bytes has room for 448 records
// (65408 bytes) and 128 bytes of the next, so a reader that lost or doubled the bytes at a block's
// edge would give wrong numbers from there on.
TEST(RecordReaderTest, HandsOutWholeRecordsAcrossBlocks) {
  ScratchDir dir;
  // 1000 records of 146 bytes span several 64 KiB blocks; each record's
  // first two bytes hold its number.
  std::string bytes;
  for (int i = 0; i < 1000; ++i) {
    // The fill runs modulo 251 and the number modulo 256, so the first and the last byte check a
    // record separately: record 999 starts with 0xE7, 0x03 and ends with 246.
    std::string record(146, static_cast<char>(i % 251));
    record[0] = static_cast<char>(i & 0xFF);
    record[1] = static_cast<char>(i >> 8);
    bytes += record;
  }
  WriteBytes(dir / "A.DIR", bytes);
  RecordReader reader(SystemFileSystem(), (dir / "A.DIR").string(), 146);
  EXPECT_EQ(reader.WholeRecords(), 1000u);
  int seen = 0;
  while (const auto record = reader.Next()) {
    ASSERT_EQ(record->size(), 146u);
    EXPECT_EQ((*record)[0] | ((*record)[1] << 8), seen);
    EXPECT_EQ((*record)[145], static_cast<std::uint8_t>(seen % 251));
    ++seen;
  }
  // The checks in the loop would hold for a shorter run as well; only the count shows that the
  // reader did not stop early.
  EXPECT_EQ(seen, 1000);
  reader.Close();
}

// Records read a block at a time into the caller's buffer: as many whole
// records as it holds, and one buffer serves file after file.
TEST(RecordReaderTest, HandsOutRunsOfWholeRecordsThroughTheCallersBuffer) {
  ScratchDir dir;
  std::string bytes;
  // Every record has a letter of its own, 'a' to 't', so a lost, repeated or shifted record shows
  // when the runs are joined.
  for (int i = 0; i < 20; ++i) bytes += std::string(146, static_cast<char>('a' + i));
  WriteBytes(dir / "A.DIR", bytes);
  WriteBytes(dir / "B.DIR", bytes.substr(0, 146 * 3));
  std::vector<std::uint8_t> buffer(1000);  // room for 6 records and a part

  RecordReader first(SystemFileSystem(), (dir / "A.DIR").string(), 146, buffer);
  std::string seen;
  std::vector<std::size_t> runs;
  for (auto records = first.NextRecords(); !records.empty(); records = first.NextRecords()) {
    runs.push_back(records.size() / 146);
    seen.append(reinterpret_cast<const char*>(records.data()), records.size());
  }
  // Six records take 876 of the 1000 bytes and a seventh does not fit, so 20 records come as 6, 6,
  // 6 and 2. The part of a record that the buffer could still hold must not be handed out.
  EXPECT_EQ(runs, (std::vector<std::size_t>{6, 6, 6, 2}));
  EXPECT_EQ(seen, bytes);
  first.Close();

  // The buffer still has the bytes of A.DIR in it here. Three records and then an empty run show
  // that the second reader counts only what it read itself.
  RecordReader second(SystemFileSystem(), (dir / "B.DIR").string(), 146, buffer);
  EXPECT_EQ(second.NextRecords().size(), 146u * 3);
  EXPECT_TRUE(second.NextRecords().empty());
}

TEST(RecordReaderTest, RunsOfRecordsEndInAShortReadAtAPartRecord) {
  ScratchDir dir;
  // 1023 bytes: seven records and one byte more. The buffer below holds four records, so the runs
  // are four, then three, and the odd byte is left for the call after them.
  WriteBytes(dir / "P.DIR", std::string(146 * 7 + 1, 'p'));
  std::vector<std::uint8_t> buffer(146 * 4);
  RecordReader reader(SystemFileSystem(), (dir / "P.DIR").string(), 146, buffer);
  EXPECT_EQ(reader.NextRecords().size(), 146u * 4);
  EXPECT_EQ(reader.NextRecords().size(), 146u * 3);  // the whole ones before the part
  EXPECT_EQ(FatalCode([&] { reader.NextRecords(); }), 100);
}

TEST(RecordReaderTest, EmptyFileHasNoRecords) {
  ScratchDir dir;
  WriteBytes(dir / "E.DIR", "");
  RecordReader reader(SystemFileSystem(), (dir / "E.DIR").string(), 146);
  // No bytes at all is a clean end; a short read needs at least one byte of a record that never
  // gets whole.
  EXPECT_FALSE(reader.Next().has_value());
}

TEST(RecordReaderTest, TrailingPartRecordIsAShortRead) {
  ScratchDir dir;
  // 302 bytes: two records that must still be handed out, then ten bytes that end the run with 100
  // instead of passing for the end of the file.
  WriteBytes(dir / "B.DIR", std::string(146 * 2 + 10, 'x'));
  RecordReader reader(SystemFileSystem(), (dir / "B.DIR").string(), 146);
  ASSERT_TRUE(reader.Next().has_value());
  ASSERT_TRUE(reader.Next().has_value());
  EXPECT_EQ(FatalCode([&] { reader.Next(); }), 100);
}

TEST(RecordReaderTest, OpenFailuresGiveDosErrorNumbers) {
  ScratchDir dir;
  // The file is missing in both cases. With its directory there the number is 2 (file not found),
  // without it 3 (path not found).
  EXPECT_EQ(FatalCode([&] { RecordReader(SystemFileSystem(), (dir / "NONE.DIR").string(), 146); }), 2);
  EXPECT_EQ(FatalCode([&] { RecordReader(SystemFileSystem(), (dir / "NODIR" / "NONE.DIR").string(), 146); }), 3);
}

TEST(RecordReaderTest, ReadsAReadOnlyFile) {
  ScratchDir dir;
  WriteBytes(dir / "R.DIR", std::string(146, 'r'));
  // With only the owner's read permission left, an open that asked for writing too would be
  // refused, unless the user is one whom permission bits do not bind, such as root.
  std::filesystem::permissions(dir / "R.DIR", std::filesystem::perms::owner_read);
  RecordReader reader(SystemFileSystem(), (dir / "R.DIR").string(), 146);
  EXPECT_TRUE(reader.Next().has_value());
}

TEST(SplitTextLinesTest, LineEndsAndEndOfFileMarker) {
  using Lines = std::vector<std::string>;
  // A line end closes a line and does not begin another: "A\r\nB\r\n" is two lines, "\r\n" one
  // empty line, and no content no line. The byte 0x1A ends the text, so the C after it is lost.
  // That literal is written in two pieces because the C would otherwise be taken as one more hex
  // digit of the escape.
  const std::pair<std::string_view, Lines> cases[] = {
      {"A\r\nB\r\n", {"A", "B"}},
      {"A\rB\nC", {"A", "B", "C"}},
      {"A\r\n\r\nB", {"A", "", "B"}},
      {"A\n\rB", {"A", "", "B"}},  // LF then CR: two line ends
      {"A\r\nB\x1a"
       "C\r\n",
       {"A", "B"}},
      {"", {}},
      {"\r\n", {""}},
      // What hand edits leave: trailing blanks and a byte-order mark are no part of a line.
      {"TOPTEN \t\r\n10  \r\n", {"TOPTEN", "10"}},
      {"\xEF\xBB\xBFTOPTEN\r\n", {"TOPTEN"}},
      {"  \r\n A B \r\n", {"", " A B"}},             // leading blanks stay
      {"A\r\n\xEF\xBB\xBF", {"A", "\xEF\xBB\xBF"}},  // only at the start of the file
  };
  for (const auto& [content, expected] : cases) EXPECT_EQ(SplitTextLines(content), expected) << content;
}

// The mask is 07777, so the set-ID and sticky bits are compared along with the nine permission
// bits.
std::filesystem::perms ModeOf(const std::filesystem::path& path) {
  return std::filesystem::status(path).permissions() & std::filesystem::perms::mask;
}

TEST(ReplacementFileTest, CommitReplacesTheOldFile) {
  ScratchDir dir;
  const auto target = dir / "TOPTEN.asc";
  WriteBytes(target, "old");
  {
    // The block makes the destructor run before the last checks, so that they would also catch it
    // disturbing a file already committed.
    ReplacementFile file(SystemFileSystem(), target.string());
    file.Write("new ");
    file.Write("bytes");
    EXPECT_EQ(ReadBytes(target), "old");  // nothing visible before the commit
    file.Commit();
  }
  EXPECT_EQ(ReadBytes(target), "new bytes");
  // The target is the only entry left: the temporary file must not stay beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(ReplacementFileTest, ReplacedFileKeepsItsPermissionBits) {
  if (testing::kOnWindows) GTEST_SKIP() << "Windows files have no POSIX permission bits";
  ScratchDir dir;
  const auto target = dir / "TOPTEN.asc";
  WriteBytes(target, "old");
  // 0640 is not what a new file gets under the common umask of 022 (0644), so the mode found at
  // the end must come from the old file.
  std::filesystem::permissions(target, static_cast<std::filesystem::perms>(0640));
  ReplacementFile file(SystemFileSystem(), target.string());
  file.Write("new");
  file.Commit();
  EXPECT_EQ(ModeOf(target), static_cast<std::filesystem::perms>(0640));
}

TEST(ReplacementFileTest, NewFileGetsTheUsualMode) {
  if (testing::kOnWindows) GTEST_SKIP() << "Windows files have no POSIX permission bits";
  ScratchDir dir;
  {
    // The umask is set here so that the result does not hang on the environment of the run: 0666
    // without the bits of 022 is 0644.
    const testing::ScopedUmask mask(022);
    ReplacementFile file(SystemFileSystem(), (dir / "NEW.asc").string());
    file.Write("x");
    file.Commit();
  }
  EXPECT_EQ(ModeOf(dir / "NEW.asc"), static_cast<std::filesystem::perms>(0644));
}

TEST(ReplacementFileTest, AbandonedWriteLeavesTheOldFile) {
  ScratchDir dir;
  const auto target = dir / "TOPTEN.asc";
  WriteBytes(target, "old");
  {
    ReplacementFile file(SystemFileSystem(), target.string());
    file.Write(std::string(200000, 'x'));  // large enough to reach the disk
  }
  // Leaving the block without a Commit has to discard the new bytes, and the single directory
  // entry shows that the temporary file went with them.
  EXPECT_EQ(ReadBytes(target), "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(ReplacementFileTest, VanishedDirectoryIsFatalAndLeavesNothing) {
  if (testing::kOnWindows) GTEST_SKIP() << "Windows keeps a directory that holds an open file from being removed";
  ScratchDir dir;
  const auto sub = dir / "BULL";
  std::filesystem::create_directory(sub);
  ReplacementFile file(SystemFileSystem(), (sub / "TOPTEN.asc").string());
  file.Write("rows");
  std::filesystem::remove_all(sub);
  // The directory went while the new file was open in it, so the commit has no place to put the
  // name: 3, path not found, and not 2.
  EXPECT_EQ(FatalCode([&] { file.Commit(); }), 3);
}

TEST(ReplacementFileTest, MissingDirectoryFailsAtOpen) {
  ScratchDir dir;
  // The constructor itself throws, so a caller learns of the missing directory before it has
  // produced any rows.
  EXPECT_EQ(FatalCode([&] { ReplacementFile(SystemFileSystem(), (dir / "NONE" / "X.asc").string()); }), 3);
}

using Call = FaultyFileSystem::Call;

// A failure at any step of writing our own file leaves the old one as it was
// and nothing else in the directory.
TEST(FileFaultTest, AReplacementThatFailsKeepsTheOldFile) {
  // One call that fails, the system's error it fails with, and the DOS number the run must end
  // with.
  struct Case {
    Call call;
    int error;
    int dosNumber;
  };
  // The number depends on the error and the step together: the same I/O fault is 160 at a write or
  // sync but 162 at the close, while a full disk found only at the close is still 101.
  const Case cases[] = {
      {Call::kCreateBeside, testing::kAccessDenied, 5},
      {Call::kWrite, testing::kIoFault, 160},
      {Call::kSync, testing::kIoFault, 160},
      {Call::kClose, testing::kIoFault, 162},
      {Call::kClose, testing::kDiskFull, 101},
      {Call::kRename, testing::kNotSameDevice, 17},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    const auto target = dir / "TOPTEN.asc";
    WriteBytes(target, "old");
    FaultyFileSystem files;
    files.FailNth(c.call, 1, c.error);
    // All three steps run inside the lambda, because the case decides which of them fails. The
    // object is also destroyed in there, so its cleanup is over before the directory is counted.
    EXPECT_EQ(FatalCode([&] {
                ReplacementFile file(files, target.string());
                file.Write("new");
                file.Commit();
              }),
              c.dosNumber)
        << "call " << static_cast<int>(c.call);
    EXPECT_EQ(ReadBytes(target), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
  }
}

// The new bytes are on the disk before the new file takes the old one's name.
TEST(FileFaultTest, TheNewFileIsSyncedAndClosedBeforeTheRename) {
  ScratchDir dir;
  FaultyFileSystem files;
  ReplacementFile file(files, (dir / "TOPTEN.asc").string());
  file.Write("rows");
  file.Commit();
  // The whole list is compared, so an extra call fails the test like a missing one. Were the
  // rename to come before the sync, a crash between them could leave the target's name on a file
  // whose bytes never reached the disk.
  const std::vector<Call> expected = {Call::kResolve, Call::kGetPathInfo, Call::kCreateBeside, Call::kWrite,
                                      Call::kSync,    Call::kClose,       Call::kRename};
  EXPECT_EQ(files.calls(), expected);
}

// A part-record is an outcome the caller decides on; a failing read is not.
TEST(FileFaultTest, ACutShortRecordIsAnOutcomeAndAReadErrorIsFatal) {
  ScratchDir dir;
  WriteBytes(dir / "S.DAT", std::string(10, 's'));
  RecordReader shortFile(SystemFileSystem(), (dir / "S.DAT").string(), 146);
  // Read leaves the decision to its caller; Next, on a file that ends in a part-record, ends the
  // run with 100.
  EXPECT_EQ(shortFile.Read().outcome, RecordReader::Outcome::kCutShort);

  WriteBytes(dir / "W.DAT", std::string(146, 'w'));
  FaultyFileSystem files;
  // The file holds exactly one whole record, so the injected fault is the only thing that can make
  // this read fail.
  files.FailNth(Call::kRead, 1, testing::kIoFault);
  RecordReader failing(files, (dir / "W.DAT").string(), 146);
  EXPECT_EQ(FatalCode([&] { failing.Read(); }), 161);
}

// Refused at the open, which closes what it opened: no destructor runs
// after a constructor throws.
TEST(FileFaultTest, AnythingButARegularFileIsRefused) {
  ScratchDir dir;
  std::filesystem::create_directory(dir / "D.DIR");
  FaultyFileSystem files;
  EXPECT_EQ(FatalCode([&] { RecordReader(files, (dir / "D.DIR").string(), 146); }), 5);
  EXPECT_EQ(FatalCode([&] { ReadTextLines(files, (dir / "D.DIR").string()); }), 5);
  EXPECT_EQ(files.openHandles(), 0);

  WriteBytes(dir / "F.DIR", std::string(146, 'f'));
  // The other way out of the open: the file is a regular one, but asking for its kind fails. The
  // handle is open by then and must be closed on this path too.
  files.FailNth(Call::kGetHandleInfo, 1, testing::kIoFault);
  EXPECT_EQ(FatalCode([&] { RecordReader(files, (dir / "F.DIR").string(), 146); }), 162);
  EXPECT_EQ(files.openHandles(), 0);
}

// A FIFO (which would block at open, then wait for a writer) and an endless
// device are refused by every reader, at once.
TEST(FileFaultTest, AFifoOrADeviceIsRefused) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no FIFOs in the file system, and no /dev/zero";
#else
  ScratchDir dir;
  // No writer ever opens this FIFO, so a reader that waited for one would hang the test instead of
  // failing it.
  ASSERT_EQ(::mkfifo((dir / "F.DIR").c_str(), 0600), 0);
  // The device is reached through a link, so the refusal must go by what the path leads to.
  std::filesystem::create_symlink("/dev/zero", dir / "Z.DIR");
  for (const char* name : {"F.DIR", "Z.DIR"}) {
    const std::string path = (dir / name).string();
    EXPECT_EQ(FatalCode([&] { RecordReader(SystemFileSystem(), path, 146); }), 5) << name;
    EXPECT_EQ(FatalCode([&] { ReadTextLines(SystemFileSystem(), path); }), 5) << name;
  }
#endif
}

TEST(FileFaultTest, ATextFileAboveTheLimitIsRefused) {
  ScratchDir dir;
  // Each byte is a line end and so makes one empty line; as many lines as bytes means that a file
  // exactly at the limit is read whole. One byte more is refused.
  WriteBytes(dir / "FULL.CFG", std::string(kMaxTextFileSize, '\n'));
  EXPECT_EQ(ReadTextLines(SystemFileSystem(), (dir / "FULL.CFG").string()).size(), kMaxTextFileSize);
  WriteBytes(dir / "OVER.CFG", std::string(kMaxTextFileSize + 1, '\n'));
  EXPECT_EQ(FatalCode([&] { ReadTextLines(SystemFileSystem(), (dir / "OVER.CFG").string()); }), 5);
}

TEST(FileFaultTest, OnlyAMissingPathIsNotThere) {
  ScratchDir dir;
  FaultyFileSystem files;
  EXPECT_FALSE(FileExists(files, (dir / "NONE").string()));
  // The same missing path, but now the lookup is denied. False would be a guess here, as the entry
  // might exist, so the run ends with 5.
  files.FailNth(Call::kGetPathInfo, 1, testing::kAccessDenied);
  EXPECT_EQ(FatalCode([&] { FileExists(files, (dir / "NONE").string()); }), 5);
}

TEST(FileFaultTest, TextFileReadFailures) {
  ScratchDir dir;
  WriteBytes(dir / "ZOLT.CFG", "TOPTEN\r\n10\r\n");
  // One failure for each step of reading the file. The close counts as well, although all the text
  // has been read by then.
  for (const auto& [call, error, dosNumber] :
       {std::tuple{Call::kOpenRead, testing::kAccessDenied, 5}, std::tuple{Call::kRead, testing::kIoFault, 161},
        std::tuple{Call::kClose, testing::kIoFault, 162}}) {
    FaultyFileSystem files;
    files.FailNth(call, 1, error);
    EXPECT_EQ(FatalCode([&] { ReadTextLines(files, (dir / "ZOLT.CFG").string()); }), dosNumber);
  }
}

}  // namespace
}  // namespace zolt
