#pragma once

#include "visual/gfx/GfxFont.h"
#include "visual/gfx/GlyphCache.h"
#include "visual/Rgb.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace zivu
{
// Shading modes of the batch program.
inline constexpr int gfxFlat = 0;    // vertex colour as it is
inline constexpr int gfxStroke = 1;  // alpha faded across |v| by the feather
inline constexpr int gfxDisc = 2;    // alpha faded across length(u, v) by the feather
inline constexpr int gfxText = 3;    // alpha times the texture's alpha
inline constexpr int gfxTexture = 4; // colour times the texture
inline constexpr int gfxModeCount = 5;

// x, y, r, g, b, a, u, v, f
inline constexpr int floatsPerVertex = 9;

// A run change flushes first once the vertex list holds more floats than this.
inline constexpr std::size_t earlyFlushFloats = 1'500'000;

// One run of consecutive triangles sharing mode, blend and texture. first and count are
// counted in floats of the vertex list.
struct DrawCommand
{
    int mode = gfxFlat;
    int additive = 0;
    unsigned texture = 0;
    int first = 0;
    int count = 0;

    friend bool operator==(const DrawCommand&, const DrawCommand&) = default;
};

// Where a drawn text lies: its left, its top, its width and its line height, pixels.
struct TextBox
{
    float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
};

// The geometry half of the renderer: the vertex list, its command runs and every drawing
// primitive, without any GL call. Coordinates are pixels of the target, origin top-left,
// y down; colours are straight (not premultiplied) with a separate alpha 0..1.
// Render thread only. A flush hands the batch to drawBatch and empties it.
class GfxBatch
{
public:
    GfxBatch();
    virtual ~GfxBatch() = default;

    GfxBatch(const GfxBatch&) = delete;
    GfxBatch& operator=(const GfxBatch&) = delete;

    // Opens a run unless the open one already has this mode, texture and additive flag.
    void setMode(int mode, unsigned texture);
    // Appends one vertex to the open run (a flat run is opened when none is).
    void pushVertex(float x, float y, float r, float g, float b, float a, float u, float v, float f);
    // Hands the vertices and runs to drawBatch, then empties them; nothing to draw clears
    // the runs only.
    void flush();

    // points: count x/y pairs; colours: count r/g/b/a quadruples. width in pixels.
    void strokePolyline(const float* points, int count, float width, Rgb colour, float alpha, bool closed);
    void strokePolylineColoured(const float* points, const float* colours, int count, float width, bool closed);
    void strokeCircle(float cx, float cy, float radius, float width, Rgb colour, float alpha, int segments);

    void glowDot(float x, float y, float radius, Rgb colour, float alpha);
    void fillRect(float x, float y, float width, float height, Rgb colour, float alpha);
    void fillGradientRect(float x, float y, float width, float height,
                          Rgb colourA, float alphaA, Rgb colourB, float alphaB, bool vertical);
    // The area between a line of count points and the row baseY.
    void fillArea(const float* points, int count, float baseY, Rgb colour, float alphaTop, float alphaBottom);
    void fillDisc(float cx, float cy, float radius, Rgb colour, float alpha, int segments);
    void drawTexture(unsigned texture, float x, float y, float width, float height,
                     float uLeft, float vTop, float uRight, float vBottom, Rgb colour, float alpha);

    // Text: size is the line height in pixels, y the top of the line, tracking pixels added
    // after every character (the last included), font 0..2 (clamped), align 0 left,
    // 1 centre, 2 right of x. Both return the width in pixels. Text is measured and its pen
    // advanced with the face in `fonts`. With `glyphOutlines`, text of GlyphCache's sizes
    // is drawn from `glyphs`, each glyph rasterised at the drawn size and put on whole pixels
    // (its baseline on the row nearest the face's, its pen on the pixel nearest its own);
    // other text is drawn from the face's raster in the atlas, scaled.
    float textWidth(std::string_view text, float size, int font, float tracking) const;
    float drawText(std::string_view text, float x, float y, float size, Rgb colour, float alpha,
                   int align, int font, float tracking);

    // While set, every drawText adds its box here (the canvas learns where tiles wrote).
    std::vector<TextBox>* textLog = nullptr;

    int viewWidth = 1, viewHeight = 1; // the size vertex positions map onto
    std::vector<float> scratchPoints;  // x/y pairs, reusable by tiles
    std::vector<float> scratchColours; // r/g/b/a quadruples, reusable by tiles
    // cos and sin of the points of the last circle's segment count, for the next circle
    // with as many segments (many rings in a frame share one count).
    std::vector<float> unitCircle;
    int unitCircleSegments = 0;
    std::vector<float> vertices;
    std::vector<DrawCommand> commands;
    int currentMode = -1; // -1: no open run
    bool additive = false;
    unsigned currentTexture = 0;
    unsigned fontAtlas = 0; // GL texture name of the font atlas, 0 = none
    std::array<FontFace, fontCount> fonts {};
    // The faces' outlines (none until the atlas is built), the glyphs made from them, and
    // the GL texture they are drawn from (its pixels are `glyphs`', 0 = none).
    std::shared_ptr<const GlyphOutlineSet> glyphOutlines;
    GlyphCache glyphs;
    unsigned glyphTexture = 0;

protected:
    // Draws vertices and commands; called by flush only when vertices is not empty.
    virtual void drawBatch() {}

private:
    void pushQuad(float x, float y, float width, float height, float uLeft, float vTop,
                  float uRight, float vBottom, Rgb colour, float alpha);
    const FontFace& faceFor(int font) const;
    // drawText's glyphs: from the face's raster in the atlas, or made at the drawn size.
    void drawAtlasGlyphs(std::string_view text, float x, float y, float size, Rgb colour, float alpha, int font,
                         float tracking);
    void drawSizedGlyphs(std::string_view text, float x, float y, float size, Rgb colour, float alpha, int font,
                         float tracking);
};
} // namespace zivu
