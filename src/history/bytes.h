// The bytes of the history's file: little-endian numbers whatever the
// machine, varints, and the checksum every record carries. The layout they
// make is doc/history-format.md.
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

namespace zolt::history {

inline void PutU32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>(value >> (8 * i));
}
inline void PutU64(std::string& out, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) out += static_cast<char>(value >> (8 * i));
}
// Seven bits a byte, low first, the top bit set on every byte but the last:
// at most 5 bytes for 32 bits, 10 for 64.
inline char* PutVarintAt(char* out, std::uint64_t value) {
  while (value >= 0x80) {
    *out++ = static_cast<char>((value & 0x7F) | 0x80);
    value >>= 7;
  }
  *out++ = static_cast<char>(value);
  return out;
}
// Stores `value` at `out`, little-endian: one store, where a loop by bytes
// is left a loop.
inline void StoreU64(char* out, std::uint64_t value) {
  if constexpr (std::endian::native == std::endian::big) value = __builtin_bswap64(value);
  std::memcpy(out, &value, sizeof value);
}
// The same for 32 bits without a branch on the value (counts of every size
// lie side by side in a state, so a loop's branch is mispredicted at each
// change of size). Stores 8 bytes at `out`, of which the varint's first.
// REQUIRES: 8 bytes of room at `out`.
inline char* PutVarint32At(char* out, std::uint32_t value) {
  const auto bytes = static_cast<unsigned>(std::bit_width(value | 1) + 6) / 7;  // 1 to 5
  std::uint64_t spread = 0;
  for (int i = 0; i < 5; ++i) spread |= std::uint64_t{(value >> (7 * i)) & 0x7F} << (8 * i);
  spread |= 0x0000008080808080ULL & ((std::uint64_t{1} << (8 * (bytes - 1))) - 1);
  StoreU64(out, spread);
  return out + bytes;
}
inline void PutVarint(std::string& out, std::uint64_t value) {
  char bytes[10];
  out.append(bytes, static_cast<std::size_t>(PutVarintAt(bytes, value) - bytes));
}

inline std::uint32_t GetU32(const std::uint8_t* at) {
  std::uint32_t value = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&value, at, sizeof value);
  } else {
    for (int i = 3; i >= 0; --i) value = value << 8 | at[i];
  }
  return value;
}
inline std::uint64_t GetU64(const std::uint8_t* at) {
  std::uint64_t value = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&value, at, sizeof value);
  } else {
    for (int i = 7; i >= 0; --i) value = value << 8 | at[i];
  }
  return value;
}

inline std::span<const std::uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}
inline std::string_view AsText(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The 64-bit checksum of the history's records: eight bytes a step, each
// mixed through a multiplication by an odd constant and a shift (both
// one-to-one), so a change confined to one eight-byte word always changes
// it; the length goes in first. Fed in pieces of any size.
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
      Step(GetU64(tail_));
      filled_ = 0;
    }
    for (; at + 8 <= bytes.size(); at += 8) Step(GetU64(bytes.data() + at));
    filled_ = bytes.size() - at;
    std::memcpy(tail_, bytes.data() + at, filled_);
  }
  std::uint64_t Finish() const {
    std::uint64_t tail = 0;
    for (std::size_t i = 0; i < filled_; ++i) tail |= std::uint64_t{tail_[i]} << (8 * i);
    const std::uint64_t hash = (hash_ ^ tail) * kPrime;
    return hash ^ (hash >> 31);
  }

 private:
  static constexpr std::uint64_t kPrime = 0x9E3779B97F4A7C15ULL;
  void Step(std::uint64_t word) {
    hash_ = (hash_ ^ word) * kPrime;
    hash_ ^= hash_ >> 29;
  }
  std::uint64_t hash_;
  std::uint8_t tail_[8] = {};
  std::size_t filled_ = 0;
};

inline std::uint64_t Checksum(std::span<const std::uint8_t> bytes) {
  ChecksumStream sum(bytes.size());
  sum.Add(bytes);
  return sum.Finish();
}

// Reads bytes front to back; any read past their end, or a varint that runs
// over its width, makes it bad for good (every later read gives 0).
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  bool bad() const { return bad_; }
  std::size_t left() const { return bytes_.size() - at_; }
  std::size_t at() const { return at_; }
  // The bytes not read yet, for a decoder of its own; Advance moves past
  // those it took. REQUIRES: `count` <= left().
  std::span<const std::uint8_t> rest() const { return bytes_.subspan(at_); }
  void Advance(std::size_t count) { at_ += count; }

  std::uint64_t Varint64() {
    if (at_ < bytes_.size() && bytes_[at_] < 0x80) return bytes_[at_++];  // the common case
    std::uint64_t value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      if (at_ == bytes_.size()) return Fail();
      const std::uint8_t byte = bytes_[at_++];
      if (shift == 63 && byte > 1) return Fail();
      value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
      if ((byte & 0x80) == 0) return value;
    }
    return Fail();
  }
  std::uint32_t Varint() {
    const std::uint64_t value = Varint64();
    if (value > std::numeric_limits<std::uint32_t>::max()) return static_cast<std::uint32_t>(Fail());
    return static_cast<std::uint32_t>(value);
  }
  // A varint that must be at most `limit`.
  std::uint32_t VarintUpTo(std::uint64_t limit) {
    const std::uint64_t value = Varint64();
    if (value > limit) return static_cast<std::uint32_t>(Fail());
    return static_cast<std::uint32_t>(value);
  }
  std::uint8_t Byte() {
    if (at_ == bytes_.size()) return static_cast<std::uint8_t>(Fail());
    return bytes_[at_++];
  }
  std::uint64_t U64() {
    const auto bytes = Bytes(8);
    return bad_ ? 0 : GetU64(bytes.data());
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
  // Makes it bad: what was read does not hold together.
  std::uint64_t Fail() {
    bad_ = true;
    at_ = bytes_.size();
    return 0;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
  bool bad_ = false;
};

}  // namespace zolt::history
