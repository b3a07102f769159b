#include "core/run_end.h"

#include <utility>

namespace zolt {
namespace {

std::string FatalReport(int code, std::string_view detail) {
  std::string report = "Runtime error " + std::to_string(code) + ": " + std::string(DescribeRuntimeError(code));
  if (!detail.empty()) report += " (" + std::string(detail) + ")";
  return report;
}

}  // namespace

FatalError::FatalError(int errorCode, std::string what)
    : RunEnd{errorCode, FatalReport(errorCode, what), false}, code(errorCode), detail(std::move(what)) {}

std::string_view DescribeRuntimeError(int code) {
  switch (code) {
    case 2: return "File not found";
    case 3: return "Path not found";
    case 4: return "Too many open files";
    case 5: return "File access denied";
    case 6: return "Invalid file handle";
    case 12: return "Invalid file access code";
    case 17: return "Not the same device";
    case 32: return "Sharing violation";
    case 33: return "File is locked";
    case 80: return "File exists";
    case 100: return "Disk read error";
    case 101: return "Disk write error";
    case 150: return "Disk is write-protected";
    case 151: return "Unknown unit";
    case 152: return "Drive not ready";
    case 153: return "Unknown command";
    case 154: return "CRC error in data";
    case 155: return "Bad drive request structure length";
    case 156: return "Disk seek error";
    case 157: return "Unknown media type";
    case 158: return "Sector not found";
    case 159: return "Printer out of paper";
    case 160: return "Device write fault";
    case 161: return "Device read fault";
    case 162: return "Hardware failure";
    case 203: return "Out of memory";
    default: return "Error";
  }
}

void QuietStop() { throw RunStop{kExitSuccess}; }

}  // namespace zolt
