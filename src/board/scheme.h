// The board's colour scheme, from SCHEME.DAT in its data directory: records
// of 231 bytes in every release, each a description (a length byte and 30
// characters) and then the 200 colours of render::Scheme. Callers get the
// first record's unless they chose another, so that is the one the board's
// texts are shown in here.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "render/scheme.h"

namespace zolt {

class FileSystem;

inline constexpr std::size_t kSchemeRecordSize = 231;

// dataDir + "SCHEME.DAT".
std::string SchemePath(std::string_view dataDir);

// The colours of a scheme record, or nothing when the record does not hold
// together (too short, or a description longer than its 30 characters).
std::optional<render::Scheme> DecodeSchemeRecord(std::span<const std::uint8_t> record);

// The colours of the first record of dataDir's SCHEME.DAT, opened to read
// only; the board's start-up scheme (render::kStartupScheme) when the file
// is not there or cannot be read as a whole first record (short, damaged,
// not a regular file, a failing read, a drive nothing maps). Never stops the
// run and writes nothing on the screen: the scheme only colours the
// preview and the bulletin's other forms.
render::Scheme ReadBoardScheme(std::string_view dataDir, FileSystem& files);

}  // namespace zolt
