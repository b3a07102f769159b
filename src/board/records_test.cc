#include "board/records.h"

#include <gtest/gtest.h>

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

std::span<const std::uint8_t> Bytes(const std::string& record) {
  return {reinterpret_cast<const std::uint8_t*>(record.data()), record.size()};
}

TEST(HostRecords, TextFieldsAreCutToTheirCapacityAndToTheRecord) {
  // Length bytes that claim more than a field may hold.
  std::string base = testing::FileBaseRecordBytes({});
  testing::PutText(base, 0, std::string(45, 'B'), 45);
  testing::PutText(base, 41, "ABCDEFGHIJKLMNO", 15);
  testing::PutText(base, 54, "LISTS\\", 255);  // listDir runs to the record's end
  base[163] = 0x04;
  const FileBaseRecord decoded = DecodeFileBaseRecord(Bytes(base));
  EXPECT_EQ(decoded.baseName.view(), std::string(40, 'B'));
  EXPECT_EQ(decoded.listName.view(), "ABCDEFGHIJKL");
  std::string listDir = "LISTS\\" + std::string(176, '\0');  // 237 - 55 bytes
  listDir[163 - 55] = '\x04';
  EXPECT_EQ(decoded.listDir.view(), listDir);
  EXPECT_EQ(decoded.baseFlags, 0x04);

  std::string file = testing::FileRecordBytes({"FILE.ZIP", "", 0x1234});
  testing::PutText(file, 13, std::string(62, 'x'), 62);
  const FileRecord decodedFile = DecodeFileRecord(Bytes(file));
  EXPECT_EQ(decodedFile.fileName.view(), "FILE.ZIP");
  EXPECT_EQ(decodedFile.description.view(), std::string(60, 'x'));
  EXPECT_EQ(decodedFile.downloads, 0x1234);

  std::string system = testing::SystemRecordBytes({"", "BULL\\", "|09Board"});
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
  std::string file = testing::FileRecordBytes({});
  file[76] = '\x02';
  file[77] = '\x01';
  EXPECT_EQ(DecodeFileRecord(Bytes(file)).downloads, 258);
}

TEST(HostRecords, DownloadCountsOfEitherWidth) {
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

TEST(HostRecords, PathsAreJoinedAsTheyAre) {
  RunSettings settings;
  settings.dataDir = std::string_view("C:\\BBS\\DATA\\");
  EXPECT_EQ(BaseListPath(settings.dataDir), "C:\\BBS\\DATA\\FBASES.DAT");
  EXPECT_EQ(SystemRecordPath(), "RENEGADE.DAT");

  struct Case {
    FileBaseRecord base;
    std::string path;
  };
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

  RecordReader reader(SystemFileSystem(), (dir / "FBASES.DAT").string(), file_base_record::kSize);
  EXPECT_EQ(reader.WholeRecords(), 700u);
  int seen = 0;
  while (const auto record = reader.Next()) {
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
  testing::WriteBytes(dir / "GAMES.DIR", whole + std::string(145, '\0'));

  RecordReader reader(SystemFileSystem(), (dir / "GAMES.DIR").string(), file_record::kSize);
  EXPECT_EQ(reader.WholeRecords(), 2u);
  ASSERT_TRUE(reader.Next());
  ASSERT_TRUE(reader.Next());
  try {
    reader.Next();
    FAIL() << "the part-record was not refused";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.code, 100);
  }
}

}  // namespace
}  // namespace zolt
