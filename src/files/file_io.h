// File access for the whole program: record files of the board opened
// read-only and read in large blocks, small text files read whole, and files
// of our own replaced atomically. Every failure here is fatal: it throws
// FatalError with the DOS error number that batch files know.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zolt {

enum class FileOperation { kOpen, kRead, kWrite, kClose, kReplace };

// The DOS error number for an errno value met while doing `operation` on
// `path` (the path tells "file not found" from "path not found").
int DosErrorFromErrno(int error, FileOperation operation, std::string_view path);

// Throws the FatalError for an errno value.
[[noreturn]] void FailFile(int error, FileOperation operation, std::string_view path);

// A file of fixed-size records without a header, opened read-only (the board
// may have it open too; nothing is locked) and read in large blocks.
// REQUIRES: recordSize > 0.
class RecordReader {
 public:
  RecordReader(std::string_view path, std::size_t recordSize);
  RecordReader(const RecordReader&) = delete;
  RecordReader& operator=(const RecordReader&) = delete;
  ~RecordReader();

  // The next whole record, or nothing at the end of the file. A part-record
  // at the end is a short read: FatalError 100. The span lives until the next call.
  std::optional<std::span<const std::uint8_t>> Next();
  // The number of whole records the file holds now, from its size.
  std::uint64_t WholeRecords() const;
  // Closes the file; a failing close is fatal. The destructor closes quietly.
  void Close();

 private:
  std::string path_;
  std::size_t recordSize_;
  int fd_ = -1;
  std::vector<std::uint8_t> buffer_;
  std::size_t begin_ = 0;  // first unread byte in buffer_
  std::size_t end_ = 0;    // one past the last byte read into buffer_
};

// The lines of a small text file: a line ends at CR (an LF right after it is
// skipped) or at a lone LF; a Ctrl-Z byte ends the file. A line end at the
// very end of the file does not start another line.
std::vector<std::string> ReadTextLines(std::string_view path);
// The same rules applied to bytes already in memory.
std::vector<std::string> SplitTextLines(std::string_view content);

// Writes a new version of a file beside the old one and puts it in place only
// when it is complete: a failure at any point leaves the old file as it was
// and removes the partial one. The new file keeps the old one's permission
// bits; a first file gets the usual mode of a new file (0666 less the umask).
class ReplacementFile {
 public:
  explicit ReplacementFile(std::string_view path);
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  ~ReplacementFile();  // without Commit: removes the partial file

  void Write(std::string_view bytes);
  // Flushes, syncs and closes the new file, then renames it over the old one.
  void Commit();

  const std::string& path() const { return path_; }

 private:
  void Flush();
  [[noreturn]] void Fail(int error, FileOperation operation);

  std::string path_;
  std::string tempPath_;
  int fd_ = -1;
  std::string pending_;
  bool committed_ = false;
};

}  // namespace zolt
