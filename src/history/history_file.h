// The history's file as records: read where they lie, appended at its end,
// and its lock, which keeps one run at a time on it.
//
// The records lie on the disk, or (a history converted from an older
// format, or tonight's records of a run that cannot keep them) in memory
// after what the disk holds: a read finds them wherever they are.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_system.h"
#include "history/records.h"

namespace zolt::history {

// How long a run waits for another run's lock, and what it does meanwhile.
struct LockWait {
  std::chrono::milliseconds limit{60'000};
  std::function<void()> waiting;  // once, when the lock is found held
  std::function<void()> pulse;    // between tries; a break thrown here ends the wait
};

// The lock of the history: a file of its own beside it, since the history
// itself is replaced by a rename when it is written whole (a lock on the
// replaced file would lock nothing). The system releases it when the process
// ends, however it ends. The file is there only while a run holds it: the
// holder removes it before letting go, and a run that took the lock of a
// file no longer at its path (removed meanwhile) tries again.
class HistoryLock {
 public:
  enum class Outcome { kTaken, kBusy, kFailed };
  explicit HistoryLock(FileSystem& files) : files_(files) {}
  HistoryLock(const HistoryLock&) = delete;
  HistoryLock& operator=(const HistoryLock&) = delete;
  ~HistoryLock();
  // Takes the lock of `path`, waiting as `wait` says; `cause` says why not
  // when it fails (the file cannot be made or opened).
  Outcome Take(const std::string& path, const LockWait& wait, std::string& cause);

 private:
  // Opens the file (making it when it is not there) and tries its lock once;
  // `taken` with kBusy: the lock was of a file no longer at the path.
  Outcome TryOnce(const std::string& path, bool& taken, std::string& cause);

  FileSystem& files_;
  std::string resolved_;
  FileHandle handle_ = -1;
  bool held_ = false;
};

class HistoryFile {
 public:
  HistoryFile(FileSystem& files, std::string path) : files_(files), path_(std::move(path)) {}
  HistoryFile(const HistoryFile&) = delete;
  HistoryFile& operator=(const HistoryFile&) = delete;
  ~HistoryFile();

  // The file is open as `handle` (for update when `writable`) and `size`
  // bytes long; records appended go to it when `writable`, else to memory.
  void AttachDisk(FileHandle handle, std::uint64_t size, bool writable);
  // The whole file is `image`, in memory; records appended go after it.
  void AttachImage(std::string image);

  const std::string& path() const { return path_; }
  std::uint64_t size() const { return disk_ + overlay_.size(); }
  bool onDisk() const { return handle_ >= 0; }
  FileHandle handle() const { return handle_; }
  bool appendsToDisk() const { return writable_; }
  // The bytes in memory after the disk's (the whole file when there is no disk).
  const std::string& overlay() const { return overlay_; }

  // The `count` bytes at `at` into `out`; false when the file ends first.
  // A failing read is a FatalError.
  bool Read(std::uint64_t at, std::size_t count, std::string& out);
  // The whole record at `at`, its checksums right and its end no later than
  // `limit`; nothing otherwise.
  std::optional<RecordHead> ReadRecord(std::uint64_t at, std::uint64_t limit, std::string& payload);
  // Appends a record; returns its offset. A failing write is a FatalError.
  std::uint64_t Append(Kind kind, std::string_view payload);
  // Writes `bytes` at `at` of the file on the disk (its header, written
  // again). A failure is a FatalError.
  void Overwrite(std::uint64_t at, std::string_view bytes);
  // Puts what was appended on the disk. A failure is a FatalError.
  void Sync();
  // Cuts the file to `size` bytes. A failure is a FatalError.
  void Truncate(std::uint64_t size);
  void Close();
  // From now on records appended go to memory: the file is only read.
  void StopWriting() { writable_ = false; }

 private:
  void WriteAt(std::uint64_t at, std::string_view bytes);

  FileSystem& files_;
  std::string path_;
  FileHandle handle_ = -1;
  std::uint64_t disk_ = 0;  // bytes on the disk
  bool writable_ = false;
  std::string overlay_;
};

// A record found by Walk.
struct FoundRecord {
  std::uint64_t at = 0;
  RecordHead head;
  std::span<const std::uint8_t> payload;  // lives until the visitor returns
};
// A stretch of the file that holds no whole record.
struct Damage {
  std::uint64_t at = 0;
  std::uint64_t size = 0;
};
// Reads the file from `from` to `to` front to back and hands every whole
// record to `visit`, in order; a stretch that is not one (a damaged record,
// bytes that are no record at all) is skipped up to the next record mark
// and told in the result. Reads a piece at a time: never more than the
// largest record is held.
std::vector<Damage> Walk(HistoryFile& file, std::uint64_t from, std::uint64_t to,
                         const std::function<void(const FoundRecord&)>& visit);

}  // namespace zolt::history
