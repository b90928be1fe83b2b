/*
 * Converts tile lists between vectors of content ids and comma-joined text, sizes a list to a
 * grid's tile count from the TileGrid table, and maps a tile count to a grid index.
 */
#include "editor/TileList.h"

#include "visual/TileGrid.h"

#include <algorithm>

namespace zivu
{
std::vector<int> parseTileList(const juce::String& text)
{
    juce::StringArray pieces;
    pieces.addTokens(text, ",", "");
    std::vector<int> tiles;
    tiles.reserve((size_t) pieces.size());
    for (const auto& piece : pieces)
        tiles.push_back(piece.getIntValue());
    return tiles;
}

juce::String formatTileList(const std::vector<int>& tiles)
{
    juce::StringArray pieces;
    for (int id : tiles)
        pieces.add(juce::String(id));
    return pieces.joinIntoString(",");
}

void fitTilesToGrid(std::vector<int>& tiles, int grid)
{
    // grid is clamped into the table, so a grid out of range uses the first or last entry's count.
    const size_t count = (size_t) tileGrids[(size_t) std::clamp(grid, 0, gridCount - 1)].count;
    while (tiles.size() < count)
        tiles.push_back(gridPadContents[tiles.size() % gridPadContents.size()]);
    // resize cuts a longer list down; on a list that was just padded it changes nothing.
    tiles.resize(count);
}

int gridForTileCount(int count)
{
    if (count <= 1)
        return 0; // "single"
    if (count == 2)
        return 1; // "two columns"
    if (count == 3)
        return 7; // "three columns"
    if (count == 4)
        return 9; // "2 x 2"
    if (count <= 6)
        return 12; // "3 x 2"
    return 14; // "3 x 3"
}
} // namespace zivu
