/*
 * Reads fixed-size records and text files, and replaces whole files, directly through POSIX calls.
 * When a call fails, its errno goes to FailFile, which turns it into a DOS error number and throws
 * FatalError. Records are handed out of a buffer of about 64 KiB. New content goes into a
 * temporary file beside the target, which takes the target's name only in Commit, so the old file
 * stays as it was until then. Calls to open, read and write that a signal interrupts are made
 * again.
 */
#include "files/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/run_end.h"
#include "files/file_exists.h"

namespace zolt {
namespace {

constexpr std::size_t kBlockSize = 64 * 1024;

std::string_view OperationWord(FileOperation operation) {
  switch (operation) {
    case FileOperation::kOpen: return "opening";
    case FileOperation::kRead: return "reading";
    case FileOperation::kWrite: return "writing";
    case FileOperation::kClose: return "closing";
    case FileOperation::kReplace: return "replacing";
  }
  return "using";
}

// ENOENT does not tell whether the file or its directory is missing, and DOS has a number for
// each. For "BULL/X.asc" this looks at "BULL"; a path with no slash, or only a leading one, has
// the current or the root directory as parent, taken to exist.
bool ParentExists(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string_view::npos || slash == 0) return true;
  struct stat info {};
  return ::stat(std::string(path.substr(0, slash)).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

int DosErrorFromErrno(int error, FileOperation operation, std::string_view path) {
  switch (error) {
    case ENOENT: return ParentExists(path) ? 2 : 3;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
    case EBUSY: return 5;
    case EBADF: return 6;
    case EINVAL: return 12;
    case EXDEV: return 17;
    case EAGAIN: return 33;
    case EEXIST: return 80;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return 101;
    case EROFS: return 150;
    case ENXIO:
    case ENODEV: return 152;
    case EIO: return operation == FileOperation::kRead ? 161 : operation == FileOperation::kWrite ? 160 : 162;
    case ENOMEM: return 203;
    default: return 5;
  }
}

// Does not return, and callers rely on that: after a failed read, for one, they would otherwise go
// on with a count of -1.
void FailFile(int error, FileOperation operation, std::string_view path) {
  throw FatalError{DosErrorFromErrno(error, operation, path), std::string(OperationWord(operation)) + " " + std::string(path)};
}

RecordReader::RecordReader(std::string_view path, std::size_t recordSize)
    : path_(FileSystemPath(path)), recordSize_(recordSize) {
  do {
    fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) FailFile(errno, FileOperation::kOpen, path_);
  // A whole number of records per block, about 64 KiB, so most records are
  // handed out in place.
  buffer_.resize(std::max<std::size_t>(1, kBlockSize / recordSize_) * recordSize_);
}

RecordReader::~RecordReader() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<std::span<const std::uint8_t>> RecordReader::Next() {
  // Refills only when less than a whole record is unread. With 146-byte records the buffer takes
  // 448 of them (65408 bytes), so most calls just move begin_ on.
  if (end_ - begin_ < recordSize_) {
    // Keep the unread tail, then fill the rest of the buffer.
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
    // A read may give less than was asked for, so this goes on until one record is whole. If 100
    // bytes come and then 200, the 300 bytes are two records, and the 8 left over are moved to the
    // front at the next refill.
    while (end_ < recordSize_) {
      const ssize_t got = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
      if (got < 0) {
        if (errno == EINTR) continue;
        FailFile(errno, FileOperation::kRead, path_);
      }
      if (got == 0) break;
      end_ += static_cast<std::size_t>(got);
    }
    // At the end of the file, nothing left over is a clean end, while a part of a record is fatal.
    if (end_ == 0) return std::nullopt;
    if (end_ < recordSize_) throw FatalError{100, "reading " + path_ + " (a record is cut short)"};
  }
  // The span points into buffer_, so it holds only until a later call refills the buffer.
  std::span<const std::uint8_t> record(buffer_.data() + begin_, recordSize_);
  begin_ += recordSize_;
  return record;
}

std::uint64_t RecordReader::WholeRecords() const {
  struct stat info {};
  if (::fstat(fd_, &info) != 0) FailFile(errno, FileOperation::kRead, path_);
  // Rounds down: 302 bytes in records of 146 count as 2. The read position plays no part.
  return static_cast<std::uint64_t>(info.st_size) / recordSize_;
}

void RecordReader::Close() {
  const int fd = fd_;
  // Cleared before the close, so that neither a second Close nor the destructor closes the same
  // number again, even when the failure below throws.
  fd_ = -1;
  if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) FailFile(errno, FileOperation::kClose, path_);
}

std::vector<std::string> SplitTextLines(std::string_view content) {
  if (const std::size_t eof = content.find('\x1a'); eof != std::string_view::npos) content = content.substr(0, eof);
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < content.size()) {
    std::size_t end = content.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(content.substr(start));
      break;
    }
    lines.emplace_back(content.substr(start, end - start));
    start = end + 1;
    // CR LF is one line end, but LF CR is two: "A\n\rB" gives "A", an empty line and "B".
    if (content[end] == '\r' && start < content.size() && content[start] == '\n') ++start;
  }
  return lines;
}

std::vector<std::string> ReadTextLines(std::string_view path) {
  const std::string cut = FileSystemPath(path);
  int fd;
  do {
    fd = ::open(cut.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) FailFile(errno, FileOperation::kOpen, cut);
  std::string content;
  char block[8192];
  for (;;) {
    const ssize_t got = ::read(fd, block, sizeof block);
    if (got < 0) {
      if (errno == EINTR) continue;
      // Kept before the close, which may change errno.
      const int error = errno;
      ::close(fd);
      FailFile(error, FileOperation::kRead, cut);
    }
    if (got == 0) break;
    content.append(block, static_cast<std::size_t>(got));
  }
  if (::close(fd) != 0 && errno != EINTR) FailFile(errno, FileOperation::kClose, cut);
  return SplitTextLines(content);
}

ReplacementFile::ReplacementFile(std::string_view path) : path_(FileSystemPath(path)) {
  const std::size_t slash = path_.find_last_of('/');
  const std::string dir = slash == std::string::npos ? std::string() : path_.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path_ : path_.substr(slash + 1);
  // In the target's own directory, since rename cannot cross file systems. For "BULL/X.asc" the
  // pattern is "BULL/.X.asc.zolt-XXXXXX", and mkostemp replaces the six X's to get an unused name.
  std::string pattern = dir + "." + base + ".zolt-XXXXXX";
  fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0) FailFile(errno, FileOperation::kOpen, path_);
  tempPath_ = pattern;

  mode_t mode;
  struct stat old {};
  if (::stat(path_.c_str(), &old) == 0) {
    mode = old.st_mode & 07777;
  } else {
    // The umask can be read only by setting it, so it is set to 0 and put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  // Fail and not FailFile, because the temporary file exists by now and no destructor runs when a
  // constructor throws.
  if (::fchmod(fd_, mode) != 0) Fail(errno, FileOperation::kOpen);
}

ReplacementFile::~ReplacementFile() {
  if (committed_) return;
  if (fd_ >= 0) ::close(fd_);
  if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
}

// Clears fd_ and tempPath_ as it cleans up, so the destructor finds nothing left to do. The error
// comes in as a copy, out of reach of the close and unlink that may change errno.
void ReplacementFile::Fail(int error, FileOperation operation) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  ::unlink(tempPath_.c_str());
  tempPath_.clear();
  FailFile(error, operation, path_);
}

void ReplacementFile::Write(std::string_view bytes) {
  pending_.append(bytes);
  if (pending_.size() >= kBlockSize) Flush();
}

void ReplacementFile::Flush() {
  std::size_t done = 0;
  while (done < pending_.size()) {
    const ssize_t put = ::write(fd_, pending_.data() + done, pending_.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      Fail(errno, FileOperation::kWrite);
    }
    // A write that takes nothing would keep this loop going for ever; it counts as a full disk,
    // 101.
    if (put == 0) Fail(ENOSPC, FileOperation::kWrite);
    done += static_cast<std::size_t>(put);
  }
  pending_.clear();
}

void ReplacementFile::Commit() {
  Flush();
  // EINVAL and EROFS mean that the file cannot be synced at all, not that its bytes were lost, so
  // the commit goes on.
  if (::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) Fail(errno, FileOperation::kWrite);
  const int fd = fd_;
  // Given up before the close, so that Fail does not close the number a second time.
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) Fail(errno, FileOperation::kClose);
  // The rename puts the new file in the old one's place in one step. It comes last, so any earlier
  // failure leaves the target untouched.
  if (::rename(tempPath_.c_str(), path_.c_str()) != 0) Fail(errno, FileOperation::kReplace);
  committed_ = true;
}

}  // namespace zolt
