#pragma once

namespace zivu::gfxLastPass
{
// The numbers of a frame's last pass, written once for both of its forms: the shader
// (gfxShaders::compositeFragment) and its CPU twin (SoftwareComposite).

// The background darkens towards the corners: times 1 - vignette x |p - centre|^2, p the
// pixel's place across and up in 0..1.
inline constexpr float vignette = 0.55f;
} // namespace zivu::gfxLastPass
