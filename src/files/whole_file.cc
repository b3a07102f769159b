/*
 * Reads a file block by block, checking the limit twice: against the size the open file reports,
 * then against the bytes that arrive. Unsuitable files come back as a result, file system errors
 * end in FailFile.
 */
#include "files/whole_file.h"

#include <array>

namespace zolt {

WholeFile ReadWholeFile(FileSystem& files, const std::string& path, std::uint64_t maxSize, std::string& bytes) {
  bytes.clear();
  FileHandle handle = -1;
  if (const int error = files.OpenRead(path, handle); error != 0) FailFile(files, error, FileOperation::kOpen, path);
  const auto fail = [&](int error, FileOperation operation) {
    // The result of this close is ignored, so the error reported is the one that came first.
    files.Close(handle);
    FailFile(files, error, operation, path);
  };
  const auto refuse = [&](WholeFile why) {
    files.Close(handle);
    bytes.clear();
    return why;
  };
  FileInfo info;
  if (const int error = files.GetHandleInfo(handle, info); error != 0) fail(error, FileOperation::kOpen);
  if (info.kind != FileKind::kRegular) return refuse(WholeFile::kNotRegular);
  if (info.size > maxSize) return refuse(WholeFile::kTooLarge);
  std::array<std::uint8_t, 64 * 1024> block{};
  for (;;) {
    std::size_t got = 0;
    if (const int error = files.Read(handle, block, got); error != 0) fail(error, FileOperation::kRead);
    if (got == 0) break;
    // With a limit of 8, a 9-byte file that reported 4 passes the size check and is refused here.
    if (bytes.size() + got > maxSize) return refuse(WholeFile::kTooLarge);
    bytes.append(reinterpret_cast<const char*>(block.data()), got);
  }
  if (const int error = files.Close(handle); error != 0) FailFile(files, error, FileOperation::kClose, path);
  return WholeFile::kRead;
}

}  // namespace zolt
