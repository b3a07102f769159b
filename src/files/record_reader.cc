#include "files/record_reader.h"

#include <algorithm>
#include <cstring>

#include "core/run_end.h"
#include "files/file_exists.h"

namespace zolt {
namespace {

// About 64 KiB a read: large enough that the calls cost nothing next to the
// copying, small enough to stay in the processor's caches.
constexpr std::size_t kBlockSize = 64 * 1024;
// DOS's "File access denied", for a path that is not a regular file.
constexpr int kAccessDenied = 5;

}  // namespace

RecordReader::RecordReader(FileSystem& files, std::string_view path, std::size_t recordSize)
    : files_(files), path_(FileSystemPath(path)), recordSize_(recordSize) {
  if (const int error = files_.OpenRead(path_, handle_); error != 0)
    FailFile(files_, error, FileOperation::kOpen, path_);
  FileInfo info;
  const int error = files_.Describe(handle_, info);
  if (error != 0 || info.kind != FileKind::kRegular) {
    files_.Close(handle_);  // no destructor runs after a constructor throws
    if (error != 0) FailFile(files_, error, FileOperation::kOpen, path_);
    throw FatalError{kAccessDenied, "opening " + path_ + " (not a regular file)"};
  }
  open_ = true;
  // A whole number of records per block, so most records are handed out in place.
  buffer_.resize(std::max<std::size_t>(1, kBlockSize / recordSize_) * recordSize_);
}

RecordReader::~RecordReader() {
  if (open_) files_.Close(handle_);
}

RecordReader::Result RecordReader::Read() {
  if (end_ - begin_ < recordSize_) {
    // Keep the unread tail, then fill the rest of the buffer.
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
    while (end_ < recordSize_) {
      std::size_t got = 0;
      const int error = files_.Read(handle_, std::span(buffer_).subspan(end_), got);
      if (error != 0) FailFile(files_, error, FileOperation::kRead, path_);
      if (got == 0) break;
      end_ += got;
    }
    if (end_ == 0) return {Outcome::kEnd, {}};
    if (end_ < recordSize_) return {Outcome::kCutShort, {}};
  }
  const std::span<const std::uint8_t> record(buffer_.data() + begin_, recordSize_);
  begin_ += recordSize_;
  return {Outcome::kRecord, record};
}

std::optional<std::span<const std::uint8_t>> RecordReader::Next() {
  const Result result = Read();
  switch (result.outcome) {
    case Outcome::kRecord: return result.record;
    case Outcome::kEnd: return std::nullopt;
    case Outcome::kCutShort: break;
  }
  throw FatalError{100, "reading " + path_ + " (a record is cut short)"};
}

std::uint64_t RecordReader::WholeRecords() {
  FileInfo info;
  if (const int error = files_.Describe(handle_, info); error != 0)
    FailFile(files_, error, FileOperation::kRead, path_);
  return info.size / recordSize_;
}

void RecordReader::Close() {
  if (!open_) return;
  open_ = false;
  if (const int error = files_.Close(handle_); error != 0) FailFile(files_, error, FileOperation::kClose, path_);
}

}  // namespace zolt
