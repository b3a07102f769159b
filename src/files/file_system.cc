/*
 * Turns a failed file call into a FatalError: FailFile asks the FileSystem for the DOS number and
 * names the operation and path, while DeviceFault gives the number for a failing device.
 */
#include "files/file_system.h"

#include "core/dos_errors.h"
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
  // Reached only by a value outside the enumeration, since each enumerator returns above.
  return "using";
}

}  // namespace

int DeviceFault(FileOperation operation) {
  switch (operation) {
    case FileOperation::kRead: return dos::kDeviceReadFault;
    case FileOperation::kWrite: return dos::kDeviceWriteFault;
    case FileOperation::kOpen:
    case FileOperation::kClose:
    case FileOperation::kReplace: break;
  }
  return dos::kHardwareFailure;
}

void FailFile(FileSystem& files, int error, FileOperation operation, const std::string& path) {
  throw FatalError{files.DosError(error, operation, path), std::string(OperationWord(operation)) + " " + path};
}

}  // namespace zolt
