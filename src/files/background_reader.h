// BackgroundReader: reads open files one after another on a thread of its
// own, a few blocks ahead of the one thread that uses their bytes, so that
// the system's copying (and, from the disk, the waiting) happens beside the
// work on what was read instead of between it.
//
// Bounded: at most kBackgroundBlocks blocks are held, read and not yet used
// (the one being used among them), each of up to kRecordBlockSize bytes of
// whole records. The files stay the caller's: this only reads them, with
// FileSystem::ReadAt from their start, and Drop says when it no longer does.
//
// What the thread throws (std::bad_alloc from a visitor, say) ends the
// reading of every file, and the caller meets it in Next, on its own
// thread, where the bytes read before it run out; it never ends the
// program on the reader's thread.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "files/file_system.h"
#include "files/record_reader.h"

namespace zolt {

inline constexpr std::size_t kBackgroundBlocks = 8;

// Work done on the reader's thread with each block of a file's bytes as it
// is read, before the block is handed on: whole records only, in order from
// the file's start. Visit may throw: the block is not handed on, and the
// reading stops there (see Next).
class BlockVisitor {
 public:
  virtual ~BlockVisitor() = default;
  virtual void Visit(std::span<const std::uint8_t> records) = 0;
  // The file's end came without a failing read: the visitor's last call,
  // for work on all it gathered.
  virtual void End() {}
};

class BackgroundReader {
 public:
  // A reader of files of `recordSize`-byte records, its thread started by
  // `files` (FileSystem::StartReader); nothing where the file system cannot
  // be read from another thread or no thread can be had. Throws
  // std::bad_alloc when the blocks' memory cannot be had.
  // REQUIRES: recordSize > 0.
  static std::unique_ptr<BackgroundReader> Start(FileSystem& files, std::size_t recordSize);
  BackgroundReader(const BackgroundReader&) = delete;
  BackgroundReader& operator=(const BackgroundReader&) = delete;
  ~BackgroundReader();  // stops the thread; an unfinished read ends first

  // Queues the open file `handle` to be read from its start once the files
  // queued before it are read to their end; returns its number (from 0, one
  // more for each file queued). `visitor`, when given, visits every block of
  // it on the thread; what it gathers may be looked at once Next has given
  // the file's end, or once the file is dropped. REQUIRES: the visitor lives
  // until then.
  std::uint64_t Add(FileHandle handle, BlockVisitor* visitor = nullptr);

  // The file's next bytes, in order from its start: whole records, but for
  // a part-record where the file ends; empty at its end. They live until the
  // next call of Next or Drop. A failing read gives the system's error code
  // (once; the file ends there). Waits for the thread as long as it takes.
  // Once the thread has thrown, the blocks it read before are still given
  // out, and then this rethrows what it threw, in this call and in every
  // later one, for this file or any other: nothing more is read.
  // REQUIRES: `number` was added and not dropped, and every file added
  // before it was dropped.
  int Next(std::uint64_t number, std::span<const std::uint8_t>& bytes);

  // Nothing more is read from file `number` or any added before it; returns
  // once the thread is done with them, so that their handles can be closed.
  // Never throws what the thread threw.
  void Drop(std::uint64_t number);

  // One file's bytes seen as the source of a RecordReader; Stop drops it.
  class Stream : public BlockSource {
   public:
    Stream(BackgroundReader& reader, std::uint64_t number) : reader_(reader), number_(number) {}
    int Next(std::span<const std::uint8_t>& bytes) override { return reader_.Next(number_, bytes); }
    void Stop() override { reader_.Drop(number_); }

   private:
    BackgroundReader& reader_;
    std::uint64_t number_;
  };

 private:
  BackgroundReader(FileSystem& files, std::size_t recordSize);

  struct File {
    std::uint64_t number;
    FileHandle handle;
    BlockVisitor* visitor;
    std::uint64_t offset = 0;  // where the next read starts
    bool done = false;         // read to its end, or failed
  };
  struct Block {
    std::uint64_t number;  // the file's
    std::size_t block;     // the index of its memory in blocks_; none for the end
    std::size_t size;
    int error;
  };
  static constexpr std::size_t kNoBlock = static_cast<std::size_t>(-1);

  // The thread: reads the first file not done into a free block, over and
  // over, until stopped; what that throws becomes failure_, and ends it.
  void Run();
  void ReadUntilStopped(std::unique_lock<std::mutex>& lock);
  // Puts the block lent out by Next back, if any. REQUIRES: mutex_ held.
  void TakeBackLent();

  FileSystem& files_;
  std::size_t recordSize_;
  std::size_t blockSize_;  // a whole number of records
  std::vector<RecordBlock> blocks_;

  // Wakes the thread when it waits; once blocks are free, only when half
  // of them are, so that it reads a few in a row instead of waking for each.
  // REQUIRES: mutex_ held.
  void WakeReader(bool always);

  std::mutex mutex_;
  std::condition_variable forReader_;  // blocks were freed, a file was added, or stop
  std::condition_variable forUser_;    // a block is read, or the thread is done with a file
  bool readerWaits_ = false;
  bool userWaits_ = false;
  std::deque<File> files_queued_;  // not dropped, in the order added
  std::deque<Block> ready_;        // read and not used yet, in the order read
  std::vector<std::size_t> free_;  // blocks free to read into
  std::size_t lent_ = kNoBlock;    // the block whose bytes Next gave last
  std::uint64_t added_ = 0;
  std::uint64_t dropped_ = 0;  // files numbered below this are dropped
  std::uint64_t reading_ = 0;  // the file the thread reads without the lock...
  bool busy_ = false;          // ...while this is set
  bool stopping_ = false;
  std::exception_ptr failure_;  // what the thread threw; it has ended
  std::thread thread_;
};

}  // namespace zolt
