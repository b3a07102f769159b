#include "history/states.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <limits>

#include "history/digests.h"

namespace zolt::history {
namespace {

constexpr std::size_t kNameCapacity = 12;
// A key's first byte: shared * 13 + suffix for a key whose ordinal follows
// from the one before; kExplicit for one whose ordinal is written out.
constexpr unsigned kNameSizes = kNameCapacity + 1;
constexpr std::uint8_t kExplicit = kNameSizes * kNameSizes;

enum Op : unsigned { kEnd = 0, kSet = 1, kInsert = 2 };

// The bytes two names share at their start. Names are zero-filled after
// their length, so their first 8 bytes and their last 4 compare as words.
std::size_t SharedPrefix(const SeenFile& a, const SeenFile& b) {
  const std::size_t most = std::min(a.length, b.length);
  const std::uint64_t head =
      GetU64(reinterpret_cast<const std::uint8_t*>(a.name)) ^ GetU64(reinterpret_cast<const std::uint8_t*>(b.name));
  std::size_t shared = 0;
  if (head != 0) {
    shared = static_cast<std::size_t>(std::countr_zero(head)) / 8;
  } else {
    const std::uint32_t tail = GetU32(reinterpret_cast<const std::uint8_t*>(a.name) + 8) ^
                               GetU32(reinterpret_cast<const std::uint8_t*>(b.name) + 8);
    shared = tail != 0 ? 8 + static_cast<std::size_t>(std::countr_zero(tail)) / 8 : kNameCapacity;
  }
  return std::min(shared, most);
}

// The ordinal a key has when it is not written out: one more than the key
// before's for the same name, else 0.
std::uint32_t ImpliedOrdinal(const SeenFile* previous, std::size_t shared, std::size_t suffix) {
  const bool sameName = previous != nullptr && shared == previous->length && suffix == 0;
  return sameName ? previous->ordinal + 1 : 0;
}

// A varint at `at`, before `end`; false when it does not end there or runs
// over 32 bits.
bool GetVarintAt(const std::uint8_t*& at, const std::uint8_t* end, std::uint32_t& value) {
  if (at < end && *at < 0x80) {
    value = *at++;  // the common case
    return true;
  }
  std::uint64_t wide = 0;
  for (int shift = 0; shift < 35; shift += 7) {
    if (at == end) return false;
    const std::uint8_t byte = *at++;
    wide |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) {
      value = static_cast<std::uint32_t>(wide);
      return wide <= std::numeric_limits<std::uint32_t>::max();
    }
  }
  return false;
}

// A key written against the one before (none for the first), and its count,
// from `at`; false when it does not hold together or is not after the one
// before. A hot run reads a board's millions of keys: by pointers, and the
// order told at the first byte where the two keys differ.
bool GetKeyAt(const std::uint8_t*& at, const std::uint8_t* end, const SeenFile* previous, SeenFile& key) {
  if (at == end) return false;
  const std::uint8_t first = *at++;
  std::size_t shared = 0;
  std::size_t suffix = 0;
  const bool explicitOrdinal = first == kExplicit;
  if (explicitOrdinal) {
    if (end - at < 2) return false;
    shared = at[0];
    suffix = at[1];
    at += 2;
  } else if (first < kExplicit) {
    shared = first / kNameSizes;
    suffix = first % kNameSizes;
  } else {
    return false;
  }
  const std::size_t before = previous == nullptr ? 0 : previous->length;
  if (shared > before || shared + suffix > kNameCapacity || static_cast<std::size_t>(end - at) < suffix) return false;
  char name[kNameCapacity + 4] = {};
  if (previous != nullptr) std::memcpy(name, previous->name, shared);
  std::memcpy(name + shared, at, suffix);
  at += suffix;
  std::memcpy(key.name, name, sizeof key.name);
  key.length = static_cast<std::uint8_t>(shared + suffix);
  key.ordinal = ImpliedOrdinal(previous, shared, suffix);
  if (explicitOrdinal && !GetVarintAt(at, end, key.ordinal)) return false;
  if (!GetVarintAt(at, end, key.downloads)) return false;
  // After the key before, told at the first byte where the two differ (the
  // writer shares all the bytes it can): a longer name it begins, the same
  // name of a greater ordinal, or a greater byte there.
  if (previous == nullptr) return true;
  if (shared == before) return suffix > 0 || key.ordinal > previous->ordinal;
  return suffix > 0 && static_cast<std::uint8_t>(key.name[shared]) > static_cast<std::uint8_t>(previous->name[shared]);
}

void PutPlainKey(std::string& out, const SeenFile& key) {
  out += static_cast<char>(key.length);
  out.append(key.name, key.length);
  PutVarint(out, key.ordinal);
}

bool GetPlainKey(Reader& in, SeenFile& key) {
  key = SeenFile{};
  const std::size_t length = in.Byte();
  if (in.bad() || length > kNameCapacity) return false;
  const auto bytes = in.Bytes(length);
  if (in.bad()) return false;
  if (length > 0) std::memcpy(key.name, bytes.data(), length);
  key.length = static_cast<std::uint8_t>(length);
  key.ordinal = in.Varint();
  return !in.bad();
}

}  // namespace

std::uint64_t StateDigest(std::span<const SeenFile> state) {
  // Two chains, the names' first words in one and the rest in the other, so
  // that neither waits on the other's multiplications.
  std::uint64_t names = 0x5354415445444947ULL;
  std::uint64_t rest = 0x4449474553545354ULL;
  std::uint64_t files = 0;
  for (const SeenFile& file : state) {
    if (file.downloads == 0) continue;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.name);  // zero-filled after its length
    names = Mix(names, GetU64(bytes));
    rest = Mix(rest, (std::uint64_t{GetU32(bytes + 8)} << 32 | std::uint64_t{file.length} << 24 | file.ordinal) ^
                         (std::uint64_t{file.downloads} * 0xC2B2AE3D27D4EB4FULL));
    ++files;
  }
  return Mix(Mix(names, rest), files);
}

namespace {

// Writes a whole state's keys at `out`, which has room for them (kMostKeyBytes
// each, and kKeySlack after), and returns the end; with `filesOnly`, the keys that count 0 are
// left out. `count` receives how many were written.
constexpr std::size_t kMostKeyBytes = 1 + 2 + kNameCapacity + 5 + 5;
constexpr std::size_t kKeySlack = 16;  // PutNameFrom stores 16 bytes, PutVarint32At 8

// The key's name from byte `shared` on, stored at `out` as 16 bytes, of
// which the name's the first: shifted in two words, not copied by bytes
// (a copy of a length known only here is a call, and one through a
// buffer waits on the stores it reads).
void PutNameFrom(char* out, const SeenFile& key, std::size_t shared) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(key.name);
  std::uint64_t first = GetU64(bytes);
  std::uint64_t last = GetU32(bytes + 8);
  if (shared >= 8) {
    first = last >> (8 * (shared - 8));
    last = 0;
  } else if (shared > 0) {
    first = first >> (8 * shared) | last << (64 - 8 * shared);
    last >>= 8 * shared;
  }
  StoreU64(out, first);
  StoreU64(out + 8, last);
}
char* PutKeys(char* out, std::span<const SeenFile> state, bool filesOnly, std::size_t& count) {
  const SeenFile* previous = nullptr;
  count = 0;
  for (const SeenFile& key : state) {
    if (filesOnly && key.downloads == 0) continue;
    const std::size_t shared = previous == nullptr ? 0 : SharedPrefix(*previous, key);
    const std::size_t suffix = key.length - shared;
    const bool implied = ImpliedOrdinal(previous, shared, suffix) == key.ordinal;
    if (implied) {
      *out++ = static_cast<char>(shared * kNameSizes + suffix);
    } else {
      *out++ = static_cast<char>(kExplicit);
      *out++ = static_cast<char>(shared);
      *out++ = static_cast<char>(suffix);
    }
    PutNameFrom(out, key, shared);
    out += suffix;
    if (!implied) out = PutVarint32At(out, key.ordinal);
    out = PutVarint32At(out, key.downloads);
    previous = &key;
    ++count;
  }
  return out;
}

void PutStateOf(std::string& out, std::span<const SeenFile> state, bool filesOnly) {
  std::size_t count = state.size();
  if (filesOnly)
    count = static_cast<std::size_t>(
        std::count_if(state.begin(), state.end(), [](const SeenFile& f) { return f.downloads != 0; }));
  PutVarint(out, count);
  const std::size_t at = out.size();
  out.resize(at + count * kMostKeyBytes + kKeySlack);
  std::size_t written = 0;
  char* const end = PutKeys(out.data() + at, state, filesOnly, written);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

}  // namespace

void PutState(std::string& out, std::span<const SeenFile> state) { PutStateOf(out, state, false); }

std::string WholeHistoryPayload(std::uint32_t id, std::string_view name, Day day, std::span<const SeenFile> files) {
  std::string payload;
  PutVarint(payload, id);
  payload += static_cast<char>(name.size());
  payload += name;
  PutVarint(payload, 1);
  PutVarint(payload, static_cast<std::uint32_t>(day));
  PutStateOf(payload, files, true);
  PutU64(payload, StateDigest(files));
  return payload;
}

bool GetState(Reader& in, State& state) {
  state.clear();
  const std::uint32_t count = in.Varint();
  if (in.bad() || count > in.left() / 2) return false;  // a key and its count take two bytes at least
  state.resize(count);
  const std::span<const std::uint8_t> rest = in.rest();
  const std::uint8_t* at = rest.data();
  const std::uint8_t* const end = at + rest.size();
  for (std::uint32_t i = 0; i < count; ++i) {
    if (!GetKeyAt(at, end, i == 0 ? nullptr : &state[i - 1], state[i])) {
      in.Fail();
      return false;
    }
  }
  in.Advance(static_cast<std::size_t>(at - rest.data()));
  return true;
}

void ChangeWriter::Skip(std::size_t place, unsigned op) {
  PutVarint(out_, static_cast<std::uint64_t>(place - next_) << 2 | op);
}

void ChangeWriter::Set(std::size_t place, std::uint32_t count) {
  Skip(place, kSet);
  PutVarint(out_, count);
  next_ = place + 1;
}

void ChangeWriter::Insert(std::size_t place, const SeenFile& key) {
  Skip(place, kInsert);
  PutPlainKey(out_, key);
  PutVarint(out_, key.downloads);
  next_ = place;
}

void ChangeWriter::Finish() { PutVarint(out_, kEnd); }

void PutChanges(std::string& out, std::span<const SeenFile> before, std::span<const SeenFile> after, State* decoded) {
  ChangeWriter changes(out);
  if (decoded != nullptr) {
    decoded->clear();
    decoded->reserve(before.size());
  }
  auto keep = [&](const SeenFile& key, std::uint32_t count) {
    if (decoded == nullptr) return;
    decoded->push_back(key);
    decoded->back().downloads = count;
  };
  std::size_t b = 0;
  auto passBefore = [&](const SeenFile* upTo) {
    for (; b < before.size() && (upTo == nullptr || before[b] < *upTo); ++b) {
      if (before[b].downloads != 0) changes.Set(b, 0);
      keep(before[b], 0);
    }
  };
  for (const SeenFile& file : after) {
    if (file.downloads == 0) continue;
    passBefore(&file);
    if (b < before.size() && SameKey(before[b], file)) {
      if (before[b].downloads != file.downloads) changes.Set(b, file.downloads);
      keep(before[b], file.downloads);
      ++b;
    } else {
      changes.Insert(b, file);
      keep(file, file.downloads);
    }
  }
  passBefore(nullptr);
  changes.Finish();
}

bool ApplyChanges(Reader& in, std::span<const SeenFile> before, State& after) {
  after.clear();
  after.reserve(before.size());
  std::size_t b = 0;
  for (;;) {
    const std::uint64_t head = in.Varint64();
    if (in.bad()) return false;
    const unsigned op = static_cast<unsigned>(head & 3);
    const std::uint64_t skip = head >> 2;
    if (op == kEnd) {
      if (skip != 0) return false;
      after.insert(after.end(), before.begin() + static_cast<std::ptrdiff_t>(b), before.end());
      return true;
    }
    if (skip > before.size() - b) return false;
    after.insert(after.end(), before.begin() + static_cast<std::ptrdiff_t>(b),
                 before.begin() + static_cast<std::ptrdiff_t>(b + skip));
    b += static_cast<std::size_t>(skip);
    if (op == kSet) {
      if (b == before.size()) return false;
      after.push_back(before[b++]);
      after.back().downloads = in.Varint();
    } else if (op == kInsert) {
      SeenFile key;
      if (!GetPlainKey(in, key)) return false;
      key.downloads = in.Varint();
      // Between the key before it and the one it goes before, and counted.
      if (key.downloads == 0 || (!after.empty() && !(after.back() < key)) ||
          (b < before.size() && !(key < before[b]))) {
        return false;
      }
      after.push_back(key);
    } else {
      return false;
    }
    if (in.bad()) return false;
  }
}

bool DecodeListHistory(Reader& in, std::uint32_t states, Day firstDay, State& state,
                       const std::function<void(Day, const State&)>& visit) {
  if (!GetState(in, state)) return false;
  Day day = firstDay;
  visit(day, state);
  State next;
  for (std::uint32_t s = 1; s < states; ++s) {
    const std::uint32_t gap = in.Varint();
    if (in.bad() || gap > static_cast<std::uint32_t>(std::numeric_limits<Day>::max() - day)) return false;
    day += static_cast<Day>(gap);
    if (!ApplyChanges(in, state, next)) return false;
    state.swap(next);
    visit(day, state);
  }
  // A state written whole is checked by its record's checksum alone; one
  // made by changes, by its digest too.
  const std::uint64_t digest = in.U64();
  return !in.bad() && in.left() == 0 && (states == 1 || digest == StateDigest(state));
}

bool DecodeListChanges(Reader& in, State& state) {
  State next;
  if (!ApplyChanges(in, state, next)) return false;
  state.swap(next);
  const std::uint64_t digest = in.U64();
  return !in.bad() && in.left() == 0 && digest == StateDigest(state);
}

ListHistoryBuilder::ListHistoryBuilder(std::uint32_t id, std::string_view name) {
  PutVarint(head_, id);
  head_ += static_cast<char>(name.size());
  head_ += name;
}

void ListHistoryBuilder::Add(Day day, std::span<const SeenFile> state) {
  if (states_ == 0) {
    PutVarint(body_, static_cast<std::uint32_t>(day));
    PutState(body_, state);
  } else {
    PutVarint(body_, static_cast<std::uint32_t>(day - last_));
    State decoded;
    PutChanges(body_, previous_, state, &decoded);
    previous_ = std::move(decoded);
    digest_ = StateDigest(previous_);
    last_ = day;
    ++states_;
    return;
  }
  previous_.assign(state.begin(), state.end());
  digest_ = StateDigest(state);
  last_ = day;
  ++states_;
}

void ListHistoryBuilder::AddChanges(Day day, std::string_view changes, std::uint64_t digest) {
  PutVarint(body_, static_cast<std::uint32_t>(day - last_));
  body_ += changes;
  State().swap(previous_);
  digest_ = digest;
  last_ = day;
  ++states_;
}

std::string ListHistoryBuilder::Finish() {
  std::string payload = std::move(head_);
  payload.reserve(payload.size() + 10 + body_.size() + 8);
  PutVarint(payload, states_);
  payload += body_;
  std::string().swap(body_);
  State().swap(previous_);
  PutU64(payload, digest_);
  return payload;
}

}  // namespace zolt::history
