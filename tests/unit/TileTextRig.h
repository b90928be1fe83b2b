#pragma once

// What the tile text checks share: every distinct tile size the program offers (the window
// from 880 pixels wide, heights from the smallest the editor allows, with the top bar, with
// the bar and a file's row and with the chrome hidden; films from 540 x 960: the film
// menu's formats, the offline scales and sizes, twice the window's size; each in the twenty
// grids), a renderer that measures with the machine's fonts and names the texts it logs,
// and contents drawn into a tile with their smoothing settled.

#include "tests/unit/MeasuredScenes.h"
#include "visual/canvas/ContentTable.h"
#include "visual/canvas/TileDrawing.h"
#include "visual/gfx/Gfx.h"
#include "visual/gfx/GfxFontAtlas.h"
#include "visual/Palette.h"
#include "visual/TileGrid.h"

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zivu::test
{
// A tile rectangle as the canvas hands it to its content, and where it came from.
struct TileSize
{
    RectF tile;
    std::string where;
};

struct Area
{
    int w, h, top;
    const char* what;
};

// The frames the tiles are drawn into, in pixels.
inline std::vector<Area> frameAreas()
{
    std::vector<Area> areas;
    for (const int w : { 880, 1100, 1920 })
        for (const int h : { 320, 680, 1080 })
            for (const int top : { 0, 34, 64 })
                areas.push_back({ w, h, top, "window" });
    for (const int top : { 0, 34, 64 })
        areas.push_back({ 3840, 2160, top, "window" });
    const std::pair<int, int> films[] = {
        { 540, 960 },   { 540, 540 },   { 960, 540 },   // ZIVU_SCALE 0.5 of the three formats
        { 720, 1280 },  { 1080, 1920 }, { 1080, 1080 }, { 1920, 1080 }, // the film menu's formats
        { 2160, 3840 }, { 3840, 2160 },                 // ZIVU_W and ZIVU_H at 4K
        { 1760, 1360 }, { 2200, 1360 },                 // twice the 880 x 680 and 1100 x 680 windows
    };
    for (const auto& [w, h] : films)
        areas.push_back({ w, h, 0, "film" });
    return areas;
}

// The distinct tile rectangles of every grid over the frame areas (sizes to 1/8 pixel).
inline std::vector<TileSize> distinctTiles(const std::vector<Area>& areas)
{
    std::map<std::pair<long, long>, TileSize> distinct;
    std::vector<RectF> rects;
    for (const Area& area : areas)
        for (int grid = 0; grid < gridCount; ++grid)
        {
            gridRects(grid, 0.0f, (float) area.top, (float) area.w, (float) (area.h - area.top), rects);
            for (size_t i = 0; i < rects.size(); ++i)
            {
                const RectF tile = insetTile(rects[i]);
                const std::pair<long, long> key { std::lround(tile.w * 8.0f), std::lround(tile.h * 8.0f) };
                if (distinct.count(key) != 0)
                    continue;
                std::ostringstream where;
                where << area.what << " " << area.w << " x " << area.h << " (top " << area.top << "), grid \""
                      << tileGrids[(size_t) grid].name << "\" tile " << i;
                distinct[key] = { tile, where.str() };
            }
        }
    std::vector<TileSize> list;
    for (auto& [key, size] : distinct)
        list.push_back(size);
    return list;
}

// Every tile the program offers, in windows and films.
inline const std::vector<TileSize>& tileSizes()
{
    static const std::vector<TileSize> sizes = distinctTiles(frameAreas());
    return sizes;
}

// The tiles of films alone.
inline const std::vector<TileSize>& filmTileSizes()
{
    static const std::vector<TileSize> sizes = [] {
        std::vector<Area> films;
        for (const Area& area : frameAreas())
            if (std::string_view(area.what) == "film")
                films.push_back(area);
        return distinctTiles(films);
    }();
    return sizes;
}

// A renderer that draws nothing, with the machine's fonts for measuring, whose glyph cells
// carry their character (u) and face (v) so that failures can name the texts.
class MeasuringGfx : public Gfx
{
public:
    MeasuringGfx()
    {
        static const FontAtlasLayout layout = layoutFontAtlas(atlasFonts());
        fonts = layout.faces;
        const auto spell = [](FontFace& face, int font) {
            for (int c = firstGlyphChar; c <= lastGlyphChar; ++c)
            {
                Glyph& g = face.glyphs[(size_t) (c - firstGlyphChar)];
                g.uLeft = g.uRight = (float) c;
                g.vTop = g.vBottom = (float) font;
            }
        };
        for (int font = 0; font < fontCount; ++font)
            spell(fonts[(size_t) font], font);
        fontAtlas = 7;
        textLog = &log;
    }

    void clear()
    {
        vertices.clear();
        commands.clear();
        currentMode = -1;
        additive = false;
        log.clear();
    }

    // The characters of the glyphs drawn on the box's line inside its width.
    std::string textOf(const TextBox& box) const
    {
        std::string text;
        for (const DrawCommand& run : commands)
        {
            if (run.mode != gfxText)
                continue;
            for (int i = run.first / floatsPerVertex; i + 5 < (run.first + run.count) / floatsPerVertex; i += 6)
            {
                const float* v = vertices.data() + (size_t) i * floatsPerVertex;
                const float* far = vertices.data() + (size_t) (i + 2) * floatsPerVertex;
                const float middle = 0.5f * (v[0] + far[0]);
                if (v[1] == box.y && middle >= box.x && middle <= box.x + box.w)
                    text += (char) v[6];
            }
        }
        return text;
    }

    // The face of the glyphs drawn on the box's line inside its width; -1 when none is.
    int fontOf(const TextBox& box) const
    {
        for (const DrawCommand& run : commands)
        {
            if (run.mode != gfxText)
                continue;
            for (int i = run.first / floatsPerVertex; i + 5 < (run.first + run.count) / floatsPerVertex; i += 6)
            {
                const float* v = vertices.data() + (size_t) i * floatsPerVertex;
                const float* far = vertices.data() + (size_t) (i + 2) * floatsPerVertex;
                const float middle = 0.5f * (v[0] + far[0]);
                if (v[1] == box.y && middle >= box.x && middle <= box.x + box.w)
                    return (int) v[7];
            }
        }
        return -1;
    }

    std::vector<TextBox> log;

protected:
    void drawBatch() override {}
};

// The texts a content draws in a tile (its smoothing settled), each with its box.
inline std::vector<std::pair<std::string, TextBox>> textsDrawn(MeasuringGfx& gfx, int id, const MeasuredScene& scene,
                                                        const RectF& tile)
{
    auto content = createContent(id);
    for (int frame = 0; frame < 2; ++frame)
    {
        gfx.clear();
        DrawContext ctx { gfx, scene.analysis, scene.meters, palettes[1] };
        ctx.x = tile.x;
        ctx.y = tile.y;
        ctx.w = tile.w;
        ctx.h = tile.h;
        ctx.scale = tileScale(tile.w, tile.h);
        ctx.dt = 1.0f;
        content->draw(ctx);
    }
    std::vector<std::pair<std::string, TextBox>> texts;
    for (const TextBox& box : gfx.log)
        texts.emplace_back(gfx.textOf(box), box);
    return texts;
}

// A tile of a grid over a frame area, as the canvas insets it.
inline RectF tileOf(int grid, int tile, int width, int height, int top)
{
    std::vector<RectF> rects;
    gridRects(grid, 0.0f, (float) top, (float) width, (float) (height - top), rects);
    return insetTile(rects[(size_t) tile]);
}
} // namespace zivu::test
