// What the scan hands the history: each base's list as it reads it. The
// scan asks first whether the history needs the list's files at all: a list
// whose file is as the history last saw it costs only the digest of its
// counts, which the reading makes as it goes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_system.h"
#include "history/types.h"

namespace zolt {

class ListSink {
 public:
  virtual ~ListSink() = default;
  // The list names of the bases the scan will read, one per base, before
  // the first: a list of several bases is recorded once all are in.
  virtual void ExpectBases(std::span<const std::string> listNames) = 0;
  // Whether the base's files must be handed over (AddBase): false when its
  // list's file, as `file` describes it, may be the one the history saw
  // last, so that the digest of its counts can tell (AddUnchanged).
  virtual bool NeedsFiles(std::string_view listName, const FileInfo& file) = 0;
  // The base's list was read whole, its counts' digest (CountsDigest) is
  // `countsDigest`: true when that makes it the list the history saw last,
  // now counted as read tonight; false when its files must be handed over.
  virtual bool AddUnchanged(std::string_view listName, const FileInfo& file, std::uint64_t countsDigest) = 0;
  // A base's files in key order with their ordinals (OrderSeenFiles; for a
  // list of several bases, counted on from the earlier bases' files), the
  // digests of its records and counts in their order, and its file (none
  // for a base whose list is missing: no files).
  virtual void AddBase(std::string_view listName, std::vector<SeenFile> files, const FileInfo* file,
                       std::uint64_t recordsDigest, std::uint64_t countsDigest) = 0;
  // Every base is in: lists still waiting for bases that did not come are
  // recorded as they are.
  virtual void Finish() = 0;
};

}  // namespace zolt
