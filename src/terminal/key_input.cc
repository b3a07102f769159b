#include "terminal/key_input.h"

#include "console/console.h"

namespace zolt {

std::uint8_t TakeKeystroke(KeyInput& keys) {
  const std::uint8_t first = keys.Next();
  if (first == key::kExtended) keys.Next();  // its scan code: part of the same key
  return first;
}

}  // namespace zolt
