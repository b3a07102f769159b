// RecordReader: a file of fixed-size records without a header, as the board
// writes them, opened read-only and read in large blocks.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_system.h"

namespace zolt {

class RecordReader {
 public:
  // Opens `path` (the board may have it open too; nothing is locked). A path
  // that cannot be opened, or that names anything but a regular file, is a
  // FatalError. REQUIRES: recordSize > 0.
  RecordReader(FileSystem& files, std::string_view path, std::size_t recordSize);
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
  // The number of whole records the file holds now, from its size.
  std::uint64_t WholeRecords();
  // The file's size in bytes when it was opened.
  std::uint64_t SizeAtOpen() const { return sizeAtOpen_; }
  // Reads records of `recordSize` bytes from now on, for a file whose record
  // size follows from its size. REQUIRES: recordSize > 0, nothing read yet.
  void SetRecordSize(std::size_t recordSize);
  // Closes the file; a failing close is fatal.
  void Close();

  const std::string& path() const { return path_; }

 private:
  FileSystem& files_;
  std::string path_;
  std::size_t recordSize_;
  std::uint64_t sizeAtOpen_ = 0;
  FileHandle handle_ = -1;
  bool open_ = false;
  std::vector<std::uint8_t> buffer_;
  std::size_t begin_ = 0;  // first unread byte in buffer_
  std::size_t end_ = 0;    // one past the last byte read into buffer_
};

}  // namespace zolt
