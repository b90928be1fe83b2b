#pragma once

#include <string>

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
extern const char* const starCellsFragment; // no inputs: the cell is the fragment's position
extern const char* const starVertex;        // attributes aP (clip), aL (place in cell), aS (offset, hash)
extern const char* const starFragment;      // uniforms uTime, uStars
extern const char* const flipFragment;      // uniform uTex

// batchFragment with uMode fixed to mode (a constant instead of a uniform), so that the
// compiler drops the other modes' work. The software rasteriser runs every branch of a
// shader for every pixel, texture reads included, whatever a uniform says.
std::string batchFragmentForMode(int mode);

// The last pass: scene over the vignetted background, plus the glow; uniforms uScene,
// uBloom, uBg, uGlow. Its CPU twin is SoftwareComposite; their numbers are in GfxLastPass.h.
std::string compositeFragment();

// compositeFragment computed in place over the scene, complete GLSL 1.50 text (it is not
// translated): the scene's colour is the pixel's own, read with framebuffer fetch
// (GL_EXT_shader_framebuffer_fetch), instead of a texture read of the scene. The same
// picture for less work per pixel: the software rasteriser's texture reads are its
// dearest step.
std::string inPlaceCompositeFragment();
} // namespace gfxShaders
} // namespace zivu
