// The bytes of the history's files: little-endian numbers, varints (7 bits
// a byte, low first, the top bit set on every byte but the last, at most 5
// bytes for 32 bits), the header every file of it starts with, and its
// checksum. Shared by the history's own format and the store's index.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <string>
#include <string_view>

namespace zolt::history_bytes {

inline constexpr std::string_view kMagic = "ZOLTHIST";
// magic, u32 version, u32 reserved (0), u64 body size, u64 Checksum() of the body.
inline constexpr std::size_t kHeaderSize = 32;
// The longest list or file name, and configuration name.
inline constexpr std::size_t kNameCapacity = 12;
inline constexpr std::size_t kConfigurationNameCapacity = 255;

inline void PutU32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>(value >> (8 * i));
}
inline void PutU64(std::string& out, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) out += static_cast<char>(value >> (8 * i));
}
// Writes the varint at `out` and returns the end of it.
inline char* PutVarintAt(char* out, std::uint32_t value) {
  while (value >= 0x80) {
    *out++ = static_cast<char>((value & 0x7F) | 0x80);
    value >>= 7;
  }
  *out++ = static_cast<char>(value);
  return out;
}
inline void PutVarint(std::string& out, std::uint32_t value) {
  char bytes[5];
  out.append(bytes, static_cast<std::size_t>(PutVarintAt(bytes, value) - bytes));
}
inline std::size_t VarintSize(std::uint32_t value) {
  std::size_t size = 1;
  for (; value >= 0x80; value >>= 7) ++size;
  return size;
}

inline std::uint64_t GetU64(std::span<const std::uint8_t> bytes, std::size_t at) {
  std::uint64_t value = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&value, bytes.data() + at, sizeof value);
  } else {
    for (int i = 7; i >= 0; --i) value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
  }
  return value;
}
inline std::uint32_t GetU32(std::span<const std::uint8_t> bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
  return value;
}

inline std::span<const std::uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}
inline std::string_view AsText(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Checksum() over bytes that come in pieces, of a size known at the start.
class ChecksumStream {
 public:
  explicit ChecksumStream(std::uint64_t size) : hash_(0x5A4F4C54ULL ^ (size * kPrime)) {}

  void Add(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return;
    std::size_t at = 0;
    if (filled_ > 0) {
      const std::size_t taken = std::min(bytes.size(), 8 - filled_);
      std::memcpy(tail_ + filled_, bytes.data(), taken);
      filled_ += taken;
      at = taken;
      if (filled_ < 8) return;
      Step(GetU64(std::span<const std::uint8_t>(tail_, 8), 0));
      filled_ = 0;
    }
    for (; at + 8 <= bytes.size(); at += 8) Step(GetU64(bytes, at));
    filled_ = bytes.size() - at;
    std::memcpy(tail_, bytes.data() + at, filled_);
  }
  std::uint64_t Finish() const {
    std::uint64_t tail = 0;
    for (std::size_t i = 0; i < filled_; ++i) tail |= std::uint64_t{tail_[i]} << (8 * i);
    std::uint64_t hash = (hash_ ^ tail) * kPrime;
    return hash ^ (hash >> 31);
  }

 private:
  // Eight bytes a step, each step mixed through a multiplication and a
  // rotation: fast on large histories, and any changed byte changes it.
  static constexpr std::uint64_t kPrime = 0x9E3779B97F4A7C15ULL;
  void Step(std::uint64_t word) {
    hash_ = (hash_ ^ word) * kPrime;
    hash_ ^= hash_ >> 29;
  }
  std::uint64_t hash_;
  std::uint8_t tail_[8] = {};
  std::size_t filled_ = 0;
};

// Reads bytes front to back; any read past their end, or a varint that
// runs over 32 bits, makes it bad for good.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  bool bad() const { return bad_; }
  std::size_t left() const { return bytes_.size() - at_; }
  std::size_t at() const { return at_; }

  std::uint32_t Varint() {
    // The common case, one byte, first.
    if (at_ < bytes_.size() && bytes_[at_] < 0x80) return bytes_[at_++];
    std::uint64_t value = 0;
    for (int shift = 0; shift < 35; shift += 7) {
      if (at_ == bytes_.size()) return Fail();
      const std::uint8_t byte = bytes_[at_++];
      value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
      if ((byte & 0x80) == 0) {
        if (value > std::numeric_limits<std::uint32_t>::max()) return Fail();
        return static_cast<std::uint32_t>(value);
      }
    }
    return Fail();
  }
  std::span<const std::uint8_t> Bytes(std::size_t count) {
    if (count > left()) {
      Fail();
      return {};
    }
    const auto taken = bytes_.subspan(at_, count);
    at_ += count;
    return taken;
  }

 private:
  std::uint32_t Fail() {
    bad_ = true;
    at_ = bytes_.size();
    return 0;
  }
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
  bool bad_ = false;
};

// The header of a file of `version` around a body of `size` bytes whose
// checksum is `sum`.
inline std::string Header(std::uint32_t version, std::uint64_t size, std::uint64_t sum) {
  std::string header(kMagic);
  PutU32(header, version);
  PutU32(header, 0);
  PutU64(header, size);
  PutU64(header, sum);
  return header;
}

}  // namespace zolt::history_bytes
