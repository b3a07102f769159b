// The order of a list's files as the history keeps them: by the name's
// bytes, then by their place in the list, so that the n-th file of a name
// in the list comes n-th (its ordinal n).
#pragma once

#include <cstdint>
#include <vector>

#include "history/types.h"

namespace zolt {

// The places of `seen` (a list's files in the order of its records) in key
// order. A list already in that order costs one pass; any other a radix
// sort, a byte at a time, over the bytes in which its names differ.
std::vector<std::uint32_t> KeyOrderOf(const std::vector<SeenFile>& seen);

}  // namespace zolt
