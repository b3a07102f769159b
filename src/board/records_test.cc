/*
 * Checks how the fixed-size binary records of a board are decoded: the system record, file bases
 * and files. The cases build raw record strings, with the testing builders or by hand, overwrite
 * chosen bytes and compare what the decoders return. The offsets and sizes in the layout cases are
 * written out here, so a wrong entry in the program's own table shows as a mismatch. Other cases
 * pick a layout by file size or name, join paths, and read whole files through RecordReader.
 */
#include "board/records.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "board_builder.h"
#include "core/run_end.h"
#include "core/run_settings.h"
#include "files/file_system.h"
#include "files/record_reader.h"

namespace zolt {
namespace {

using testing::BaseFields;
using testing::FileFields;

// The span only points into the string, so the string must outlive every use of the span.
std::span<const std::uint8_t> Bytes(const std::string& record) {
  return {reinterpret_cast<const std::uint8_t*>(record.data()), record.size()};
}

TEST(HostRecords, TextFieldsAreCutToTheirCapacityAndToTheRecord) {
  // Length bytes that claim more than a field may hold.
  std::string base = testing::FileBaseRecordBytes({});
  // Each text follows a length byte, so these three writes must go in ascending order of offset.
  // The 45 B's fill bytes 1 to 45 and run over listName's length byte at 41; the 15 letters fill
  // 42 to 56 and run over listDir's at 54. Each later write sets again the length byte that the
  // one before it overwrote.
  testing::PutText(base, 0, std::string(45, 'B'), 45);
  testing::PutText(base, 41, "ABCDEFGHIJKLMNO", 15);
  testing::PutText(base, 54, "LISTS\\", 255);  // listDir runs to the record's end
  // Byte 163 holds the flags but also lies inside listDir's run to the record's end, so the
  // decoded listDir has 0x04 at index 163 - 55 = 108.
  base[163] = 0x04;
  const FileBaseRecord decoded = DecodeFileBaseRecord(Bytes(base));
  EXPECT_EQ(decoded.baseName.view(), std::string(40, 'B'));
  EXPECT_EQ(decoded.listName.view(), "ABCDEFGHIJKL");
  std::string listDir = "LISTS\\" + std::string(176, '\0');  // 237 - 55 bytes
  listDir[163 - 55] = '\x04';
  EXPECT_EQ(decoded.listDir.view(), listDir);
  EXPECT_EQ(decoded.baseFlags, 0x04);

  std::string file = testing::FileRecordBytes({"FILE.ZIP", "", 0x1234});
  // 62 is the longest text that stops short of the count: it fills bytes 14 to 75, and downloads
  // starts at 76. The last two x's exceed the capacity of 60 and are dropped, while 0x1234 stays
  // intact.
  testing::PutText(file, 13, std::string(62, 'x'), 62);
  const FileRecord decodedFile = DecodeFileRecord(Bytes(file));
  EXPECT_EQ(decodedFile.fileName.view(), "FILE.ZIP");
  EXPECT_EQ(decodedFile.description.view(), std::string(60, 'x'));
  EXPECT_EQ(decodedFile.downloads, 0x1234);

  std::string system = testing::SystemRecordBytes({"", "BULL\\", "|09Board"});
  // The length byte claims 50, but only 40 characters are written; one more would land on
  // bulletinPath's length byte at 41.
  testing::PutText(system, 0, std::string(40, 'P'), 50);
  const SystemRecord decodedSystem = DecodeSystemRecord(Bytes(system));
  EXPECT_EQ(decodedSystem.dataPath.view(), std::string(40, 'P'));
  EXPECT_EQ(decodedSystem.bulletinPath.view(), "BULL\\");
  EXPECT_EQ(decodedSystem.boardName.view(), "|09Board");
}

TEST(HostRecords, DownloadsAreLittleEndian) {
  for (const std::uint16_t downloads : {std::uint16_t{0}, std::uint16_t{1}, std::uint16_t{258}, std::uint16_t{65535}}) {
    const std::string file = testing::FileRecordBytes({"A", "", downloads});
    EXPECT_EQ(DecodeFileRecord(Bytes(file)).downloads, downloads);
  }
  // The loop above would also pass if builder and decoder shared one wrong byte order. Bytes set
  // by hand settle it: 0x02 + 0x01 * 256 = 258.
  std::string file = testing::FileRecordBytes({});
  file[76] = '\x02';
  file[77] = '\x01';
  EXPECT_EQ(DecodeFileRecord(Bytes(file)).downloads, 258);
}

TEST(HostRecords, DownloadCountsOfEitherWidth) {
  // The same four bytes are read at both widths. The 16-bit read ignores the upper two, so 00 00
  // 01 00 gives 0 there and 65536 at 32 bits. The signed read turns negative counts into 0,
  // whereas DecodeFileRecord keeps the sign, as the -5 in the layout cases shows.
  struct Case {
    std::vector<std::uint8_t> bytes;  // the field, little-endian
    std::uint32_t unsigned16;
    std::uint32_t signed32;  // a count below 1 is never offered: 0
  };
  const std::vector<Case> cases = {
      {{0x00, 0x00, 0x00, 0x00}, 0, 0},     {{0x01, 0x00, 0x00, 0x00}, 1, 1},
      {{0x02, 0x01, 0x00, 0x00}, 258, 258}, {{0xFF, 0xFF, 0x00, 0x00}, 65535, 65535},
      {{0x00, 0x00, 0x01, 0x00}, 0, 65536}, {{0xFF, 0xFF, 0xFF, 0x7F}, 65535, 2147483647},
      {{0xFF, 0xFF, 0xFF, 0xFF}, 65535, 0},  // -1
      {{0x00, 0x00, 0x00, 0x80}, 0, 0},      // the least 32-bit count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.signed32);
    EXPECT_EQ(DownloadsAt<CountField::Width::kUnsigned16>(c.bytes.data()), c.unsigned16);
    EXPECT_EQ(DownloadsAt<CountField::Width::kSigned32>(c.bytes.data()), c.signed32);
  }
}

// The offsets of each layout as the releases write them, set down here by
// hand (not taken from the program's table), with texts that overrun their
// capacities and counts at the edges of their widths.
struct LayoutCase {
  HostLayout layout;
  std::size_t systemSize, dataPath, bulletinPath, boardName;
  std::size_t baseSize, listName, listDir, baseFlags;
  std::size_t fileSize, description, downloads;
  std::size_t pathCapacity, listNameCapacity, descriptionCapacity;  // 255: no capacity of its own
  bool wideCount;
};

TEST(HostRecords, EveryLayoutDecodesAtItsOwnOffsets) {
  const LayoutCase cases[] = {
      {HostLayout::k1990s, 9471, 0, 41, 369, 237, 41, 54, 163, 146, 13, 76, 255, 12, 60, false},
      {HostLayout::kY2k, 9473, 0, 41, 369, 237, 41, 54, 163, 148, 13, 76, 255, 12, 60, false},
      {HostLayout::k1x, 11323, 275, 316, 808, 221, 41, 50, 220, 124, 13, 66, 40, 8, 50, true},
  };
  const std::string longText(70, 'T');
  for (const LayoutCase& c : cases) {
    const BoardLayout& layout = LayoutOf(c.layout);
    SCOPED_TRACE(std::string(layout.name));
    EXPECT_EQ(layout.id, c.layout);

    std::string system(c.systemSize, '\0');
    // dataPath has to be written before bulletinPath: its 81 characters run past its 40-byte field
    // and over bulletinPath's length byte, which the next write sets again. A length of 81 is over
    // 40 but under 255, so the same text is cut under one pathCapacity and kept whole under the
    // other.
    testing::PutText(system, c.dataPath, "F:\\RG\\DATA\\" + longText);
    testing::PutText(system, c.bulletinPath, "F:\\RG\\MISC\\" + longText);
    testing::PutText(system, c.boardName, "|09Board " + longText);
    ASSERT_EQ(layout.system.size, c.systemSize);
    const SystemRecord decodedSystem = DecodeSystemRecord(Bytes(system), layout.system);
    // dataPath is cut to 40 in all three layouts; pathCapacity applies to the other two texts.
    EXPECT_EQ(decodedSystem.dataPath.view(), ("F:\\RG\\DATA\\" + longText).substr(0, 40));
    EXPECT_EQ(decodedSystem.bulletinPath.view(), ("F:\\RG\\MISC\\" + longText).substr(0, c.pathCapacity));
    EXPECT_EQ(decodedSystem.boardName.view(), ("|09Board " + longText).substr(0, c.pathCapacity));

    std::string base(c.baseSize, '\0');
    // Ascending order matters here too, since the 79 characters run over the length bytes of
    // listName and listDir. GAMESGAMESGAMES then decodes to GAMESGAMESGA at a capacity of 12 and
    // to GAMESGAM at 8.
    testing::PutText(base, 0, "|14Games " + longText);
    testing::PutText(base, c.listName, "GAMESGAMESGAMES");
    testing::PutText(base, c.listDir, "F:\\LISTS\\");
    base[c.baseFlags] = '\x04';
    ASSERT_EQ(layout.fileBase.size, c.baseSize);
    const FileBaseRecord decodedBase = DecodeFileBaseRecord(Bytes(base), layout.fileBase);
    EXPECT_EQ(decodedBase.baseName.view(), ("|14Games " + longText).substr(0, 40));
    EXPECT_EQ(decodedBase.listName.view(), std::string("GAMESGAMESGAMES").substr(0, c.listNameCapacity));
    EXPECT_TRUE(decodedBase.listDir.view().starts_with("F:\\LISTS\\"));
    EXPECT_EQ(decodedBase.baseFlags, 0x04);

    struct Count {
      std::uint8_t bytes[4];
      std::int32_t value;
    };
    // The low byte comes first: 70 11 01 00 is 0x00011170, or 70000. The least count is spelt
    // -2147483647 - 1 because 2147483648 does not fit in a 32-bit int.
    const std::vector<Count> counts =
        c.wideCount
            ? std::vector<Count>{{{0xFF, 0xFF, 0x00, 0x00}, 65535},
                                 {{0x70, 0x11, 0x01, 0x00}, 70000},
                                 {{0xFF, 0xFF, 0xFF, 0x7F}, 2147483647},
                                 {{0xFB, 0xFF, 0xFF, 0xFF}, -5},
                                 {{0x00, 0x00, 0x00, 0x80}, -2147483647 - 1}}
            : std::vector<Count>{{{0xFF, 0xFF, 0xAA, 0xAA}, 65535},  // the bytes after a 16-bit count are not its
                                 {{0x02, 0x01, 0xFF, 0xFF}, 258}};
    for (const Count& count : counts) {
      std::string file(c.fileSize, '\0');
      testing::PutText(file, 0, "FILENAME.ZIP");
      testing::PutText(file, c.description, longText);
      // The count goes in after the description, whose 70 characters fill bytes 14 to 83 and so
      // cover the count's place at 76 or 66. The second condition keeps the write inside the
      // record.
      for (std::size_t i = 0; i < 4 && c.downloads + i < c.fileSize; ++i) {
        file[c.downloads + i] = static_cast<char>(count.bytes[i]);
      }
      ASSERT_EQ(layout.file.size, c.fileSize);
      const FileRecord decodedFile = DecodeFileRecord(Bytes(file), layout.file);
      EXPECT_EQ(decodedFile.fileName.view(), "FILENAME.ZIP");
      EXPECT_EQ(decodedFile.description.view(), longText.substr(0, c.descriptionCapacity));
      EXPECT_EQ(decodedFile.downloads, count.value);
      EXPECT_EQ(DecodeDownloads(Bytes(file), layout.file), count.value);
    }
  }
}

TEST(HostRecords, TheSystemFileSizePicksTheLayout) {
  struct Case {
    std::uint64_t size;
    HostLayout layout;
  };
  // Sizes act as lower bounds, not exact matches: anything below 9473, even 0, is k1990s, 9473 to
  // 11322 is kY2k, and 11323 upwards is k1x.
  for (const Case c : {Case{0, HostLayout::k1990s}, Case{9470, HostLayout::k1990s}, Case{9471, HostLayout::k1990s},
                       Case{9472, HostLayout::k1990s}, Case{9473, HostLayout::kY2k}, Case{11322, HostLayout::kY2k},
                       Case{11323, HostLayout::k1x}, Case{11392, HostLayout::k1x}, Case{11473, HostLayout::k1x},
                       Case{1 << 20, HostLayout::k1x}}) {
    EXPECT_EQ(LayoutForSystemFile(c.size).id, c.layout) << c.size;
  }
}

TEST(HostRecords, LayoutsByName) {
  struct Case {
    std::string name;
    std::optional<HostLayout> layout;
  };
  // Letter case is ignored, but the whole name must match: "1990s" and "1.10" give no layout, and
  // neither does the empty name.
  for (const Case& c : {Case{"1990", HostLayout::k1990s}, Case{"y2k", HostLayout::kY2k}, Case{"Y2K", HostLayout::kY2k},
                        Case{"1.x", HostLayout::k1x}, Case{"1.X", HostLayout::k1x}, Case{"", std::nullopt},
                        Case{"1.10", std::nullopt}, Case{"1990s", std::nullopt}, Case{"2000", std::nullopt}}) {
    EXPECT_EQ(LayoutNamed(c.name), c.layout) << c.name;
  }
}

TEST(HostRecords, PathsAreJoinedAsTheyAre) {
  RunSettings settings;
  settings.dataDir = std::string_view("C:\\BBS\\DATA\\");
  EXPECT_EQ(BaseListPath(settings.dataDir), "C:\\BBS\\DATA\\FBASES.DAT");
  EXPECT_EQ(SystemRecordPath(), "RENEGADE.DAT");

  struct Case {
    FileBaseRecord base;
    std::string path;
  };
  // Bit 2 is 0x04 and 0xFB is its complement, so the first two cases show that no other flag
  // brings listDir into use.
  const std::vector<Case> cases = {
      {{"", "GAMES", "D:\\LISTS\\", 0x00}, "C:\\BBS\\DATA\\GAMES.DIR"},  // bit 2 clear: listDir unused
      {{"", "GAMES", "D:\\LISTS\\", 0xFB}, "C:\\BBS\\DATA\\GAMES.DIR"},  // every other bit set
      {{"", "GAMES", "D:\\LISTS\\", 0x04}, "D:\\LISTS\\GAMES.DIR"},
      {{"", "GAMES", "D:\\LISTS", 0x04}, "D:\\LISTSGAMES.DIR"},  // no separator is added
      {{"", "GAMES", "", 0x04}, "GAMES.DIR"},                    // relative to the current directory
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(FileListPath(settings.dataDir, c.base), c.path);
  }
}

TEST(HostRecords, FileBaseListIsReadRecordByRecordAcrossBlocks) {
  testing::ScratchDir dir;
  // Enough records to need several block reads.
  std::vector<BaseFields> bases;
  for (int i = 0; i < 700; ++i) bases.push_back({"Base " + std::to_string(i), "L" + std::to_string(i), "", 0});
  testing::WriteBytes(dir / "FBASES.DAT", testing::FileBaseListBytes(bases));

  RecordReader reader(SystemFileSystem(), (dir / "FBASES.DAT").string(), LayoutOf(HostLayout::k1990s).fileBase.size);
  EXPECT_EQ(reader.WholeRecords(), 700u);
  int seen = 0;
  while (const auto record = reader.Next()) {
    // Stops before bases is indexed past its end if the reader yields too many records; the check
    // after the loop catches too few.
    ASSERT_LT(seen, 700);
    EXPECT_EQ(DecodeFileBaseRecord(*record).listName.view(), bases[static_cast<std::size_t>(seen)].listName);
    ++seen;
  }
  EXPECT_EQ(seen, 700);
  reader.Close();
}

TEST(HostRecords, TrailingPartRecordIsAShortRead) {
  testing::ScratchDir dir;
  const std::string whole = testing::FileListBytes({{"ONE.ZIP", "", 3}, {"TWO.ZIP", "", 4}});
  // 145 bytes are one short of a 146-byte record. The file is 2 * 146 + 145 = 437 bytes long, and
  // WholeRecords rounds that down to 2.
  testing::WriteBytes(dir / "GAMES.DIR", whole + std::string(145, '\0'));

  RecordReader reader(SystemFileSystem(), (dir / "GAMES.DIR").string(), LayoutOf(HostLayout::k1990s).file.size);
  EXPECT_EQ(reader.WholeRecords(), 2u);
  ASSERT_TRUE(reader.Next());
  ASSERT_TRUE(reader.Next());
  // The third call must throw: an empty result, which ends the loop in the case above, would pass
  // the part-record off as a normal end of file.
  try {
    reader.Next();
    FAIL() << "the part-record was not refused";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.code, 100);
  }
}

}  // namespace
}  // namespace zolt
