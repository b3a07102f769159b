// RecordReader: a file of fixed-size records without a header, as the board
// writes them, opened read-only and read in large blocks.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "files/file_system.h"

namespace zolt {

// The size of one read: large enough that the calls cost nothing next to the
// copying, small enough that the block stays in the processor's caches.
inline constexpr std::size_t kRecordBlockSize = 64 * 1024;

// Memory to read records into: kRecordBlockSize bytes, or one record when
// that is larger, starting on a page boundary (some processors copy from the
// page cache into a buffer that starts just past a page boundary at a
// fraction of their speed, and the heap's large blocks start 16 bytes past
// one). Throws std::bad_alloc when the memory cannot be had.
class RecordBlock {
 public:
  explicit RecordBlock(std::size_t recordSize);
  // All of the block; its contents are undefined until read into.
  std::span<std::uint8_t> bytes() { return {data_.get(), size_}; }

 private:
  struct Release {
    void operator()(std::uint8_t* data) const;
  };
  std::size_t size_;
  std::unique_ptr<std::uint8_t[], Release> data_;
};

// A file's bytes read elsewhere (ahead, on another thread), which a
// RecordReader hands out in place of reading the file itself.
class BlockSource {
 public:
  virtual ~BlockSource() = default;
  // The file's next bytes, in order from its start: whole records, but for
  // a part-record where the file ends; empty at its end. They live until the
  // next call or Stop. A failing read gives the system's error code.
  virtual int Next(std::span<const std::uint8_t>& bytes) = 0;
  // Nothing more is wanted; returns once nothing reads the file any longer,
  // so that it can be closed.
  virtual void Stop() = 0;
};

class RecordReader {
 public:
  // Opens `path` (the board may have it open too; nothing is locked). A path
  // that cannot be opened, or that names anything but a regular file, is a
  // FatalError. REQUIRES: recordSize > 0.
  RecordReader(FileSystem& files, std::string_view path, std::size_t recordSize);
  // The same, reading into `buffer` (the caller's, so that one buffer can
  // serve file after file) instead of a buffer of its own. As many whole
  // records as it holds are read at a time.
  // REQUIRES: recordSize > 0, buffer.size() >= recordSize, the buffer
  // outlives the reader and nothing else uses it meanwhile.
  RecordReader(FileSystem& files, std::string_view path, std::size_t recordSize, std::span<std::uint8_t> buffer);
  // The same for `path` opened already (OpenRead): the reader takes `opened`
  // over and closes it, also when the file is refused.
  RecordReader(FileSystem& files, std::string_view path, FileHandle opened, std::size_t recordSize,
               std::span<std::uint8_t> buffer);
  // The same for `path` opened already, its bytes coming from `source`
  // without a copy; the source is stopped before the file is closed.
  // REQUIRES: the source outlives the reader.
  RecordReader(FileSystem& files, std::string_view path, FileHandle opened, std::size_t recordSize,
               BlockSource& source);
  RecordReader(const RecordReader&) = delete;
  RecordReader& operator=(const RecordReader&) = delete;
  ~RecordReader();  // closes quietly when Close was not called

  enum class Outcome { kRecord, kEnd, kCutShort };
  struct Result {
    Outcome outcome;
    std::span<const std::uint8_t> record;  // with kRecord; lives until the next read
  };
  // The next record, the end of the file, or a part-record at its end. A
  // failing read is a FatalError.
  Result Read();
  // The next whole record, or nothing at the end of the file; a part-record
  // at the end is a short read: FatalError 100.
  std::optional<std::span<const std::uint8_t>> Next();
  // The next whole records, one after another: as many as have been read and
  // not yet handed out, or else as many as the next read brings. The span's
  // size is a multiple of the record size; it is empty at the end of the file
  // and lives until the next read. A part-record at the end is FatalError
  // 100, as with Next.
  std::span<const std::uint8_t> NextRecords();
  // The number of whole records the file holds now, from its size.
  std::uint64_t WholeRecords();
  // The file's size in bytes when it was opened.
  std::uint64_t SizeAtOpen() const { return sizeAtOpen_; }
  // Which file was opened (unknown where the file system does not say).
  const FileIdentity& identity() const { return identity_; }
  // What the file system said of the file when it was opened.
  const FileInfo& InfoAtOpen() const { return infoAtOpen_; }
  // Reads records of `recordSize` bytes from now on, for a file whose record
  // size follows from its size. REQUIRES: recordSize > 0, nothing read yet,
  // a caller's buffer holds a record of the new size, and no source.
  void SetRecordSize(std::size_t recordSize);
  // Closes the file; a failing close is fatal.
  void Close();

  const std::string& path() const { return path_; }

 private:
  // Opens the file, or takes `opened`; the buffer is already chosen.
  void Open(std::optional<FileHandle> opened = std::nullopt);
  // Reads until the buffer holds a whole record or the file ends; returns
  // kRecord when one is waiting, else what the end of the file holds.
  Outcome Fill();
  Outcome FillFromSource();
  // Stops the source, if any, and closes the file.
  int CloseHandle();
  [[noreturn]] void FailCutShort() const;

  FileSystem& files_;
  std::string path_;
  std::size_t recordSize_ = 0;
  std::uint64_t sizeAtOpen_ = 0;
  FileIdentity identity_;
  FileInfo infoAtOpen_;
  FileHandle handle_ = -1;
  bool open_ = false;
  std::optional<RecordBlock> ownBuffer_;  // none when reading into the caller's
  std::span<std::uint8_t> memory_;        // the whole of the buffer read into
  std::span<std::uint8_t> buffer_;        // as much of it as holds whole records
  BlockSource* source_ = nullptr;         // where the bytes come from instead, if anywhere
  bool sourceEnded_ = false;              // it said the file ends: it is asked no more
  const std::uint8_t* data_ = nullptr;    // the bytes read: buffer_'s, or the source's last
  std::size_t begin_ = 0;                 // first unread byte in data_
  std::size_t end_ = 0;                   // one past the last byte read into data_
};

}  // namespace zolt
