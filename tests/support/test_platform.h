// The system the tests run on, in the one place that tells them apart: its
// own error codes by meaning, for faults put into the file system, and a flag
// for the few tests of one system's own behaviour, which skip themselves by
// name elsewhere (GTEST_SKIP with the reason).
#pragma once

#ifndef _WIN32
#include <sys/stat.h>

#include <cerrno>
#endif

namespace zolt::testing {

#ifdef _WIN32
inline constexpr bool kOnWindows = true;
// The Win32 codes (winerror.h).
inline constexpr int kAccessDenied = 5;    // ERROR_ACCESS_DENIED
inline constexpr int kIoFault = 1117;      // ERROR_IO_DEVICE
inline constexpr int kDiskFull = 112;      // ERROR_DISK_FULL
inline constexpr int kNotSameDevice = 17;  // ERROR_NOT_SAME_DEVICE
#else
inline constexpr bool kOnWindows = false;
inline constexpr int kAccessDenied = EACCES;
inline constexpr int kIoFault = EIO;
inline constexpr int kDiskFull = ENOSPC;
inline constexpr int kNotSameDevice = EXDEV;
#endif

// Sets the file-mode mask of the process (POSIX) for the scope; does nothing
// on Windows, whose files have no mode bits.
class ScopedUmask {
 public:
  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;
#ifdef _WIN32
  explicit ScopedUmask(unsigned) {}
#else
  explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(previous_); }

 private:
  mode_t previous_;
#endif
};

}  // namespace zolt::testing
