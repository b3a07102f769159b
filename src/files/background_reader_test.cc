// Files read on the background thread, as a RecordReader hands them out:
// the same records and endings as the reader's own reads, whatever the
// files' sizes and whichever files are dropped on the way.
#include "files/background_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "board_builder.h"
#include "core/dos_errors.h"
#include "core/run_end.h"
#include "faulty_file_system.h"
#include "files/record_reader.h"

namespace zolt {
namespace {

using testing::FatalCode;
using testing::ScratchDir;
using testing::WriteBytes;

constexpr std::size_t kRecord = 146;
constexpr std::size_t kPerBlock = kRecordBlockSize / kRecord;  // 448 records in a block

std::string Bytes(std::size_t size, int seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 31 + static_cast<std::size_t>(seed)) % 251);
  return bytes;
}

FileHandle Open(FileSystem& files, const std::string& path) {
  FileHandle handle = -1;
  EXPECT_EQ(files.OpenRead(path, handle), 0);
  return handle;
}

// Every run of records the reader hands out, joined.
std::string ReadAll(RecordReader& reader) {
  std::string read;
  for (auto records = reader.NextRecords(); !records.empty(); records = reader.NextRecords())
    read.append(reinterpret_cast<const char*>(records.data()), records.size());
  return read;
}

TEST(BackgroundReaderTest, FilesOfEverySizeReadAsTheReaderWould) {
  struct Case {
    std::size_t records;
    std::size_t partRecord;  // bytes after the whole records
  };
  const std::vector<Case> cases = {
      {0, 0}, {1, 0}, {kPerBlock, 0}, {kPerBlock + 1, 0}, {3 * kPerBlock + 5, 0}, {2, 17}, {kPerBlock, 5}, {0, 1},
  };
  ScratchDir dir;
  FileSystem& files = SystemFileSystem();
  const auto reader = BackgroundReader::Start(files, kRecord);
  ASSERT_NE(reader, nullptr);
  // All queued at once, so that the thread reads ahead across them.
  std::vector<std::string> contents;
  std::vector<FileHandle> handles;
  std::vector<std::uint64_t> numbers;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string path = (dir / ("L" + std::to_string(i) + ".DIR")).string();
    contents.push_back(Bytes(cases[i].records * kRecord + cases[i].partRecord, static_cast<int>(i)));
    WriteBytes(path, contents.back());
    handles.push_back(Open(files, path));
    numbers.push_back(reader->Add(handles.back()));
  }
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    BackgroundReader::Stream stream(*reader, numbers[i]);
    RecordReader list(files, "L.DIR", handles[i], kRecord, stream);
    if (cases[i].partRecord == 0) {
      EXPECT_TRUE(ReadAll(list) == contents[i]);
    } else {
      // The whole records, then the part-record is a short read, as ever.
      EXPECT_EQ(FatalCode([&] { ReadAll(list); }), dos::kDiskReadError);
    }
    list.Close();
  }
}

// A file dropped part-read, or never read at all, leaves the next one's
// bytes as they are; the reader ends with files still queued.
TEST(BackgroundReaderTest, DroppedFilesLeaveTheNextOnesBytesWhole) {
  ScratchDir dir;
  FileSystem& files = SystemFileSystem();
  auto reader = BackgroundReader::Start(files, kRecord);
  ASSERT_NE(reader, nullptr);
  std::vector<std::string> contents;
  std::vector<FileHandle> handles;
  std::vector<std::uint64_t> numbers;
  for (int i = 0; i < 4; ++i) {
    const std::string path = (dir / ("D" + std::to_string(i) + ".DIR")).string();
    contents.push_back(Bytes(5 * kPerBlock * kRecord, i));
    WriteBytes(path, contents.back());
    handles.push_back(Open(files, path));
    numbers.push_back(reader->Add(handles.back()));
  }
  {
    BackgroundReader::Stream stream(*reader, numbers[0]);
    RecordReader first(files, "D0.DIR", handles[0], kRecord, stream);
    const auto records = first.NextRecords();
    EXPECT_TRUE(std::string(reinterpret_cast<const char*>(records.data()), records.size()) ==
                contents[0].substr(0, kPerBlock * kRecord));
  }  // closed part-read
  reader->Drop(numbers[1]);
  EXPECT_EQ(files.Close(handles[1]), 0);
  BackgroundReader::Stream stream(*reader, numbers[2]);
  RecordReader third(files, "D2.DIR", handles[2], kRecord, stream);
  EXPECT_TRUE(ReadAll(third) == contents[2]);
  third.Close();
  // The fourth is never read: the reader stops with it queued, then it is closed.
  reader.reset();
  EXPECT_EQ(files.Close(handles[3]), 0);
}

// The real file system, its reads at an offset failing from `failFrom` on.
class FailingReads : public ForwardingFileSystem {
 public:
  FailingReads(FileSystem& inner, std::uint64_t failFrom, int error)
      : ForwardingFileSystem(inner), failFrom_(failFrom), error_(error) {}
  int ReadAt(FileHandle handle, std::uint64_t offset, std::span<std::uint8_t> into, std::size_t& got) override {
    if (offset >= failFrom_) return error_;
    return ForwardingFileSystem::ReadAt(handle, offset, into, got);
  }
  bool StartReader(std::function<void()> read, std::thread& thread) override {
    return inner().StartReader(std::move(read), thread);
  }

 private:
  std::uint64_t failFrom_;
  int error_;
};

TEST(BackgroundReaderTest, AFailingReadIsTheListsReadError) {
  ScratchDir dir;
  const std::string path = (dir / "F.DIR").string();
  WriteBytes(path, Bytes(3 * kPerBlock * kRecord, 1));
  constexpr int kError = 5;
  FailingReads files(SystemFileSystem(), kPerBlock * kRecord, kError);
  const auto reader = BackgroundReader::Start(files, kRecord);
  ASSERT_NE(reader, nullptr);
  const FileHandle handle = Open(files, path);
  BackgroundReader::Stream stream(*reader, reader->Add(handle));
  RecordReader list(files, path, handle, kRecord, stream);
  EXPECT_EQ(list.NextRecords().size(), kPerBlock * kRecord);  // what came before the fault
  EXPECT_EQ(FatalCode([&] { list.NextRecords(); }), files.DosError(kError, FileOperation::kRead, path));
}

// Visits blocks until the n-th (from 1), which it cannot find the memory for.
class FailingVisitor : public BlockVisitor {
 public:
  explicit FailingVisitor(int failing) : failing_(failing) {}
  void Visit(std::span<const std::uint8_t>) override {
    if (++visits_ == failing_) throw std::bad_alloc();
  }

 private:
  int failing_;
  int visits_ = 0;  // the reader's thread's alone
};

// The memory runs out on the reader's thread: the caller is told on its own
// thread once the blocks read before run out, never left waiting, and the
// reader still lets its files go and ends.
TEST(BackgroundReaderTest, AFailureOnTheThreadIsRethrownByNext) {
  ScratchDir dir;
  FileSystem& files = SystemFileSystem();
  auto reader = BackgroundReader::Start(files, kRecord);
  ASSERT_NE(reader, nullptr);
  std::vector<std::string> contents;
  std::vector<FileHandle> handles;
  for (int i = 0; i < 3; ++i) {
    const std::string path = (dir / ("M" + std::to_string(i) + ".DIR")).string();
    contents.push_back(Bytes(4 * kPerBlock * kRecord, i));
    WriteBytes(path, contents.back());
    handles.push_back(Open(files, path));
  }
  FailingVisitor third(3);
  const std::uint64_t whole = reader->Add(handles[0]);
  const std::uint64_t failing = reader->Add(handles[1], &third);
  std::span<const std::uint8_t> bytes;
  // Read before the failure, whenever the thread met it.
  std::string read;
  do {
    ASSERT_EQ(reader->Next(whole, bytes), 0);
    read.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  } while (!bytes.empty());
  EXPECT_TRUE(read == contents[0]);
  reader->Drop(whole);
  // The two blocks visited, then the failure, in this call and the next.
  for (int block = 0; block < 2; ++block) {
    ASSERT_EQ(reader->Next(failing, bytes), 0);
    EXPECT_TRUE(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()) ==
                contents[1].substr(static_cast<std::size_t>(block) * kPerBlock * kRecord, kPerBlock * kRecord));
  }
  EXPECT_THROW(reader->Next(failing, bytes), std::bad_alloc);
  EXPECT_THROW(reader->Next(failing, bytes), std::bad_alloc);
  reader->Drop(failing);
  // A file queued after it is never read.
  const std::uint64_t later = reader->Add(handles[2]);
  EXPECT_THROW(reader->Next(later, bytes), std::bad_alloc);
  reader->Drop(later);
  reader.reset();
  for (const FileHandle handle : handles) EXPECT_EQ(files.Close(handle), 0);
}

// A file system that keeps state of its own is read on one thread.
TEST(BackgroundReaderTest, NoThreadWhereTheFileSystemSaysSo) {
  ForwardingFileSystem wrapped(SystemFileSystem());
  EXPECT_EQ(BackgroundReader::Start(wrapped, kRecord), nullptr);
}

}  // namespace
}  // namespace zolt
