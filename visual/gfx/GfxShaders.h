#pragma once

namespace zivu
{
// Sources of the renderer's programs in the old attribute/varying style, without a
// version line; they are translated for the context before compiling.
namespace gfxShaders
{
extern const char* const batchVertex;    // attributes aPos, aCol, aUv, aF; uniform uSize
extern const char* const batchFragment;  // uniforms uMode, uTex
extern const char* const fullScreenVertex; // attribute aP in -1..1
extern const char* const thresholdFragment; // uniforms uTex, uThresh
extern const char* const blurFragment;      // uniforms uTex, uDir
extern const char* const compositeFragment; // uniforms uScene, uBloom, uBg, uGlow, uTime, uStars, uAspect
extern const char* const flipFragment;      // uniform uTex
} // namespace gfxShaders
} // namespace zivu
