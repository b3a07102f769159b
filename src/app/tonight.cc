#include "app/tonight.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <new>
#include <span>

#include "bulletin/bulletin.h"
#include "console/coloured_text.h"
#include "console/console.h"
#include "core/dos_errors.h"
#include "files/replacement_file.h"
#include "text/text.h"

namespace zolt {
namespace {

// How many new bulletins --all has open at once. Each holds two descriptors
// until it is in place (its file, and the lock that keeps other runs'
// clean-up off it), so a run of any number of configurations needs a few
// dozen, well within the usual limits of open files. An ending signal
// removes the temporary files of a whole batch (kMaxRemovedOnEnd).
constexpr std::size_t kBulletinsAtOnce = 16;

// Writes bulletins[i] for each i of `batch`, each step for all of them before
// the next, so that the disk takes them together; one that fails drops out
// with its failure. The first batch's go in place only once breaks are shut
// out, so that a break up to then leaves every old bulletin; from then on the
// run ends as a complete one, and a failure of any kind, even of memory, is
// the bulletin's own.
void WriteBatch(std::vector<Tonight>& bulletins, std::span<const std::size_t> batch, bool first, Console& console,
                FileSystem& files) {
  std::vector<std::unique_ptr<ReplacementFile>> written(batch.size());
  bool placing = !first;
  const auto drop = [&](std::size_t k, const FatalError& failure) {
    written[k].reset();
    bulletins[batch[k]].failure = failure.message;
    bulletins[batch[k]].status = failure.status;
  };
  const auto each = [&](const std::function<void(std::size_t)>& step) {
    for (std::size_t k = 0; k < batch.size(); ++k) {
      if (!bulletins[batch[k]].Written()) continue;
      try {
        step(k);
      } catch (const FatalError& failure) {
        drop(k, failure);
      } catch (const std::bad_alloc&) {
        if (!placing) throw;
        drop(k, FatalError{dos::kOutOfMemory, {}});
      }
    }
  };
  each([&](std::size_t k) {
    const Tonight& bulletin = bulletins[batch[k]];
    written[k] = ComposeBulletin(bulletin.settings, *bulletin.table, files);
  });
  each([&](std::size_t k) { written[k]->Flush(); });
  each([&](std::size_t k) { written[k]->Seal(); });
  if (first) {
    console.ShutOutBreaks();
    placing = true;
  }
  each([&](std::size_t k) { written[k]->Commit(); });
}

}  // namespace

int WriteEach(std::vector<Tonight>& bulletins, bool single, Console& console, FileSystem& files) {
  if (single) {
    Tonight& only = bulletins.front();
    only.settings.requestedCount = static_cast<std::uint16_t>(only.table->count());
    WriteBulletin(only.settings, *only.table, console, files);
    return kExitSuccess;
  }
  std::vector<std::size_t> pending;
  for (std::size_t i = 0; i < bulletins.size(); ++i) {
    if (bulletins[i].Written()) pending.push_back(i);
  }
  // With none to write, a break still ends the run here, as it would before the first went in place.
  if (pending.empty()) console.ShutOutBreaks();
  for (std::size_t from = 0; from < pending.size(); from += kBulletinsAtOnce) {
    const std::span<const std::size_t> batch =
        std::span<const std::size_t>(pending).subspan(from, std::min(kBulletinsAtOnce, pending.size() - from));
    WriteBatch(bulletins, batch, from == 0, console, files);
  }
  int worst = kExitSuccess;
  console.NewLine();
  for (const Tonight& bulletin : bulletins) {
    if (!bulletin.notWritten.empty()) {
      WriteColoured(
          console, {{Colour::kCyan, "Not written: "},
                    {Colour::kLightRed, UpperAscii(bulletin.settings.bulletinDir + bulletin.settings.bulletinFileName)},
                    {Colour::kCyan, " - " + bulletin.notWritten + "\n"}});
      worst = std::max(worst, bulletin.status);
      continue;
    }
    AnnounceBulletin(bulletin.settings, console);
    console.NewLine();
    if (!bulletin.failure.empty()) {
      console.SetColour(Colour::kLightGrey);
      WriteName(console, bulletin.failure);  // it may name a file
      console.NewLine();
    }
    worst = std::max(worst, bulletin.status);
  }
  console.SetColour(Colour::kLightGrey);
  console.NewLine();
  console.NewLine();
  console.MoveCursor(1, console.CursorRow() - 2);
  return worst;
}

}  // namespace zolt
