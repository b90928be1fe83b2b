#pragma once

// What the tiles draw, as the canvas records their texts: each content drawn into every tile
// size the program offers (TileTextRig.h), or those of films alone, in silence, with a -30 dBFS sine and with a sine
// over full scale; for each face and size (to the glyph cache's step), the characters drawn.

#include "tests/unit/TileTextRig.h"
#include "visual/canvas/ContentTable.h"

#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace zivu::gltest
{
inline int sizeKey(float size)
{
    return (int) std::lround(size / GlyphCache::sizeStep);
}

inline float sizeOf(int key)
{
    return (float) key * GlyphCache::sizeStep;
}

inline std::vector<int> everyContent()
{
    std::vector<int> ids;
    for (int i = 0; i < visualCount; ++i)
        ids.push_back(i);
    for (int i = 0; i < meterCount; ++i)
        ids.push_back(firstMeterId + i);
    return ids;
}

// For each face and size (to the glyph cache's step) the tiles draw text at, its characters.
using DrawnTexts = std::map<std::pair<int, int>, std::set<char>>;

// What the tiles draw in the given tile sizes.
inline DrawnTexts drawnTextsIn(const std::vector<test::TileSize>& tiles)
{
    DrawnTexts texts;
    test::MeasuringGfx gfx;
    for (const test::Scene scene : { test::Scene::silence, test::Scene::sineMinus30, test::Scene::overCeiling })
    {
        const test::MeasuredScene measured(scene, 7); // the loudness target with the longest name
        for (const test::TileSize& tile : tiles)
            for (const int id : everyContent())
                for (const auto& [text, box] : test::textsDrawn(gfx, id, measured, tile.tile))
                {
                    const int font = gfx.fontOf(box);
                    if (font < 0 || box.w <= 0.0f)
                        continue;
                    auto& characters = texts[{ font, sizeKey(box.h) }];
                    for (const char c : text)
                        if (c != ' ')
                            characters.insert(c);
                }
    }
    return texts;
}

// In every tile, of windows and films.
inline const DrawnTexts& drawnTexts()
{
    static const DrawnTexts drawn = drawnTextsIn(test::tileSizes());
    return drawn;
}

// In the tiles of films.
inline const DrawnTexts& filmDrawnTexts()
{
    static const DrawnTexts drawn = drawnTextsIn(test::filmTileSizes());
    return drawn;
}

// Each character the tiles draw in a face, at any size.
inline std::set<char> charactersOf(int font)
{
    std::set<char> all;
    for (const auto& [key, characters] : drawnTexts())
        if (key.first == font)
            all.insert(characters.begin(), characters.end());
    return all;
}
} // namespace zivu::gltest
