// StreamKeys: the keys in the bytes read from a stream that is not a
// terminal (a pipe or a file on standard input), for the platform layers'
// readers of such streams.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zolt {

// Every byte is a key, except that a line end (LF, CR or CR LF, even split
// across reads) is one Enter key.
class StreamKeys {
 public:
  // Hands over the bytes of the next read. REQUIRES: !HasKey().
  void Add(std::string_view bytes);
  // True when a key waits in what was handed over.
  bool HasKey();
  // Takes the next key. REQUIRES: HasKey().
  std::uint8_t Take();

 private:
  std::string bytes_;
  std::size_t next_ = 0;
  bool skipLineFeed_ = false;  // the last key was a CR: an LF right after it is part of it
};

}  // namespace zolt
