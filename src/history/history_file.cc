/*
 * Keeps one run at a time on the history through a lock file, and reads and writes checksummed
 * records over one run of offsets: the disk's bytes first, the overlay's right after them. An
 * offset Append returns is what ReadRecord takes later, wherever the record landed. Overwrite and
 * Truncate work on the handle, so they need AttachDisk first. A failing read or write of the
 * history throws, while the lock gives back an outcome and a cause. Walk relies on no stored
 * offsets: it goes through a range front to back and picks up again at the next mark after damage.
 */
#include "history/history_file.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include "core/dos_errors.h"
#include "core/run_end.h"

namespace zolt::history {

// A run that gave up waiting has an open handle but not held_: it closes the handle and leaves the
// other run's file in place.
HistoryLock::~HistoryLock() {
  if (held_) (void)files_.Remove(resolved_);  // while still held: no other run has it yet
  if (handle_ >= 0) files_.Close(handle_);
}

namespace {

// Every error is described as a failed open, whichever step it came from; `what` alone tells the
// steps apart.
std::string Cause(FileSystem& files, int error, std::string_view what, const std::string& path) {
  return std::string(what) + " " + path + ": " +
         std::string(DescribeRuntimeError(files.DosError(error, FileOperation::kOpen, path)));
}

}  // namespace

HistoryLock::Outcome HistoryLock::TryOnce(const std::string& path, bool& taken, std::string& cause) {
  taken = false;
  if (const int error = files_.Resolve(path, resolved_); error != 0) {
    cause = Cause(files_, error, "opening", path);
    return Outcome::kFailed;
  }
  // A handle left by an earlier busy try is used again: only the lock is tried anew.
  if (handle_ < 0) {
    FileInfo there;
    // Asked before OpenUpdate, which may make the file itself. A lookup that fails counts as a
    // file that is there, so a failing open then means busy.
    const bool existed = files_.GetPathInfo(resolved_, there) != 0 || there.kind != FileKind::kMissing;
    if (const int error = files_.OpenUpdate(resolved_, true, handle_); error != 0) {
      handle_ = -1;
      // A lock file being removed by the run that held it can be neither
      // looked up nor opened for a moment on Windows: busy, not failed.
      if (existed) return Outcome::kBusy;
      cause = Cause(files_, error, "creating", path);
      return Outcome::kFailed;
    }
  }
  if (const int error = files_.TryLock(handle_, taken); error != 0) {
    cause = Cause(files_, error, "locking", path);
    return Outcome::kFailed;
  }
  if (!taken) return Outcome::kBusy;
  // Still the file at the path? Its holder may have removed it meanwhile
  // (a file system that cannot tell files apart is taken at its word).
  FileInfo open;
  FileInfo at;
  FileIdentity there;
  if (files_.GetHandleInfo(handle_, open) == 0 && files_.GetPathInfo(resolved_, at) == 0 &&
      at.kind == FileKind::kRegular && files_.Identify(resolved_, there) == 0 &&
      (open.identity == there || !open.identity.known() || !there.known())) {
    return Outcome::kTaken;
  }
  // Taken, but of a file gone from the path: try the one there at once.
  files_.Close(handle_);
  // With no handle the next try opens the path afresh; `taken` stays true, which tells Take to go
  // on without sleeping.
  handle_ = -1;
  return Outcome::kBusy;
}

// The deadline is looked at only after a try, so a limit of 0 still gets one. The steady clock
// keeps the wait right when the system's time is set meanwhile.
HistoryLock::Outcome HistoryLock::Take(const std::string& path, const LockWait& wait, std::string& cause) {
  const auto deadline = std::chrono::steady_clock::now() + wait.limit;
  bool told = false;
  for (int again = 0;; ++again) {
    bool taken = false;
    const Outcome outcome = TryOnce(path, taken, cause);
    if (outcome == Outcome::kTaken) {
      held_ = true;
      return outcome;
    }
    if (outcome == Outcome::kFailed) return outcome;
    // `again` counts every try, not just these: after 100, about 5 seconds of sleeps, this case
    // too is held to the deadline and the pause.
    if (taken && again < 100) continue;  // the lock of a removed file: the one at the path now, at once
    // With a limit of 120 ms the tries come at about 0, 50, 100 and 150 ms, and the last one ends
    // the wait.
    if (std::chrono::steady_clock::now() >= deadline) return Outcome::kBusy;
    if (!told && wait.waiting) wait.waiting();
    told = true;
    if (wait.pulse) wait.pulse();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

HistoryFile::~HistoryFile() { Close(); }

// Leaves disk_ and overlay_ alone, so size() still tells the old length; the disk's bytes can't be
// read again before another attach.
void HistoryFile::Close() {
  if (handle_ >= 0) files_.Close(handle_);
  handle_ = -1;
}

// Takes over the handle, which Close gives back later; one already open must be closed before.
// `size` is where the next record goes.
void HistoryFile::AttachDisk(FileHandle handle, std::uint64_t size, bool writable) {
  handle_ = handle;
  disk_ = size;
  writable_ = writable;
  overlay_.clear();
}

// With disk_ at 0, an offset in the image is the same offset in the file.
void HistoryFile::AttachImage(std::string image) {
  Close();
  disk_ = 0;
  writable_ = false;
  overlay_ = std::move(image);
}

bool HistoryFile::Read(std::uint64_t at, std::size_t count, std::string& out) {
  out.resize(count);
  // Subtracting only after `at` is known to be within the file keeps a huge `at` or `count` from
  // wrapping. With size 100, 20 bytes at 90 are refused: only 10 are left.
  if (at > size() || count > size() - at) return false;
  std::size_t filled = 0;
  while (filled < count && at + filled < disk_) {
    std::size_t got = 0;
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(count - filled, disk_ - at - filled));
    const std::span<std::uint8_t> room(reinterpret_cast<std::uint8_t*>(out.data()) + filled, want);
    if (const int error = files_.ReadAt(handle_, at + filled, room, got); error != 0) {
      FailFile(files_, error, FileOperation::kRead, path_);
    }
    if (got == 0) return false;  // shortened meanwhile
    filled += got;
  }
  if (filled < count) {
    // With 100 bytes on the disk, 30 bytes at 90 take 10 from the disk, then 20 from overlay
    // offset 90 + 10 - 100 = 0.
    const std::uint64_t from = at + filled - disk_;
    std::memcpy(out.data() + filled, overlay_.data() + from, count - filled);
  }
  return true;
}

std::optional<RecordHead> HistoryFile::ReadRecord(std::uint64_t at, std::uint64_t limit, std::string& payload) {
  std::string header;
  if (at > limit || limit - at < kRecordHeaderSize || !Read(at, kRecordHeaderSize, header)) return std::nullopt;
  const std::optional<RecordHead> head = ParseRecordHeader(AsBytes(header));
  // The size is checked before the payload is read, so a damaged header can't ask for more memory
  // than the range holds.
  if (!head || head->size > limit - at - kRecordHeaderSize) return std::nullopt;
  if (!Read(at + kRecordHeaderSize, head->size, payload) || Checksum(AsBytes(payload)) != head->sum) {
    return std::nullopt;
  }
  return head;
}

void HistoryFile::WriteAt(std::uint64_t at, std::string_view bytes) {
  std::span<const std::uint8_t> rest = AsBytes(bytes);
  while (!rest.empty()) {
    std::size_t put = 0;
    if (const int error = files_.WriteAt(handle_, at, rest, put); error != 0) {
      FailFile(files_, error, FileOperation::kWrite, path_);
    }
    // A write that puts nothing and reports no error would otherwise loop forever.
    if (put == 0) throw FatalError{dos::kDiskWriteError, "writing " + path_};
    rest = rest.subspan(put);
    at += put;
  }
}

std::uint64_t HistoryFile::Append(Kind kind, std::string_view payload) {
  const std::uint64_t at = size();
  const std::string header = RecordHeader(kind, payload);
  if (!writable_) {
    overlay_ += header;
    overlay_ += payload;
    return at;
  }
  // The header and payload in one write where the payload is small, as most are.
  if (payload.size() <= 64 * 1024) {
    WriteAt(at, header + std::string(payload));
  } else {
    WriteAt(at, header);
    WriteAt(at + header.size(), payload);
  }
  // Counted only once every write succeeded: a record cut short by a failure lies past size().
  disk_ += header.size() + payload.size();
  return at;
}

void HistoryFile::Overwrite(std::uint64_t at, std::string_view bytes) {
  WriteAt(at, bytes);
  // Writing the header again inside the file leaves the length alone; writing it to an empty file
  // makes its size the length.
  disk_ = std::max<std::uint64_t>(disk_, at + bytes.size());
}

void HistoryFile::Sync() {
  if (!writable_) return;
  if (const int error = files_.Sync(handle_); error != 0) FailFile(files_, error, FileOperation::kWrite, path_);
}

void HistoryFile::Truncate(std::uint64_t size) {
  if (const int error = files_.Truncate(handle_, size); error != 0) {
    FailFile(files_, error, FileOperation::kWrite, path_);
  }
  // A size beyond the end doesn't raise disk_.
  disk_ = std::min(disk_, size);
}

namespace {

// A window over the file, refilled a piece at a time as the walk moves on.
class Window {
 public:
  Window(HistoryFile& file, std::uint64_t to) : file_(file), to_(to) {}
  // The `count` bytes at `at`, or fewer where the walk's end comes first.
  std::span<const std::uint8_t> At(std::uint64_t at, std::size_t count) {
    // REQUIRES: `at` is no later than to_, or the unsigned to_ - at below wraps. The span returned
    // points into bytes_ and is good only until the next refill.
    const std::uint64_t end = std::min<std::uint64_t>(to_, at + count);
    if (at < start_ || end > start_ + bytes_.size()) {
      constexpr std::size_t kPiece = 1 << 20;
      const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(to_ - at, std::max(count, kPiece)));
      // A file that ends too early leaves the window empty, which Walk takes as damage up to `to`.
      if (!file_.Read(at, want, bytes_)) bytes_.clear();
      start_ = at;
    }
    const std::uint64_t from = at - start_;
    if (from >= bytes_.size()) return {};
    const std::size_t have = static_cast<std::size_t>(std::min<std::uint64_t>(end - at, bytes_.size() - from));
    return AsBytes(bytes_).subspan(static_cast<std::size_t>(from), have);
  }

 private:
  HistoryFile& file_;
  std::uint64_t to_;
  std::uint64_t start_ = 0;
  std::string bytes_;
};

}  // namespace

std::vector<Damage> Walk(HistoryFile& file, std::uint64_t from, std::uint64_t to,
                         const std::function<void(const FoundRecord&)>& visit) {
  std::vector<Damage> damage;
  Window window(file, to);
  // Stretches that touch become one: 40 bad bytes at 100, then 60 at 140 behind a mark with a
  // wrong checksum, are told as 100 bytes at 100.
  auto bad = [&](std::uint64_t at, std::uint64_t size) {
    if (!damage.empty() && damage.back().at + damage.back().size == at) {
      damage.back().size += size;
    } else {
      damage.push_back({at, size});
    }
  };
  std::uint64_t at = from;
  while (at < to) {
    const auto header = window.At(at, kRecordHeaderSize);
    std::optional<RecordHead> head;
    if (header.size() == kRecordHeaderSize) head = ParseRecordHeader(header);
    // The full header just read shows that at least its size is left, so the subtraction can't
    // wrap.
    if (head && head->size <= to - at - kRecordHeaderSize) {
      const auto payload = window.At(at + kRecordHeaderSize, head->size);
      if (payload.size() == head->size && Checksum(payload) == head->sum) {
        visit({at, *head, payload});
        at += kRecordHeaderSize + head->size;
        continue;
      }
    }
    // Not a whole record here: on to the next mark.
    std::uint64_t next = at + 1;
    // The search starts one byte on, so a bad record's own mark isn't found again, and the size it
    // claims isn't used to skip: whole records within that stretch are still found.
    for (;;) {
      const auto ahead = window.At(next, 64 * 1024);
      if (ahead.empty()) {
        next = to;
        break;
      }
      const auto found = std::search(ahead.begin(), ahead.end(), kRecordMark.begin(), kRecordMark.end());
      if (found != ahead.end() && static_cast<std::size_t>(ahead.end() - found) >= kRecordMark.size()) {
        next += static_cast<std::uint64_t>(found - ahead.begin());
        break;
      }
      // A mark may straddle the piece's end: look again from its last bytes.
      next += ahead.size() > kRecordMark.size() ? ahead.size() - (kRecordMark.size() - 1) : ahead.size();
    }
    bad(at, next - at);
    at = next;
  }
  return damage;
}

}  // namespace zolt::history
