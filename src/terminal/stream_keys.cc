/*
 * Walks through one read's bytes; HasKey must run before each Take, as it alone skips the LF of a
 * CR LF.
 */
#include "terminal/stream_keys.h"

#include "console/console.h"

namespace zolt {

void StreamKeys::Add(std::string_view bytes) {
  bytes_.assign(bytes);
  next_ = 0;
}

bool StreamKeys::HasKey() {
  if (skipLineFeed_ && next_ < bytes_.size() && bytes_[next_] == '\n') {
    ++next_;
    skipLineFeed_ = false;
  }
  return next_ < bytes_.size();
}

std::uint8_t StreamKeys::Take() {
  const char ch = bytes_[next_++];
  // Add leaves this flag alone, so it still holds when the next read begins.
  skipLineFeed_ = ch == '\r';
  if (ch == '\r' || ch == '\n') return key::kEnter;
  return static_cast<std::uint8_t>(ch);
}

}  // namespace zolt
