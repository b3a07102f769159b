// The longest texts of the board's records that the stages keep: as long as
// the record layout that stores the most of each (shorter ones fit).
#pragma once

#include <cstddef>

namespace zolt {

inline constexpr std::size_t kFileNameSize = 12;     // a file's name, "NAME.EXT"
inline constexpr std::size_t kDescriptionSize = 60;  // a file's description
inline constexpr std::size_t kListNameSize = 12;     // a file base's list name (its list is NAME.DIR)
inline constexpr std::size_t kBaseNameSize = 40;     // a file base's name, as the board shows it
inline constexpr std::size_t kDataPathSize = 40;     // the system record's data directory

}  // namespace zolt
