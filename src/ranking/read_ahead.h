// ListReadAhead: keeps the disk busy ahead of the scan. A nightly run reads
// lists that nobody has touched since the night before, and a disk that is
// asked for one list at a time idles between them; this walks the base list
// a little ahead of the scan, opens the file lists the scan will read next,
// and asks the file system (FileSystem::Prefetch) for their bytes before
// the scan reads them, so that several requests are in flight at once.
//
// Where the file system can be read from another thread, a BackgroundReader
// also reads the lists it opened, a few blocks ahead of the scan, so that
// the scan takes their bytes as they are and the system's copying happens
// beside its work.
//
// It only ever hints and reads ahead. Whatever goes wrong ahead (a base list
// cut short, a list that cannot be opened or is no file, a path the resolver
// cannot map) is dropped without a word: the scan meets it in its own turn
// and reports it as it always has. The scan still opens, reads and closes in
// base order, and takes a list's handle from here only when this opened the
// list its base names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "board/records.h"
#include "core/run_settings.h"
#include "files/background_reader.h"
#include "files/file_system.h"
#include "files/record_reader.h"
#include "history/digests.h"
#include "history/list_sink.h"
#include "history/store.h"
#include "history/types.h"

namespace zolt {

// At most this many file lists are held open ahead (the one being read
// among them)...
inline constexpr std::size_t kListsAhead = 8;
// ...and this many of their bytes asked for and not yet read, asked in
// pieces of at most kPrefetchPiece. Only the page cache holds them, never
// the program's own memory.
inline constexpr std::uint64_t kBytesAhead = 4 * 1024 * 1024;
inline constexpr std::uint64_t kPrefetchPiece = 512 * 1024;

// Appends the whole records of `records` to `seen` as a snapshot keeps
// them: the name as stored (at most 12 bytes) and the count.
void AppendSeenFiles(std::span<const std::uint8_t> records, const FileRecordLayout& layout,
                     std::vector<SeenFile>& seen);

// The descriptions of a list's files, for its hot targets: one buffer, and
// where each ends.
struct Descriptions {
  std::string bytes;
  std::vector<std::size_t> ends;

  std::string_view operator[](std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : ends[i - 1];
    return std::string_view(bytes).substr(begin, ends[i] - begin);
  }
};
// Appends the descriptions of the whole records of `records`.
void CollectDescriptions(std::span<const std::uint8_t> records, const FileRecordLayout& layout,
                         Descriptions& descriptions);

// The width in bytes of the layout's download count, as CountsDigest takes it.
std::size_t CountWidthOf(const FileRecordLayout& layout);

// What the reading gathered of a list for the history: the digest of its
// counts, and, when the history wants them, its files and their digest.
struct GatheredFiles {
  FileInfo info;       // the list's file when it was opened
  bool names = false;  // its files were wanted: by the history (ListSink::NeedsFiles), or a hot run
  std::vector<SeenFile> seen;
  Descriptions descriptions;         // for a hot run
  std::vector<std::uint32_t> order;  // with the files: their places in key order (KeyOrderOf), made at the end
  RecordsDigest records;
  CountsDigest counts;
};

class ListReadAhead {
 public:
  // Walks the base list at `baseListPath` (a second time, beside the scan)
  // in `layout`, skipping the bases that every list of `exclusions` leaves
  // out (the one of `settings` when none is given). Opens and asks for the
  // first lists at once. With `sink`, the lists read ahead have what the
  // history wants of them gathered on the reading thread too: their counts'
  // digest, and their files (AppendSeenFiles) when the sink needs them;
  // with `hot` (what each hot target ranks against), every list's files and
  // descriptions, for the gains, but for one that gained nothing since
  // (Baseline::Settled) where the sink says it is as it was.
  // REQUIRES: the lists, the sink and the baselines outlive this.
  ListReadAhead(FileSystem& files, const RunSettings& settings, const BoardLayout& layout,
                const std::string& baseListPath, std::vector<const ExclusionList*> exclusions = {},
                ListSink* sink = nullptr, std::vector<const Baseline*> hot = {});
  ListReadAhead(const ListReadAhead&) = delete;
  ListReadAhead& operator=(const ListReadAhead&) = delete;
  ~ListReadAhead();  // closes every list it holds that the scan did not take

  // A list opened for the scan: its handle, which the caller owns from now
  // on, and where its bytes are read ahead, if they are (a source that
  // lives as long as this, to be stopped before the handle is closed, as a
  // RecordReader does).
  struct Taken {
    FileHandle handle;
    BlockSource* source;
    // With a source and a sink: what was gathered, all of it once the
    // source has given the list's end (until then, the thread's).
    GatheredFiles* gathered;
  };
  // The scan has come to base number `base` (0 for the first record of the
  // base list) and reads `path`, its file list: the list this opened for
  // it, or nothing (open it yourself). Lists of earlier bases are let go.
  // REQUIRES: `base` never decreases.
  std::optional<Taken> Take(std::uint64_t base, const std::string& path);
  // The scan has read `bytes` more of the list it took: asks for more.
  // REQUIRES: the taken handle is still open.
  void Read(std::uint64_t bytes);

 private:
  // A list's files, gathered on the reading thread.
  struct Gatherer : BlockVisitor {
    Gatherer(const FileRecordLayout& layout, const FileInfo& info, bool names, bool counts, bool descriptions);
    void Visit(std::span<const std::uint8_t> records) override;
    void End() override;
    const FileRecordLayout& layout;
    bool counts;
    bool descriptions;
    GatheredFiles files;
  };
  struct List {
    std::uint64_t base;
    std::string path;
    FileHandle handle;
    std::uint64_t size;
    std::uint64_t asked = 0;                         // bytes from the start asked for
    std::uint64_t read = 0;                          // of those, bytes the scan has read
    bool taken = false;                              // the scan owns the handle now
    std::optional<BackgroundReader::Stream> stream;  // with a background reader
    std::unique_ptr<Gatherer> gatherer;              // with it and a sink
  };
  // Whether the list gained nothing since every hot target's night.
  bool Settled(std::string_view listName) const;
  // Drops the lists of bases before `base`.
  void LetGoBefore(std::uint64_t base);
  // Asks for more until kBytesAhead are asked and unread, or kListsAhead
  // lists are open and wholly asked for, or the base list is done.
  void TopUp();
  // Opens the next included base's list that opens as a regular file; false
  // once the base list is done, or when it cannot be read any further.
  bool OpenNext();

  FileSystem& files_;
  const RunSettings& settings_;
  std::vector<const ExclusionList*> exclusions_;
  const BoardLayout& layout_;
  std::optional<RecordReader> bases_;  // none once the walk is over
  std::uint64_t nextBase_ = 0;         // the number of the base the walk reads next
  std::uint64_t skipBefore_ = 0;       // bases the scan has passed: not opened any more
  std::deque<List> lists_;             // in base order
  std::size_t frontier_ = 0;           // the first list not wholly asked for
  std::uint64_t unread_ = 0;           // bytes asked for and not read, over all lists
  ListSink* sink_;
  std::vector<const Baseline*> hot_;
  std::unique_ptr<BackgroundReader> reader_;  // none where the file system is read on one thread
};

}  // namespace zolt
