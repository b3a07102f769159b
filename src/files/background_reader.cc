#include "files/background_reader.h"

#include <algorithm>
#include <utility>

namespace zolt {

std::unique_ptr<BackgroundReader> BackgroundReader::Start(FileSystem& files, std::size_t recordSize) {
  std::unique_ptr<BackgroundReader> reader(new BackgroundReader(files, recordSize));
  // The object is on the heap before the thread starts, so `raw` stays valid when the unique_ptr
  // moves. If no thread can be started, the reader is destroyed and the caller gets null.
  if (!files.StartReader([raw = reader.get()] { raw->Run(); }, reader->thread_)) return nullptr;
  return reader;
}

// A block holds the whole records that fit in kRecordBlockSize, but at least one: were that size
// 1000, records of 300 bytes would give 900 and records of 1500 would give 1500.
BackgroundReader::BackgroundReader(FileSystem& files, std::size_t recordSize)
    : files_(files),
      recordSize_(recordSize),
      blockSize_(std::max<std::size_t>(1, kRecordBlockSize / recordSize) * recordSize) {
  blocks_.reserve(kBackgroundBlocks);
  for (std::size_t i = 0; i < kBackgroundBlocks; ++i) {
    blocks_.emplace_back(blockSize_);
    free_.push_back(i);
  }
}

// The lock is released before the join, because Run needs it to see stopping_. A block being read
// is finished first.
BackgroundReader::~BackgroundReader() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    WakeReader(true);
  }
  if (thread_.joinable()) thread_.join();
}

std::uint64_t BackgroundReader::Add(FileHandle handle, BlockVisitor* visitor) {
  const std::lock_guard lock(mutex_);
  const std::uint64_t number = added_++;
  files_queued_.push_back(File{number, handle, visitor});
  WakeReader(true);
  return number;
}

// Called with mutex_ held. Without `always` the reader sleeps on until half the pool is free, so
// that it refills several blocks per wake-up.
void BackgroundReader::WakeReader(bool always) {
  if (readerWaits_ && (always || free_.size() >= kBackgroundBlocks / 2)) forReader_.notify_one();
}

void BackgroundReader::TakeBackLent() {
  if (lent_ == kNoBlock) return;
  free_.push_back(lent_);
  lent_ = kNoBlock;
}

int BackgroundReader::Next(std::uint64_t number, std::span<const std::uint8_t>& bytes) {
  std::unique_lock lock(mutex_);
  TakeBackLent();
  WakeReader(false);
  userWaits_ = true;
  forUser_.wait(lock, [&] { return (!ready_.empty() && ready_.front().number == number) || failure_; });
  userWaits_ = false;
  // The thread has ended before the rest of this file, which never comes.
  if (ready_.empty() || ready_.front().number != number) std::rethrow_exception(failure_);
  const Block block = ready_.front();
  ready_.pop_front();
  if (block.block == kNoBlock) {
    bytes = {};
  } else {
    lent_ = block.block;
    bytes = std::span<const std::uint8_t>(blocks_[block.block].bytes().data(), block.size);
  }
  return block.error;
}

// Gives up this file and those added before it: number 4 sets dropped_ to 5. It returns once no
// read or visit of them is running, so the handle is no longer in use.
void BackgroundReader::Drop(std::uint64_t number) {
  std::unique_lock lock(mutex_);
  TakeBackLent();
  dropped_ = std::max(dropped_, number + 1);
  while (!files_queued_.empty() && files_queued_.front().number < dropped_) files_queued_.pop_front();
  while (!ready_.empty() && ready_.front().number < dropped_) {
    if (ready_.front().block != kNoBlock) free_.push_back(ready_.front().block);
    ready_.pop_front();
  }
  WakeReader(true);
  userWaits_ = true;
  forUser_.wait(lock, [&] { return !busy_ || reading_ >= dropped_; });
  userWaits_ = false;
}

void BackgroundReader::Run() {
  std::unique_lock lock(mutex_);
  try {
    ReadUntilStopped(lock);
  } catch (...) {
    // Thrown out of a visit or an allocation, with or without the lock: the
    // one who waits for bytes, or for the thread to let a file go, is told
    // instead of waiting for ever. The block being read is not handed on.
    if (!lock.owns_lock()) lock.lock();
    failure_ = std::current_exception();
    busy_ = false;
    readerWaits_ = false;
    if (userWaits_) forUser_.notify_one();
  }
}

void BackgroundReader::ReadUntilStopped(std::unique_lock<std::mutex>& lock) {
  for (;;) {
    const auto next = [&] {
      return std::find_if(files_queued_.begin(), files_queued_.end(), [](const File& file) { return !file.done; });
    };
    readerWaits_ = true;
    forReader_.wait(lock, [&] { return stopping_ || (!free_.empty() && next() != files_queued_.end()); });
    readerWaits_ = false;
    if (stopping_) return;
    File& file = *next();
    const std::uint64_t number = file.number;
    const FileHandle handle = file.handle;
    BlockVisitor* const visitor = file.visitor;
    std::uint64_t offset = file.offset;
    const std::size_t block = free_.back();
    free_.pop_back();
    reading_ = number;
    busy_ = true;
    lock.unlock();

    // As the reader of one file would: until the block is full or a read
    // gives nothing.
    const std::span<std::uint8_t> into = blocks_[block].bytes().first(blockSize_);
    std::size_t size = 0;
    int error = 0;
    bool ended = false;
    while (size < into.size()) {
      std::size_t got = 0;
      error = files_.ReadAt(handle, offset, into.subspan(size), got);
      if (error != 0 || got == 0) {
        ended = true;
        break;
      }
      size += got;
      offset += got;
    }
    // Still busy: a Drop of the file waits for the visit too.
    if (visitor != nullptr && recordSize_ > 0 && size >= recordSize_)
      visitor->Visit(into.first(size / recordSize_ * recordSize_));
    if (visitor != nullptr && ended && error == 0) visitor->End();

    lock.lock();
    busy_ = false;
    if (number < dropped_) {
      free_.push_back(block);
    } else {
      // The file is still the front's or behind it: Drop removes from the front.
      File& same = *std::find_if(files_queued_.begin(), files_queued_.end(),
                                 [&](const File& queued) { return queued.number == number; });
      same.offset = offset;
      same.done = ended;
      if (size > 0) {
        ready_.push_back(Block{number, block, size, 0});
      } else {
        free_.push_back(block);
      }
      // The end after the last bytes: an error, or nothing more.
      if (ended) ready_.push_back(Block{number, kNoBlock, 0, error});
    }
    if (userWaits_) forUser_.notify_one();
  }
}

}  // namespace zolt
