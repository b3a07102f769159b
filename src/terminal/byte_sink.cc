#include "terminal/byte_sink.h"

#include <cerrno>

namespace zolt {
namespace {

class FileSink : public ByteSink {
 public:
  explicit FileSink(std::FILE* out) : out_(out) {}

  SinkResult Write(std::string_view bytes) override {
    return std::fwrite(bytes.data(), 1, bytes.size(), out_) == bytes.size() ? SinkResult::kWritten : Failed();
  }

  SinkResult Flush() override {
    return std::fflush(out_) == 0 && std::ferror(out_) == 0 ? SinkResult::kWritten : Failed();
  }

 private:
  // Only a signal or a full pipe buffer leaves the stream worth writing to.
  SinkResult Failed() {
    const int error = errno;
    std::clearerr(out_);
    return error == EINTR || error == EAGAIN ? SinkResult::kInterrupted : SinkResult::kGone;
  }

  std::FILE* out_;
};

}  // namespace

std::unique_ptr<ByteSink> MakeFileSink(std::FILE* out) { return std::make_unique<FileSink>(out); }

}  // namespace zolt
