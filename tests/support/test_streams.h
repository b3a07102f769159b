// Byte streams for console tests: a FILE* that collects what is written to
// it.
#pragma once

#include <cstdio>
#include <string>

#include "board_builder.h"

namespace zolt::testing {

// A stream into a file of a scratch directory of its own (memory streams
// are not on every system), read back whole by Text().
class MemoryStream {
 public:
  MemoryStream() : path_(dir_ / "stream"), file_(std::fopen(path_.string().c_str(), "wb")) {}
  ~MemoryStream() {
    if (file_ != nullptr) std::fclose(file_);
  }
  MemoryStream(const MemoryStream&) = delete;
  MemoryStream& operator=(const MemoryStream&) = delete;

  std::FILE* file() const { return file_; }
  // Everything written so far.
  std::string Text() {
    std::fflush(file_);
    return ReadBytes(path_);
  }

 private:
  ScratchDir dir_;
  std::filesystem::path path_;
  std::FILE* file_;
};

}  // namespace zolt::testing
