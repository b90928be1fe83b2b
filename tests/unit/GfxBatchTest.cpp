/*
 * Exercises how GfxBatch groups vertices into draw runs and how it flushes them, through a table
 * of drawing cases and some single tests. Each draw call appends vertices to one flat float list.
 * It then extends the last DrawCommand, or opens a new one when mode, texture or the additive flag
 * differ. A run's first and count are float offsets into that list. A flush hands the lists over,
 * and RecordingBatch keeps each handed-over pair in flushes. It also resets currentMode to -1, and
 * a run change flushes early once the list passes a size limit. The shape tests read vertices back
 * with vertexAt to check corner order, colours and alphas.
 */
#include "tests/tools/GfxInternals.h"
#include "tests/unit/GfxTestSupport.h"
#include "visual/gfx/Gfx.h"

#include <gtest/gtest.h>

#include <functional>

namespace zivu
{
namespace
{
using test::RecordingBatch;
using test::vertexAt;
using test::vertexCount;

constexpr Rgb red { 1.0f, 0.0f, 0.0f };
constexpr Rgb blue { 0.0f, 0.0f, 1.0f };
const float twoPoints[] = { 0.0f, 0.0f, 10.0f, 0.0f };

// A run as the test expects it; count in vertices.
struct ExpectedRun
{
    // mode holds one of the gfx mode constants and additive holds 0 or 1, matching the first two
    // fields of DrawCommand.
    int mode, additive;
    unsigned texture;
    int vertices;
};

// One table row: a name for the trace, the drawing done on a fresh batch, and the runs that
// drawing must leave behind.
struct RunCase
{
    const char* name;
    std::function<void(GfxBatch&)> draw;
    std::vector<ExpectedRun> runs;
};

TEST(GfxBatchRuns, PrimitivesShareARunOnlyWhileModeTextureAndBlendAgree)
{
    const std::vector<RunCase> cases = {
        { "two strokes alike", [](GfxBatch& g) {
              // Each two-point stroke is one segment of six vertices; different widths, colours
              // and alphas still share one stroke run of 12.
              g.strokePolyline(twoPoints, 2, 1.0f, red, 1.0f, false);
              g.strokePolyline(twoPoints, 2, 2.0f, blue, 0.5f, false);
          }, { { gfxStroke, 0, 0, 12 } } },
        { "additive toggled between strokes", [](GfxBatch& g) {
              g.strokePolyline(twoPoints, 2, 1.0f, red, 1.0f, false);
              g.additive = true;
              g.strokePolyline(twoPoints, 2, 1.0f, red, 1.0f, false);
          }, { { gfxStroke, 0, 0, 6 }, { gfxStroke, 1, 0, 6 } } },
        { "additive toggled back before drawing", [](GfxBatch& g) {
              g.fillRect(0, 0, 1, 1, red, 1.0f);
              g.additive = true;
              // The blend flag is read only when a primitive is drawn, so setting and clearing it
              // between draws leaves a single run.
              g.additive = false;
              g.fillRect(0, 0, 1, 1, red, 1.0f);
          }, { { gfxFlat, 0, 0, 12 } } },
        { "rectangle, disc and rectangle are all flat", [](GfxBatch& g) {
              g.fillRect(0, 0, 1, 1, red, 1.0f);
              // The four-segment disc fans four triangles, 12 vertices in flat mode, so the three
              // shapes make one run of 6 + 12 + 6 = 24.
              g.fillDisc(5, 5, 2, red, 1.0f, 4);
              g.fillRect(0, 0, 1, 1, red, 1.0f);
          }, { { gfxFlat, 0, 0, 24 } } },
        { "mode changes start runs", [](GfxBatch& g) {
              g.fillRect(0, 0, 1, 1, red, 1.0f);
              // The glow dot draws in disc mode, so it splits the flat rectangles into three runs.
              g.glowDot(5, 5, 2, red, 1.0f);
              g.fillRect(0, 0, 1, 1, red, 1.0f);
          }, { { gfxFlat, 0, 0, 6 }, { gfxDisc, 0, 0, 6 }, { gfxFlat, 0, 0, 6 } } },
        { "different textures", [](GfxBatch& g) {
              g.drawTexture(5, 0, 0, 1, 1, 0, 0, 1, 1, red, 1.0f);
              g.drawTexture(6, 0, 0, 1, 1, 0, 0, 1, 1, red, 1.0f);
          }, { { gfxTexture, 0, 5, 6 }, { gfxTexture, 0, 6, 6 } } },
        { "same texture", [](GfxBatch& g) {
              g.drawTexture(5, 0, 0, 1, 1, 0, 0, 1, 1, red, 1.0f);
              g.drawTexture(5, 2, 2, 1, 1, 0, 0, 1, 1, blue, 1.0f);
          }, { { gfxTexture, 0, 5, 12 } } },
        { "empty text opens a text run", [](GfxBatch& g) {
              // The text run takes its texture from fontAtlas, and even an empty string opens it,
              // with no vertices.
              g.fontAtlas = 9;
              g.drawText("", 0, 0, 10, red, 1.0f, 0, 0, 0);
          }, { { gfxText, 0, 9, 0 } } },
        { "a polyline of one point opens nothing", [](GfxBatch& g) {
              // With fewer than two points there is no segment, so no run is opened.
              g.strokePolyline(twoPoints, 1, 1.0f, red, 1.0f, false);
          }, {} },
    };

    for (const RunCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        GfxBatch batch;
        c.draw(batch);

        ASSERT_EQ(batch.commands.size(), c.runs.size());
        // Runs lie back to back: each run's first is the sum of the counts before it, and the last
        // run ends at the list's size.
        int first = 0;
        for (size_t i = 0; i < c.runs.size(); ++i)
        {
            const ExpectedRun& want = c.runs[i];
            EXPECT_EQ(batch.commands[i], (DrawCommand { want.mode, want.additive, want.texture, first,
                                                        want.vertices * floatsPerVertex }))
                << "run " << i;
            first += want.vertices * floatsPerVertex;
        }
        EXPECT_EQ((int) batch.vertices.size(), first);
    }
}

TEST(GfxBatchFlush, HandsOverEverythingThenStartsAfresh)
{
    RecordingBatch batch;
    batch.fillRect(0, 0, 4, 4, red, 1.0f);
    batch.glowDot(2, 2, 1, blue, 0.5f);
    // These copies are taken before the flush, to compare with what the flush hands over.
    const auto drawnVertices = batch.vertices;
    const auto drawnRuns = batch.commands;

    batch.flush();
    ASSERT_EQ(batch.flushes.size(), 1u);
    EXPECT_EQ(batch.flushes[0].vertices, drawnVertices);
    EXPECT_EQ(batch.flushes[0].commands, drawnRuns);
    EXPECT_TRUE(batch.vertices.empty());
    EXPECT_TRUE(batch.commands.empty());
    EXPECT_EQ(batch.currentMode, -1);

    // The same mode after a flush opens a new run at the start of the list.
    batch.glowDot(2, 2, 1, blue, 0.5f);
    ASSERT_EQ(batch.commands.size(), 1u);
    EXPECT_EQ(batch.commands[0], (DrawCommand { gfxDisc, 0, 0, 0, 6 * floatsPerVertex }));
}

TEST(GfxBatchFlush, NothingToDrawOnlyClearsTheRuns)
{
    RecordingBatch batch;
    // setMode opens a stroke run that holds no vertices.
    batch.setMode(gfxStroke, 0);
    batch.flush();
    // With no vertices the flush hands nothing over, yet it still drops the empty run.
    EXPECT_TRUE(batch.flushes.empty());
    EXPECT_TRUE(batch.commands.empty());

    // With the runs gone the open mode is not reused: drawing opens a run again.
    batch.strokePolyline(twoPoints, 2, 1.0f, red, 1.0f, false);
    ASSERT_EQ(batch.commands.size(), 1u);
    EXPECT_EQ(batch.commands[0].count, 6 * floatsPerVertex);
}

TEST(GfxBatchFlush, PushVertexWithoutARunOpensAFlatOne)
{
    GfxBatch batch;
    // The nine floats are stored in the order given, and the opened flat run counts exactly
    // floatsPerVertex of them.
    batch.pushVertex(1, 2, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f);
    ASSERT_EQ(batch.commands.size(), 1u);
    EXPECT_EQ(batch.commands[0], (DrawCommand { gfxFlat, 0, 0, 0, floatsPerVertex }));
    EXPECT_EQ(batch.vertices, (std::vector<float> { 1, 2, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f }));
}

// A run change flushes first only once the list holds more than 1,500,000 floats.
TEST(GfxBatchFlush, EarlyFlushOnlyPastTheLimitAndOnlyAtARunChange)
{
    struct Case
    {
        // verticesBefore is the list's size in vertices when the run changes; flushesAtRunChange
        // is how many flushes that change must cause.
        int verticesBefore;
        size_t flushesAtRunChange;
    };
    // The first two rows sit either side of the limit, and the third lies well past it.
    const Case cases[] = {
        { 166'666, 0 }, // 1,499,994 floats
        { 166'667, 1 }, // 1,500,003 floats
        { 200'000, 1 },
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.verticesBefore);
        RecordingBatch batch;
        batch.setMode(gfxFlat, 0);
        // Six fewer vertices are pushed so that the rectangle's six bring the list to exactly
        // verticesBefore.
        for (int i = 0; i < c.verticesBefore - 6; ++i)
            batch.pushVertex((float) i, 0, 1, 1, 1, 1, 0, 0, 0);
        // The same mode extends the open run, however long the list is.
        batch.fillRect(0, 0, 1, 1, red, 1.0f);
        EXPECT_TRUE(batch.flushes.empty());
        ASSERT_EQ(batch.vertices.size(), (size_t) c.verticesBefore * floatsPerVertex);

        // The glow dot's disc mode is the run change that may flush.
        batch.glowDot(0, 0, 1, red, 1.0f);
        ASSERT_EQ(batch.flushes.size(), c.flushesAtRunChange);
        if (c.flushesAtRunChange == 0)
        {
            // Below the limit nothing is flushed, and the flat run and the new disc run share the
            // list.
            EXPECT_EQ(batch.commands.size(), 2u);
            continue;
        }
        const int floatsBefore = c.verticesBefore * floatsPerVertex;
        EXPECT_EQ(batch.flushes[0].vertices.size(), (size_t) floatsBefore);
        // Past the limit the flushed list holds the whole flat run, and the glow dot starts again
        // at float 0.
        EXPECT_EQ(batch.flushes[0].commands, (std::vector<DrawCommand> { { gfxFlat, 0, 0, 0, floatsBefore } }));
        ASSERT_EQ(batch.commands.size(), 1u);
        EXPECT_EQ(batch.commands[0], (DrawCommand { gfxDisc, 0, 0, 0, 6 * floatsPerVertex }));
    }
}

// Tiles can be exercised with a renderer that never saw a GL context: the geometry is
// collected and a flush empties it without touching GL.
TEST(GfxBatchFlush, RendererWithoutContextCollectsGeometryAndFlushesToNothing)
{
    // A default Gfx has a one-pixel view, no vertex buffer, no font atlas, no shader programs, and
    // font faces with a raster height of 1.
    Gfx gfx;
    EXPECT_EQ(gfx.viewWidth, 1);
    EXPECT_EQ(GfxInternals::bufferWidth(gfx), 0);
    EXPECT_EQ(GfxInternals::vertexBuffer(gfx), 0u);
    EXPECT_EQ(gfx.fontAtlas, 0u);
    EXPECT_EQ(*GfxInternals::programs(gfx)[0], nullptr);
    EXPECT_EQ(gfx.fonts[fontSans].rasterHeight, 1.0f);

    gfx.fillRect(0, 0, 10, 10, red, 1.0f);
    gfx.drawText("abc", 0, 0, 12, red, 1.0f, 0, fontSans, 1.0f);
    // Six vertices come from the rectangle and six from each of the three characters, split into a
    // flat run and a text run.
    EXPECT_EQ(vertexCount(gfx), 24);
    EXPECT_EQ(gfx.commands.size(), 2u);
    gfx.flush();
    EXPECT_TRUE(gfx.vertices.empty());
    EXPECT_TRUE(gfx.commands.empty());
    EXPECT_EQ(gfx.currentMode, -1);
}

TEST(GfxBatchShapes, RectangleAndTextureQuadsKeepTheirCornerOrder)
{
    GfxBatch batch;
    // After the texture name come x, y, width, height and then u0, v0, u1, v1, so the corners span
    // from (10, 20) to (40, 60).
    batch.drawTexture(3, 10, 20, 30, 40, 0.1f, 0.2f, 0.7f, 0.9f, blue, 0.5f);
    batch.fillRect(10, 20, 30, 40, red, 0.25f);
    ASSERT_EQ(vertexCount(batch), 12);

    // Each quad is two triangles: top-left, top-right, bottom-right, then top-left, bottom-right,
    // bottom-left.
    const float corners[6][4] = { { 10, 20, 0.1f, 0.2f }, { 40, 20, 0.7f, 0.2f }, { 40, 60, 0.7f, 0.9f },
                                  { 10, 20, 0.1f, 0.2f }, { 40, 60, 0.7f, 0.9f }, { 10, 60, 0.1f, 0.9f } };
    for (int i = 0; i < 6; ++i)
    {
        const auto textured = vertexAt(batch, i);
        EXPECT_EQ(textured.x, corners[i][0]);
        EXPECT_EQ(textured.y, corners[i][1]);
        EXPECT_FLOAT_EQ(textured.u, corners[i][2]);
        EXPECT_FLOAT_EQ(textured.v, corners[i][3]);
        EXPECT_EQ(textured.b, 1.0f);
        EXPECT_EQ(textured.a, 0.5f);
        EXPECT_EQ(textured.f, 0.0f);

        const auto flat = vertexAt(batch, 6 + i);
        EXPECT_EQ(flat.x, corners[i][0]);
        EXPECT_EQ(flat.y, corners[i][1]);
        // The plain rectangle zeroes the texture coordinates and carries its own red colour and
        // 0.25 alpha.
        EXPECT_EQ(flat.u, 0.0f);
        EXPECT_EQ(flat.v, 0.0f);
        EXPECT_EQ(flat.r, 1.0f);
        EXPECT_EQ(flat.a, 0.25f);
    }
}

TEST(GfxBatchShapes, GradientPutsColourAAtTheTopOrLeft)
{
    for (bool vertical : { true, false })
    {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        GfxBatch batch;
        // Colour A is red at 0.8 alpha and colour B is blue at 0.2; vertical puts A on the top
        // edge (y 0), horizontal puts it on the left (x 0).
        batch.fillGradientRect(0, 0, 10, 20, red, 0.8f, blue, 0.2f, vertical);
        ASSERT_EQ(vertexCount(batch), 6);
        for (int i = 0; i < 6; ++i)
        {
            const auto v = vertexAt(batch, i);
            const bool atA = vertical ? v.y == 0.0f : v.x == 0.0f;
            EXPECT_EQ(v.r, atA ? 1.0f : 0.0f) << i;
            EXPECT_EQ(v.b, atA ? 0.0f : 1.0f) << i;
            EXPECT_EQ(v.a, atA ? 0.8f : 0.2f) << i;
        }
    }
}

TEST(GfxBatchShapes, AreaFillsDownToTheBaseWithTwoAlphas)
{
    // Three points give two spans between neighbours, and each span is filled down to the base at
    // y 30 with two triangles, so 12 vertices.
    const float points[] = { 0, 5, 10, 2, 20, 8 };
    GfxBatch batch;
    batch.fillArea(points, 3, 30, red, 0.9f, 0.1f);
    ASSERT_EQ(vertexCount(batch), 12);

    // In the first span its two top points take the top alpha 0.9, and its base corners take the
    // base alpha 0.1.
    const float expected[6][3] = { { 0, 5, 0.9f }, { 10, 2, 0.9f }, { 10, 30, 0.1f },
                                   { 0, 5, 0.9f }, { 10, 30, 0.1f }, { 0, 30, 0.1f } };
    for (int i = 0; i < 6; ++i)
    {
        const auto v = vertexAt(batch, i);
        EXPECT_EQ(v.x, expected[i][0]);
        EXPECT_EQ(v.y, expected[i][1]);
        EXPECT_EQ(v.a, expected[i][2]);
    }
    // Vertex 7 is the right-hand top point of the second span, (20, 8).
    EXPECT_EQ(vertexAt(batch, 7).x, 20.0f);
    EXPECT_EQ(vertexAt(batch, 7).y, 8.0f);

    GfxBatch single;
    // A single point has no span, so nothing is drawn and no run opens.
    single.fillArea(points, 1, 30, red, 1.0f, 1.0f);
    EXPECT_TRUE(single.vertices.empty());
    EXPECT_TRUE(single.commands.empty());
}
} // namespace
} // namespace zivu
