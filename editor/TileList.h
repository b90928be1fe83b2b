#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

namespace zivu
{
// The content a new tile gets at list position p (entry p mod 9) when a grid grows.
inline constexpr std::array<int, 9> gridPadContents { 1, 3, 6, 9, 30, 12, 10, 35, 28 };

// Content ids from comma-separated text: one entry per piece (an empty piece between two
// commas gives an entry, empty text none), each the piece's leading decimal integer (0
// when it has none).
std::vector<int> parseTileList(const juce::String& text);

// The tile list as it is stored: the ids joined by ",".
juce::String formatTileList(const std::vector<int>& tiles);

// Pads the list with gridPadContents or cuts it to the tile count of grid (clamped).
void fitTilesToGrid(std::vector<int>& tiles, int grid);

// The grid that the start-up override picks for a number of tiles.
int gridForTileCount(int count);
} // namespace zivu
