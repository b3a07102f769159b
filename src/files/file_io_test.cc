/*
 * Checks record reading, line splitting, atomic replacement and DOS error numbers, with real files
 * in a scratch directory where files are needed. The file tests build their input there, run the
 * class under test and look at what it returns or leaves on disk. Expected failures go through
 * FatalCode, which turns the thrown FatalError into a number to compare. Where a ReplacementFile
 * must be gone before the disk is checked, an inner scope ends its life first.
 */
#include "files/file_io.h"

#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "board_builder.h"
#include "core/run_end.h"

namespace zolt {
namespace {

using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;

// Gives 0 when nothing was thrown, so an action that succeeds against expectation fails a
// comparison with a nonzero number. Other exception types pass through.
int FatalCode(const std::function<void()>& action) {
  try {
    action();
  } catch (const FatalError& error) {
    return error.code;
  }
  return 0;
}

// The 146000 bytes do not divide evenly into blocks: 65536 / 146 leaves 128 bytes over, so record
// 448 has 128 bytes in the first block and 18 in the next.
TEST(RecordReaderTest, HandsOutWholeRecordsAcrossBlocks) {
  ScratchDir dir;
  // 1000 records of 146 bytes span several 64 KiB blocks; each record's
  // first two bytes hold its number.
  std::string bytes;
  for (int i = 0; i < 1000; ++i) {
    // Record 300 is filled with 49 and starts with 44 and 1, which read back as 44 + 256 = 300.
    std::string record(146, static_cast<char>(i % 251));
    record[0] = static_cast<char>(i & 0xFF);
    record[1] = static_cast<char>(i >> 8);
    bytes += record;
  }
  WriteBytes(dir / "A.DIR", bytes);
  RecordReader reader((dir / "A.DIR").string(), 146);
  EXPECT_EQ(reader.WholeRecords(), 1000u);
  int seen = 0;
  while (const auto record = reader.Next()) {
    ASSERT_EQ(record->size(), 146u);
    EXPECT_EQ((*record)[0] | ((*record)[1] << 8), seen);
    EXPECT_EQ((*record)[145], static_cast<std::uint8_t>(seen % 251));
    ++seen;
  }
  EXPECT_EQ(seen, 1000);
  reader.Close();
}

TEST(RecordReaderTest, EmptyFileHasNoRecords) {
  ScratchDir dir;
  WriteBytes(dir / "E.DIR", "");
  RecordReader reader((dir / "E.DIR").string(), 146);
  EXPECT_FALSE(reader.Next().has_value());
}

TEST(RecordReaderTest, TrailingPartRecordIsAShortRead) {
  ScratchDir dir;
  WriteBytes(dir / "B.DIR", std::string(146 * 2 + 10, 'x'));
  RecordReader reader((dir / "B.DIR").string(), 146);
  ASSERT_TRUE(reader.Next().has_value());
  ASSERT_TRUE(reader.Next().has_value());
  EXPECT_EQ(FatalCode([&] { reader.Next(); }), 100);
}

TEST(RecordReaderTest, OpenFailuresGiveDosErrorNumbers) {
  ScratchDir dir;
  // A missing file and a missing directory both give ENOENT on POSIX, so the path has to decide
  // between 2 and 3.
  EXPECT_EQ(FatalCode([&] { RecordReader((dir / "NONE.DIR").string(), 146); }), 2);
  EXPECT_EQ(FatalCode([&] { RecordReader((dir / "NODIR" / "NONE.DIR").string(), 146); }), 3);
}

TEST(RecordReaderTest, ReadsAReadOnlyFile) {
  ScratchDir dir;
  WriteBytes(dir / "R.DIR", std::string(146, 'r'));
  std::filesystem::permissions(dir / "R.DIR", std::filesystem::perms::owner_read);
  RecordReader reader((dir / "R.DIR").string(), 146);
  EXPECT_TRUE(reader.Next().has_value());
}

TEST(SplitTextLinesTest, LineEndsAndEndOfFileMarker) {
  using Lines = std::vector<std::string>;
  // The literal with \x1a is split before the C because a hex escape takes in every hex digit that
  // follows, and C is one.
  const std::pair<std::string_view, Lines> cases[] = {
      {"A\r\nB\r\n", {"A", "B"}},
      {"A\rB\nC", {"A", "B", "C"}},
      {"A\r\n\r\nB", {"A", "", "B"}},
      {"A\n\rB", {"A", "", "B"}},  // LF then CR: two line ends
      {"A\r\nB\x1a" "C\r\n", {"A", "B"}},
      {"", {}},
      {"\r\n", {""}},
  };
  for (const auto& [content, expected] : cases) EXPECT_EQ(SplitTextLines(content), expected) << content;
}

mode_t ModeOf(const std::filesystem::path& path) {
  // Zeroed, so a failed stat gives mode 0, which matches no mode expected here.
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_mode & 07777;
}

TEST(ReplacementFileTest, CommitReplacesAndKeepsPermissionBits) {
  ScratchDir dir;
  const auto target = dir / "TOPTEN.asc";
  WriteBytes(target, "old");
  ::chmod(target.c_str(), 0640);
  {
    ReplacementFile file(target.string());
    file.Write("new ");
    file.Write("bytes");
    EXPECT_EQ(ReadBytes(target), "old");  // nothing visible before the commit
    file.Commit();
  }
  EXPECT_EQ(ReadBytes(target), "new bytes");
  EXPECT_EQ(ModeOf(target), 0640u);
  // A single entry means that the temporary file is gone.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(ReplacementFileTest, NewFileGetsTheUsualMode) {
  ScratchDir dir;
  // The umask belongs to the whole process, so it is set back before the check; 0666 less 022
  // gives 0644.
  const mode_t previous = ::umask(022);
  {
    ReplacementFile file((dir / "NEW.asc").string());
    file.Write("x");
    file.Commit();
  }
  ::umask(previous);
  EXPECT_EQ(ModeOf(dir / "NEW.asc"), 0644u);
}

TEST(ReplacementFileTest, AbandonedWriteLeavesTheOldFile) {
  ScratchDir dir;
  const auto target = dir / "TOPTEN.asc";
  WriteBytes(target, "old");
  {
    ReplacementFile file(target.string());
    file.Write(std::string(200000, 'x'));  // large enough to reach the disk
  }
  EXPECT_EQ(ReadBytes(target), "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(ReplacementFileTest, VanishedDirectoryIsFatalAndLeavesNothing) {
  ScratchDir dir;
  const auto sub = dir / "BULL";
  std::filesystem::create_directory(sub);
  ReplacementFile file((sub / "TOPTEN.asc").string());
  file.Write("rows");
  std::filesystem::remove_all(sub);
  EXPECT_EQ(FatalCode([&] { file.Commit(); }), 3);
}

TEST(ReplacementFileTest, MissingDirectoryFailsAtOpen) {
  ScratchDir dir;
  // Neither Write nor Commit is called, so the constructor itself has to throw.
  EXPECT_EQ(FatalCode([&] { ReplacementFile((dir / "NONE" / "X.asc").string()); }), 3);
}

TEST(DosErrorTest, MapsTheErrorsBatchFilesKnow) {
  EXPECT_EQ(DosErrorFromErrno(EMFILE, FileOperation::kOpen, "x"), 4);
  EXPECT_EQ(DosErrorFromErrno(EACCES, FileOperation::kOpen, "x"), 5);
  EXPECT_EQ(DosErrorFromErrno(ENOSPC, FileOperation::kWrite, "x"), 101);
  EXPECT_EQ(DosErrorFromErrno(EROFS, FileOperation::kOpen, "x"), 150);
  EXPECT_EQ(DosErrorFromErrno(EIO, FileOperation::kRead, "x"), 161);
}

}  // namespace
}  // namespace zolt
