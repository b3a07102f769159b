// A list's states: its files and their counts at one night, and the bytes
// that hold them, whole or as the changes from the state before.
//
// A state is a list's keys in key order (SeenFile's operator<), each with
// its count; a count may be 0 (a file that was counted once and is gone, or
// was reset), so that a key keeps its place from one state to the next and
// the changes can name it by its place. Keys that count 0 in every state a
// list's history keeps are dropped when that history is written whole. A
// file is in a state only when it counts above 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "history/bytes.h"
#include "history/types.h"

namespace zolt::history {

using State = std::vector<SeenFile>;

// The digest of a state's files (its keys that count above 0, with their
// counts): the same for two states that hold the same files, whatever
// zero-count keys they keep.
std::uint64_t StateDigest(std::span<const SeenFile> state);

// A whole state: its number of keys, then each key against the one before.
void PutState(std::string& out, std::span<const SeenFile> state);
// False when the bytes do not hold together (keys out of order, a name too
// long, a count past 32 bits).
bool GetState(Reader& in, State& state);

// The payload of a list history record of one state, `files`' keys that
// count above 0 as of `day`: what ListHistoryBuilder makes of them, without
// a copy of them.
std::string WholeHistoryPayload(std::uint32_t id, std::string_view name, Day day, std::span<const SeenFile> files);

// The changes that make `before` into `after` (whose keys that count 0 are
// not files): a key of `before` that `after` does not count goes to 0, a file
// of `after` that `before` lacks is added. `decoded`, when given, receives
// the state as ApplyChanges makes it from `before` (keys that went to 0
// kept), against which the next changes are written.
void PutChanges(std::string& out, std::span<const SeenFile> before, std::span<const SeenFile> after,
                State* decoded = nullptr);
// `before` changed by the changes in `in`, into `after`; false when they do
// not fit it.
bool ApplyChanges(Reader& in, std::span<const SeenFile> before, State& after);

// Writes changes against a state by the places of its keys, for a reader
// that knows the places (an older history's): calls in increasing order of
// place.
class ChangeWriter {
 public:
  explicit ChangeWriter(std::string& out) : out_(out) {}
  // The key at `place` of the state before counts `count`.
  void Set(std::size_t place, std::uint32_t count);
  // `key` (its count above 0) is added before the key at `place`.
  void Insert(std::size_t place, const SeenFile& key);
  void Finish();

 private:
  void Skip(std::size_t place, unsigned op);
  std::string& out_;
  std::size_t next_ = 0;  // the place after the last one named
};

// The body of a list history record (`in` just past its head, whose first
// day is `firstDay` and which holds `states` states): calls `visit` with each
// state, oldest first, and leaves the last in `state`. False when the body
// does not hold together or its digest is not the last state's.
bool DecodeListHistory(Reader& in, std::uint32_t states, Day firstDay, State& state,
                       const std::function<void(Day, const State&)>& visit);
// The body of one night's changes: `state` the one they change, then the one
// they make. False as above.
bool DecodeListChanges(Reader& in, State& state);

// A list's history written whole, a state at a time, days increasing: the
// payload of a list history record (doc/history-format.md).
class ListHistoryBuilder {
 public:
  ListHistoryBuilder(std::uint32_t id, std::string_view name);
  // The list's state as of `day` (its keys that count 0 need not be there).
  // REQUIRES: not after AddChanges.
  void Add(Day day, std::span<const SeenFile> state);
  // The state as of `day` is the last one's changed by `changes` (the bytes
  // of a ChangeWriter). Only the newest state's digest is kept: `digest` is
  // its StateDigest when this is the last state added, and is not looked at
  // otherwise.
  void AddChanges(Day day, std::string_view changes, std::uint64_t digest);
  std::size_t states() const { return states_; }
  // The payload; the builder is spent. REQUIRES: at least one state added.
  std::string Finish();

 private:
  std::string head_;
  std::string body_;
  std::size_t states_ = 0;
  Day last_ = 0;
  State previous_;
  std::uint64_t digest_ = 0;
};

}  // namespace zolt::history
