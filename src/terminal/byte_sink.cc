#include "terminal/byte_sink.h"

namespace zolt {
namespace {

class FileSink : public ByteSink {
 public:
  explicit FileSink(std::FILE* out) : out_(out) {}

  bool Write(std::string_view bytes) override {
    return std::fwrite(bytes.data(), 1, bytes.size(), out_) == bytes.size();
  }

  bool Flush() override {
    const bool flushed = std::fflush(out_) == 0 && std::ferror(out_) == 0;
    std::clearerr(out_);
    return flushed;
  }

 private:
  std::FILE* out_;
};

}  // namespace

std::unique_ptr<ByteSink> MakeFileSink(std::FILE* out) { return std::make_unique<FileSink>(out); }

}  // namespace zolt
