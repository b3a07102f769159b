// The DOS error numbers the program reports and exits with: a batch file on
// the board tests them as it would test any DOS program's. The file systems
// map their own error codes to these (FileSystem::DosError), and
// DescribeRuntimeError gives each its message.
#pragma once

namespace zolt::dos {

// Plain numbers rather than a scoped enum: they are exit statuses and the
// codes of FatalError as they are.
enum Error : int {
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kInvalidHandle = 6,
  kInvalidAccessCode = 12,
  kNotSameDevice = 17,
  kSharingViolation = 32,
  kLockViolation = 33,
  kFileExists = 80,
  kDiskReadError = 100,  // also a record cut short: the read came to the end first
  kDiskWriteError = 101,
  // DOS's critical errors 19 to 31, as 150 to 162.
  kWriteProtected = 150,
  kUnknownUnit = 151,
  kDriveNotReady = 152,
  kUnknownCommand = 153,
  kCrcError = 154,
  kBadRequestLength = 155,
  kSeekError = 156,
  kUnknownMedia = 157,
  kSectorNotFound = 158,
  kPrinterOutOfPaper = 159,
  kDeviceWriteFault = 160,
  kDeviceReadFault = 161,
  kHardwareFailure = 162,
  kOutOfMemory = 203,
};

}  // namespace zolt::dos
