/*
 * Builds the text and status of a fatal stop and provides the silent stop. A FatalError composes
 * its whole report when it is constructed, looking up the description by number, so whoever
 * catches it as a RunEnd has message and status ready.
 */
#include "core/run_end.h"

#include <utility>

#include "core/dos_errors.h"

namespace zolt {
namespace {

// Code 2 with detail "ZOLT.CFG" gives "Runtime error 2: File not found (ZOLT.CFG)"; an empty
// detail leaves out the brackets.
std::string FatalReport(int code, std::string_view detail) {
  std::string report = "Runtime error " + std::to_string(code) + ": " + std::string(DescribeRuntimeError(code));
  if (!detail.empty()) report += " (" + std::string(detail) + ")";
  return report;
}

}  // namespace

// The base is initialised before the members, so FatalReport reads `what` while it is still whole;
// only then is it moved into detail. The error code also serves as the exit status.
FatalError::FatalError(int errorCode, std::string what)
    : RunEnd{errorCode, FatalReport(errorCode, what), false}, code(errorCode), detail(std::move(what)) {}

// The views point at string literals and stay valid for the whole run. A number without an entry
// gets the plain "Error", so a report can be made for any code.
std::string_view DescribeRuntimeError(int code) {
  switch (code) {
    case dos::kFileNotFound: return "File not found";
    case dos::kPathNotFound: return "Path not found";
    case dos::kTooManyOpenFiles: return "Too many open files";
    case dos::kAccessDenied: return "File access denied";
    case dos::kInvalidHandle: return "Invalid file handle";
    case dos::kInvalidAccessCode: return "Invalid file access code";
    case dos::kNotSameDevice: return "Not the same device";
    case dos::kSharingViolation: return "Sharing violation";
    case dos::kLockViolation: return "File is locked";
    case dos::kFileExists: return "File exists";
    case dos::kDiskReadError: return "Disk read error";
    case dos::kDiskWriteError: return "Disk write error";
    case dos::kWriteProtected: return "Disk is write-protected";
    case dos::kUnknownUnit: return "Unknown unit";
    case dos::kDriveNotReady: return "Drive not ready";
    case dos::kUnknownCommand: return "Unknown command";
    case dos::kCrcError: return "CRC error in data";
    case dos::kBadRequestLength: return "Bad drive request structure length";
    case dos::kSeekError: return "Disk seek error";
    case dos::kUnknownMedia: return "Unknown media type";
    case dos::kSectorNotFound: return "Sector not found";
    case dos::kPrinterOutOfPaper: return "Printer out of paper";
    case dos::kDeviceWriteFault: return "Device write fault";
    case dos::kDeviceReadFault: return "Device read fault";
    case dos::kHardwareFailure: return "Hardware failure";
    case dos::kOutOfMemory: return "Out of memory";
    default: return "Error";
  }
}

// RunStop carries an empty message, which is why nothing more is written.
void QuietStop() { throw RunStop{kExitSuccess}; }

}  // namespace zolt
