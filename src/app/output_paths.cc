#include "app/output_paths.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "board/records.h"
#include "board/scheme.h"
#include "core/run_end.h"
#include "files/file_system.h"
#include "files/record_reader.h"
#include "history/store.h"
#include "text/text.h"

namespace zolt {
namespace {

// Where a path leads: the file it names, or for one not there yet its
// directory and its name there.
struct Place {
  FileIdentity file;
  FileIdentity directory;
  std::string name;
};

// The place of `path`, a path of `system` once `resolve` (board paths) or
// `system` itself followed its links.
Place PlaceOf(FileSystem& resolve, FileSystem& system, const std::string& path) {
  std::string resolved;
  if (resolve.Resolve(path, resolved) != 0) resolved = path;  // unreadable: the writing reports it
  Place place;
  if (system.Identify(resolved, place.file) != 0 || place.file.known()) return place;
  const bool dos = system.NativeDosPaths();
  const auto separator = [dos](char ch) { return ch == '/' || (dos && (ch == '\\' || ch == ':')); };
  const auto cut = std::find_if(resolved.rbegin(), resolved.rend(), separator).base();
  std::string directory(resolved.begin(), cut);
  place.name.assign(cut, resolved.end());
  if (dos) place.name = UpperAscii(place.name);  // names that differ in case only are one file there
  if (directory.empty()) directory = ".";
  if (system.Identify(directory, place.directory) != 0) place.directory = FileIdentity{};
  return place;
}

bool SamePlace(const Place& a, const Place& b) {
  if (a.file.known() || b.file.known()) return a.file.known() && a.file == b.file;
  return a.directory.known() && a.directory == b.directory && a.name == b.name;
}

struct RunFile {
  std::string path;   // as the board, the configuration or the command line names it
  const char* use;    // "reads", "writes" or "keeps"
  bool board = true;  // a path as the board stores it; else one of this machine (the history's)
};

// Every file of the run but the --ansi and --html files: the board's (its
// scheme too, there or not: the preview and those files read it), the
// configuration's, the bulletin, and the history's (unless --no-history),
// with the segment files of 2.0.1 and 2.0.2 that a run converts and
// removes.
std::vector<RunFile> FilesOfTheRun(const CommandLine& line, const RunSettings& settings, FileSystem& files) {
  std::vector<RunFile> run = {{SystemRecordPath(), "reads"},
                              {BaseListPath(settings.dataDir), "reads"},
                              {SchemePath(settings.dataDir), "reads"}};
  const FileBaseRecordLayout& layout = LayoutOf(settings.layout).fileBase;
  RecordReader bases(files, BaseListPath(settings.dataDir), layout.size);
  while (const auto record = bases.Next()) {
    run.push_back({FileListPath(settings.dataDir, DecodeFileBaseRecord(*record, layout)), "reads"});
  }
  bases.Close();
  run.push_back({settings.configFileName, "reads"});
  run.push_back({settings.exclusionFileName, "reads"});
  run.push_back({settings.leftOutFileName, "reads"});
  run.push_back({settings.bulletinDir + settings.bulletinFileName, "writes"});
  if (!line.noHistory) {
    const HistoryPaths history = HistoryPathsFor(line.historyFile.empty() ? kHistoryFileName : line.historyFile);
    for (const std::string* path : {&history.file, &history.lock, &history.kept}) {
      run.push_back({*path, "keeps", false});
    }
    for (std::string& segment : OldSegmentsBeside(history.file)) run.push_back({std::move(segment), "reads", false});
  }
  return run;
}

}  // namespace

void RequireOutputsOfTheirOwn(const CommandLine& line, const RunSettings& settings, FileSystem& files,
                              FileSystem& system) {
  struct Output {
    const char* option;
    const std::string& path;
  };
  std::vector<Output> outputs;
  if (!line.ansiFile.empty()) outputs.push_back({"--ansi", line.ansiFile});
  if (!line.htmlFile.empty()) outputs.push_back({"--html", line.htmlFile});
  if (outputs.empty()) return;

  std::vector<std::pair<RunFile, Place>> taken;
  for (RunFile& file : FilesOfTheRun(line, settings, files)) {
    Place place = PlaceOf(file.board ? files : system, system, file.path);
    taken.emplace_back(std::move(file), std::move(place));
  }
  for (const Output& output : outputs) {
    const Place place = PlaceOf(system, system, output.path);
    for (const auto& [file, other] : taken) {
      if (!SamePlace(place, other)) continue;
      throw RunEnd{kExitUsage,
                   "zolt: " + std::string(output.option) + "=" + output.path + " is " + file.path + ", which the run " +
                       file.use,
                   false};
    }
    taken.emplace_back(RunFile{std::string(output.option) + "=" + output.path, "writes"}, place);
  }
}

}  // namespace zolt
