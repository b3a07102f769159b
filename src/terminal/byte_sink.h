// ByteSink: where a console backend's bytes go: a stdio stream, or a
// platform's own console output.
#pragma once

#include <cstdio>
#include <memory>
#include <string_view>

namespace zolt {

// How a write or a flush went; a worse outcome compares greater.
enum class SinkResult {
  kWritten,      // every byte went out, or is held for the next flush
  kInterrupted,  // some bytes may be lost (a signal broke the write off); the sink can be written again
  kGone,         // the output cannot be written any more (hung up, closed, not ours): write no more
};

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Takes all of `bytes`, and may hold them until Flush. Not kWritten when
  // some of them (or of earlier ones) were lost.
  virtual SinkResult Write(std::string_view bytes) = 0;
  // Sends what is held. Not kWritten when some bytes were lost since the
  // last flush.
  virtual SinkResult Flush() = 0;
};

// A sink over `out` (not owned).
std::unique_ptr<ByteSink> MakeFileSink(std::FILE* out);

}  // namespace zolt
