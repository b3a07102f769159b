/*
 * Checks that the board's colours come from the first whole record of SCHEME.DAT and that an
 * unusable file gives the start-up scheme without an exception. The first test feeds file contents
 * through a memory file system and compares the resulting colours. The second puts a directory, an
 * unmapped drive and a failing read in the way, wrapping the memory file system where the fault
 * needs it.
 */
#include "board/scheme.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board_builder.h"
#include "faulty_file_system.h"
#include "files/path_resolver.h"
#include "files/resolving_file_system.h"
#include "memory_file_system.h"
#include "test_platform.h"

namespace zolt {
namespace {

using testing::SchemeRecordBytes;

// Colours no default has: yellow on blue, light green, white on red,
// blinking blue, brown for ^0, ^1, ^7, ^8, ^9; then entry 11.
const std::vector<std::uint8_t> kChosen = {0x1E, 0x0A, 7, 7, 7, 7, 7, 0x4F, 0x81, 0x06, 0x0C};

// The expected result for kChosen: its 11 entries first, then 7 in the rest, so a wrong offset or
// a short copy shows up as a difference.
render::Scheme Chosen() {
  render::Scheme scheme;
  scheme.colours.fill(7);
  std::copy(kChosen.begin(), kChosen.end(), scheme.colours.begin());
  return scheme;
}

// The first record's colours when it is there whole; the start-up scheme
// for every other SCHEME.DAT, and no stop.
TEST(BoardSchemeTest, TheFirstRecordsColoursOrTheStartUpOnes) {
  const std::string chosen = SchemeRecordBytes(kChosen, "Sysop's own");
  const std::string other = SchemeRecordBytes({0x70}, "Second");
  // The 230-byte case runs out of data one byte before the record is full. The 31-character case
  // has a good second record behind it, which shows that a bad first record leads to the start-up
  // scheme and not to the next record.
  const struct {
    const char* what;
    std::optional<std::string> file;  // none: no SCHEME.DAT
    render::Scheme expected;
  } cases[] = {
      {"a record: its colours", chosen, Chosen()},
      {"several records: the first's", chosen + other, Chosen()},
      {"a description of its full 30 characters", SchemeRecordBytes(kChosen, std::string(30, 'x')), Chosen()},
      {"bytes after the first record", chosen + "abc", Chosen()},
      {"no file", std::nullopt, render::kStartupScheme},
      {"an empty file", "", render::kStartupScheme},
      {"a record one byte short", chosen.substr(0, 230), render::kStartupScheme},
      {"a description that claims 31 characters", SchemeRecordBytes(kChosen, "x", 31) + other, render::kStartupScheme},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::MemoryFileSystem files;
    files.AddDirectory("DATA");
    if (c.file) files.AddFile("DATA/SCHEME.DAT", *c.file);
    EXPECT_EQ(ReadBoardScheme("DATA/", files).colours, c.expected.colours);
    if (c.file) {
      EXPECT_EQ(files.Bytes("DATA/SCHEME.DAT"), *c.file);  // never written
    }
  }
}

TEST(BoardSchemeTest, WhatCannotBeReadIsTheStartUpScheme) {
  {
    SCOPED_TRACE("a directory in its place");
    testing::MemoryFileSystem files;
    files.AddDirectory("DATA/SCHEME.DAT");
    EXPECT_EQ(ReadBoardScheme("DATA/", files).colours, render::kStartupScheme.colours);
  }
  {
    SCOPED_TRACE("a data directory on a drive nothing maps");
    testing::MemoryFileSystem memory;
    // With no drives given to the resolver, opening a path on Q: ends in UnmappedDrive, so this
    // case goes through the catch in ReadBoardScheme.
    PathResolver resolver(memory, {});
    ResolvingFileSystem files(memory, resolver);
    EXPECT_EQ(ReadBoardScheme("Q:\\DATA\\", files).colours, render::kStartupScheme.colours);
  }
  {
    SCOPED_TRACE("a read that fails");
    testing::MemoryFileSystem memory;
    memory.AddFile("SCHEME.DAT", SchemeRecordBytes(kChosen));
    testing::FaultyFileSystem files(memory);
    files.FailNth(testing::FaultyFileSystem::Call::kRead, 1, testing::kIoFault);
    EXPECT_EQ(ReadBoardScheme("", files).colours, render::kStartupScheme.colours);
    // The file was opened before the read failed, so the handle must have been closed on that path
    // too.
    EXPECT_EQ(files.openHandles(), 0);
  }
}

}  // namespace
}  // namespace zolt
