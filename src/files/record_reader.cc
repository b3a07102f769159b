/*
 * Hands out a file's equal-sized records as spans into a block of bytes read earlier, so no record
 * is copied on its own. The constructors settle the record size and where the bytes come from,
 * then Open takes the handle and accepts only a regular file. Read, Next and NextRecords all go
 * through Fill, which leaves a whole record waiting between begin_ and end_ or tells what the end
 * of the file holds. A later fill may move or replace those bytes, which ends the life of spans
 * given out before.
 */
#include "files/record_reader.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/dos_errors.h"
#include "core/run_end.h"

namespace zolt {
namespace {

constexpr std::align_val_t kPageAlignment{4096};

// The longest run of whole records that `buffer` holds.
std::span<std::uint8_t> WholeRecordsOf(std::span<std::uint8_t> buffer, std::size_t recordSize) {
  // The division rounds down: 65536 bytes with records of 146 give 448 records, so 65408 bytes are
  // used and the last 128 stay idle.
  return buffer.first(buffer.size() / recordSize * recordSize);
}

}  // namespace

// size_ is declared before data_, so it is already set when the allocation uses it.
RecordBlock::RecordBlock(std::size_t recordSize)
    : size_(std::max(kRecordBlockSize, recordSize)),
      data_(static_cast<std::uint8_t*>(::operator new[](size_, kPageAlignment))) {}

// Memory from the aligned operator new[] must go back through the aligned delete with the same
// alignment; the default deleter would not do that.
void RecordBlock::Release::operator()(std::uint8_t* data) const { ::operator delete[](data, kPageAlignment); }

RecordReader::RecordReader(FileSystem& files, std::string_view path, std::size_t recordSize)
    : files_(files), path_(path), ownBuffer_(std::in_place, recordSize) {
  // Must come before SetRecordSize, which cuts buffer_ out of memory_.
  memory_ = ownBuffer_->bytes();
  SetRecordSize(recordSize);
  Open();
}

RecordReader::RecordReader(FileSystem& files, std::string_view path, std::size_t recordSize,
                           std::span<std::uint8_t> buffer)
    : files_(files), path_(path), memory_(buffer) {
  SetRecordSize(recordSize);
  Open();
}

RecordReader::RecordReader(FileSystem& files, std::string_view path, FileHandle opened, std::size_t recordSize,
                           std::span<std::uint8_t> buffer)
    : files_(files), path_(path), memory_(buffer) {
  SetRecordSize(recordSize);
  Open(opened);
}

// No buffer is set up here: data_ stays null until the first fill points it at the source's bytes.
RecordReader::RecordReader(FileSystem& files, std::string_view path, FileHandle opened, std::size_t recordSize,
                           BlockSource& source)
    : files_(files), path_(path), recordSize_(recordSize), source_(&source) {
  Open(opened);
}

void RecordReader::Open(std::optional<FileHandle> opened) {
  if (opened) {
    handle_ = *opened;
  } else if (const int error = files_.OpenRead(path_, handle_); error != 0) {
    FailFile(files_, error, FileOperation::kOpen, path_);
  }
  FileInfo info;
  const int error = files_.GetHandleInfo(handle_, info);
  if (error != 0 || info.kind != FileKind::kRegular) {
    CloseHandle();  // no destructor runs after a constructor throws
    if (error != 0) FailFile(files_, error, FileOperation::kOpen, path_);
    throw FatalError{dos::kAccessDenied, "opening " + path_ + ": not a regular file"};
  }
  open_ = true;
  sizeAtOpen_ = info.size;
  identity_ = info.identity;
  infoAtOpen_ = info;
}

void RecordReader::SetRecordSize(std::size_t recordSize) {
  recordSize_ = recordSize;
  // A block of its own grows to hold a record of the new size.
  if (ownBuffer_ && ownBuffer_->bytes().size() < recordSize_) {
    // Frees the old block, so memory_ dangles until the next line renews it.
    ownBuffer_.emplace(recordSize_);
    memory_ = ownBuffer_->bytes();
  }
  // A whole number of records per block, so most records are handed out in place.
  buffer_ = WholeRecordsOf(memory_, recordSize_);
  data_ = buffer_.data();
}

RecordReader::~RecordReader() {
  if (open_) CloseHandle();
}

int RecordReader::CloseHandle() {
  // The source may still be reading through this handle, so it has to stop before the close.
  if (source_ != nullptr) source_->Stop();
  return files_.Close(handle_);
}

RecordReader::Outcome RecordReader::FillFromSource() {
  // A part-record is only ever the last of the file's bytes.
  const bool partLeft = end_ > begin_;
  std::span<const std::uint8_t> bytes;
  // The source is asked even when a part-record is left over, so that a failed read is reported as
  // such and not as a record cut short.
  if (!sourceEnded_) {
    const int error = source_->Next(bytes);
    sourceEnded_ = error != 0 || bytes.empty();
    if (error != 0) FailFile(files_, error, FileOperation::kRead, path_);
  }
  if (partLeft) return Outcome::kCutShort;
  data_ = bytes.data();
  begin_ = 0;
  end_ = bytes.size();
  if (end_ == 0) return Outcome::kEnd;
  return end_ < recordSize_ ? Outcome::kCutShort : Outcome::kRecord;
}

RecordReader::Outcome RecordReader::Fill() {
  if (end_ - begin_ >= recordSize_) return Outcome::kRecord;
  if (source_ != nullptr) return FillFromSource();
  // Keep the unread tail, then fill the rest of the buffer.
  std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
  // With records of 146 bytes, a read that brought 1000 leaves 124 after six records; they now sit
  // at the front and the next read continues at offset 124.
  end_ -= begin_;
  begin_ = 0;
  // Stops as soon as one record is complete and does not insist on a full buffer; a read may bring
  // fewer bytes than asked for, and only zero bytes mean the end.
  while (end_ < recordSize_) {
    std::size_t got = 0;
    const int error = files_.Read(handle_, buffer_.subspan(end_), got);
    if (error != 0) FailFile(files_, error, FileOperation::kRead, path_);
    if (got == 0) break;
    end_ += got;
  }
  if (end_ == 0) return Outcome::kEnd;
  return end_ < recordSize_ ? Outcome::kCutShort : Outcome::kRecord;
}

void RecordReader::FailCutShort() const {
  throw FatalError{dos::kDiskReadError, "reading " + path_ + ": a record is cut short"};
}

RecordReader::Result RecordReader::Read() {
  const Outcome outcome = Fill();
  if (outcome != Outcome::kRecord) return {outcome, {}};
  const std::span<const std::uint8_t> record(data_ + begin_, recordSize_);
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
  FailCutShort();
}

std::span<const std::uint8_t> RecordReader::NextRecords() {
  switch (Fill()) {
    case Outcome::kRecord: break;
    case Outcome::kEnd: return {};
    case Outcome::kCutShort: FailCutShort();
  }
  // Fill has ensured at least one record; a trailing part stays unread for the next fill to
  // complete or report.
  const std::size_t whole = (end_ - begin_) / recordSize_ * recordSize_;
  const std::span<const std::uint8_t> records(data_ + begin_, whole);
  begin_ += whole;
  return records;
}

std::uint64_t RecordReader::WholeRecords() {
  FileInfo info;
  if (const int error = files_.GetHandleInfo(handle_, info); error != 0)
    FailFile(files_, error, FileOperation::kRead, path_);
  // Asks for the size anew, so it can differ from SizeAtOpen if the file has changed; a
  // part-record is not counted.
  return info.size / recordSize_;
}

void RecordReader::Close() {
  if (!open_) return;
  // Cleared first, so that when a failing close throws, the destructor does not close the handle a
  // second time.
  open_ = false;
  if (const int error = CloseHandle(); error != 0) FailFile(files_, error, FileOperation::kClose, path_);
}

}  // namespace zolt
