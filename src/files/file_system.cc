#include "files/file_system.h"

#include "core/run_end.h"

namespace zolt {
namespace {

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

}  // namespace

void FailFile(FileSystem& files, int error, FileOperation operation, const std::string& path) {
  throw FatalError{files.DosError(error, operation, path), std::string(OperationWord(operation)) + " " + path};
}

}  // namespace zolt
