// ByteSink: where a console backend's bytes go: a stdio stream, or a
// platform's own console output.
#pragma once

#include <cstdio>
#include <memory>
#include <string_view>

namespace zolt {

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Takes all of `bytes`, and may hold them until Flush. False when some of
  // them (or of earlier ones) were lost.
  virtual bool Write(std::string_view bytes) = 0;
  // Sends what is held. False when some bytes were lost since the last
  // flush; the sink is usable again afterwards.
  virtual bool Flush() = 0;
};

// A sink over `out` (not owned).
std::unique_ptr<ByteSink> MakeFileSink(std::FILE* out);

}  // namespace zolt
