#pragma once

#include "visual/gfx/Gfx.h"

namespace zivu
{
// The renderer's own GL objects, for tests that check or swap them (Gfx's friend).
struct GfxInternals
{
    using Program = std::unique_ptr<juce::OpenGLShaderProgram>;

    // The seven programs of the set-up, in the order they are built.
    static std::array<const Program*, 7> programs(const Gfx& g)
    {
        return { &g.batchProgram, &g.thresholdProgram, &g.blurProgram, &g.compositeProgram,
                 &g.flipProgram,  &g.starCellsProgram, &g.starProgram };
    }
    static std::array<int, 4> batchAttributes(const Gfx& g)
    {
        return { g.positionAttribute, g.colourAttribute, g.uvAttribute, g.featherAttribute };
    }
    static Program& inPlaceComposite(Gfx& g) { return g.inPlaceCompositeProgram; }
    static std::array<Program, gfxModeCount>& modePrograms(Gfx& g) { return g.modePrograms; }
    static unsigned vertexBuffer(const Gfx& g) { return g.vertexBuffer; }
    static int bufferWidth(const Gfx& g) { return g.bufferWidth; }
    static auto& frame(Gfx& g) { return g.frame(); }
};
} // namespace zivu
