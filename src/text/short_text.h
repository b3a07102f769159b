// ShortText: the board's length-prefixed text, held as bytes of code page 437.
//
// Every stored text has a capacity (12, 40, 60, 79, 80, 92 or 255 bytes);
// storing a longer text keeps its first `Capacity` bytes. Texts are never
// re-encoded: a byte is a code page 437 character, whatever the host locale.
#pragma once

#include <compare>
#include <cstddef>
#include <string>
#include <string_view>

namespace zolt {

template <std::size_t Capacity>
class ShortText {
  static_assert(Capacity >= 1 && Capacity <= 255, "a length byte holds 0 to 255");

 public:
  static constexpr std::size_t kCapacity = Capacity;

  ShortText() = default;
  ShortText(std::string_view text) : text_(text.substr(0, Capacity)) {}  // NOLINT: cutting on store is the point
  ShortText(const char* text) : ShortText(std::string_view(text)) {}     // NOLINT
  template <std::size_t Other>
  ShortText(const ShortText<Other>& other) : ShortText(other.view()) {}  // NOLINT

  ShortText& operator=(std::string_view text) {
    text_.assign(text.substr(0, Capacity));
    return *this;
  }
  ShortText& operator=(const char* text) { return *this = std::string_view(text); }
  template <std::size_t Other>
  ShortText& operator=(const ShortText<Other>& other) {
    return *this = other.view();
  }

  std::string_view view() const { return text_; }
  const std::string& str() const { return text_; }
  operator std::string_view() const { return text_; }  // NOLINT

  std::size_t size() const { return text_.size(); }
  bool empty() const { return text_.empty(); }

  friend bool operator==(const ShortText& a, const ShortText& b) = default;
  friend bool operator==(const ShortText& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const ShortText& a, const char* b) { return a.view() == std::string_view(b); }

 private:
  std::string text_;
};

}  // namespace zolt
