// Prefetcher: POSIX_FADV_WILLNEED given from a thread of its own. The kernel
// does the advice's work in the caller (it takes the pages and sends the
// reads off before it returns), a tenth of a second on the largest boards;
// given here, that work runs beside the scan instead of in it.
#pragma once

#include <cstdint>

namespace zolt {

class Prefetcher {
 public:
  Prefetcher() = default;
  Prefetcher(const Prefetcher&) = delete;
  Prefetcher& operator=(const Prefetcher&) = delete;
  // Drops what waits and tells the thread to end, without waiting for it:
  // this runs as the program ends.
  ~Prefetcher();

  // Advises the kernel soon, on the thread, that `length` bytes from
  // `offset` of descriptor `fd` will be read. Returns at once; a hint that
  // finds many others waiting, or no thread, is given here and now instead.
  void Add(int fd, std::uint64_t offset, std::uint64_t length);
  // Ends the hints given for `fd`, which is about to be closed: those
  // waiting are dropped, and one being given is done before this returns,
  // so that no hint reaches another file given the same number.
  void Forget(int fd);

 private:
  // What the thread shares; made at the first hint and never freed, since
  // the thread may outlive this object.
  struct Shared;
  Shared* shared_ = nullptr;
  bool noThread_ = false;  // one could not be started: hints are given in place
};

}  // namespace zolt
