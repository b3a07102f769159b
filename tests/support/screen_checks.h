// Checks on what a stage left on the in-memory screen.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>

#include "memory_console.h"

namespace zolt::testing {

// The colour expected in one cell, by absolute column and row.
struct CellColour {
  int column;
  int row;
  Colour colour;
};

inline void ExpectColours(const MemoryConsole& console, std::initializer_list<CellColour> cells) {
  for (const CellColour& cell : cells) {
    EXPECT_EQ(console.ColourAt(cell.column, cell.row), cell.colour)
        << "at column " << cell.column << ", row " << cell.row;
  }
}

}  // namespace zolt::testing
