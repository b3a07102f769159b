/*
 * Collects new contents in a temporary file beside the target and renames it over the target at
 * the end. Write gathers bytes in pending_, Flush passes them on, Seal syncs and closes, and
 * Commit renames. A failure on the way, or destruction without Commit, ends in Abandon, which
 * removes the temporary file.
 */
#include "files/replacement_file.h"

#include <cstdint>
#include <span>

#include "core/dos_errors.h"
#include "core/run_end.h"

namespace zolt {
namespace {

constexpr std::size_t kFlushSize = 64 * 1024;

}  // namespace

ReplacementFile::ReplacementFile(FileSystem& files, std::string_view path) : files_(files), path_(path) {
  if (const int error = files_.Resolve(path_, target_); error != 0)
    FailFile(files_, error, FileOperation::kOpen, path_);
  FileInfo info;
  if (const int error = files_.GetPathInfo(target_, info); error != 0)
    FailFile(files_, error, FileOperation::kOpen, path_);
  // A missing target is accepted, as the first version of a file has nothing to replace.
  if (info.kind != FileKind::kMissing && info.kind != FileKind::kRegular) {
    throw FatalError{dos::kAccessDenied, "opening " + path_ + ": not a regular file"};
  }
  if (const int error = files_.CreateBeside(target_, tempPath_, handle_); error != 0) {
    FailFile(files_, error, FileOperation::kOpen, path_);
  }
  open_ = true;
}

ReplacementFile::~ReplacementFile() {
  if (!committed_) Abandon();
}

void ReplacementFile::Abandon() {
  if (open_) files_.Close(handle_);
  open_ = false;
  if (!tempPath_.empty()) files_.Remove(tempPath_);
  // With the path cleared and open_ false, a second call does nothing; the destructor makes one
  // after Fail has thrown.
  tempPath_.clear();
}

void ReplacementFile::Fail(int error, FileOperation operation) {
  Abandon();
  FailFile(files_, error, operation, path_);
}

void ReplacementFile::Write(std::string_view bytes) {
  pending_.append(bytes);
  if (pending_.size() >= kFlushSize) Flush();
}

void ReplacementFile::Flush() {
  std::span<const std::uint8_t> rest(reinterpret_cast<const std::uint8_t*>(pending_.data()), pending_.size());
  while (!rest.empty()) {
    std::size_t put = 0;
    if (const int error = files_.Write(handle_, rest, put); error != 0) Fail(error, FileOperation::kWrite);
    // No progress without an error would repeat this loop forever, so it counts as a failed write.
    if (put == 0) {
      Abandon();
      throw FatalError{dos::kDiskWriteError, "writing " + path_};
    }
    rest = rest.subspan(put);
  }
  pending_.clear();
}

void ReplacementFile::Seal() {
  if (sealed_) return;
  Flush();
  if (const int error = files_.Sync(handle_); error != 0) Fail(error, FileOperation::kWrite);
  // Cleared before closing, so that Abandon does not close the handle again if Close fails.
  open_ = false;
  if (const int error = files_.Close(handle_); error != 0) Fail(error, FileOperation::kClose);
  sealed_ = true;
}

void ReplacementFile::Commit() {
  Seal();
  if (const int error = files_.Rename(tempPath_, target_); error != 0) Fail(error, FileOperation::kReplace);
  // Set only after the rename succeeded; until then the destructor still has a temporary file to
  // remove.
  committed_ = true;
}

}  // namespace zolt
