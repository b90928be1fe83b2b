#pragma once

#include "visual/canvas/CanvasSettings.h"
#include "visual/gfx/GfxLookDefaults.h"

namespace zivu
{
// The look settings of one frame, read once; a value that is not finite takes its default,
// so it never reaches the analyser, the renderer or any smoothed state.
struct LookValues
{
    float glow = defaultGlow;
    float speed = 1.0f;
    float sensitivity = 1.0f;
    float lineWeight = defaultLineWeight;
    float starfield = defaultStarfield;

    static LookValues read(const CanvasSettings& settings)
    {
        return { finiteOr(settings.glow.load(), defaultGlow), finiteOr(settings.speed.load(), 1.0f),
                 finiteOr(settings.sensitivity.load(), 1.0f), finiteOr(settings.lineWeight.load(), defaultLineWeight),
                 finiteOr(settings.starfield.load(), defaultStarfield) };
    }
};
} // namespace zivu
