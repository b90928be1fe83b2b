#include "visual/gfx/GfxShaders.h"

#include "visual/gfx/GfxLastPass.h"

#include <charconv>

// The texts are rewritten word by word for newer GLSL ("attribute", "varying",
// "texture2D", "gl_FragColor"), so those words appear nowhere else in them.
namespace zivu::gfxShaders
{
const char* const batchVertex = R"(
attribute vec2 aPos;
attribute vec4 aCol;
attribute vec2 aUv;
attribute float aF;
uniform vec2 uSize;
varying vec4 vCol;
varying vec2 vUv;
varying float vFeather;
void main()
{
    vCol = aCol;
    vUv = aUv;
    vFeather = aF;
    gl_Position = vec4(aPos.x / uSize.x * 2.0 - 1.0, 1.0 - aPos.y / uSize.y * 2.0, 0.0, 1.0);
}
)";

// The feather is kept above 0 so that smoothstep always has ordered edges.
// batchFragmentForMode rewrites the uMode line: keep it as it is.
const char* const batchFragment = R"(
uniform int uMode;
uniform sampler2D uTex;
varying vec4 vCol;
varying vec2 vUv;
varying float vFeather;
void main()
{
    vec4 c = vCol;
    float feather = max(vFeather, 0.0001);
    if (uMode == 1)
        c.a *= 1.0 - smoothstep(1.0 - feather, 1.0, abs(vUv.y));
    else if (uMode == 2)
        c.a *= 1.0 - smoothstep(1.0 - feather, 1.0, length(vUv));
    else if (uMode == 3)
        c.a *= texture2D(uTex, vUv).a;
    else if (uMode == 4)
        c *= texture2D(uTex, vUv);
    gl_FragColor = vec4(c.rgb * c.a, c.a);
}
)";

const char* const fullScreenVertex = R"(
attribute vec2 aP;
varying vec2 vP;
void main()
{
    vP = aP * 0.5 + 0.5;
    gl_Position = vec4(aP, 0.0, 1.0);
}
)";

const char* const thresholdFragment = R"(
uniform sampler2D uTex;
uniform float uThresh;
varying vec2 vP;
void main()
{
    vec3 o = max(texture2D(uTex, vP).rgb - vec3(uThresh), vec3(0.0));
    gl_FragColor = vec4(o, 1.0);
}
)";

const char* const blurFragment = R"(
uniform sampler2D uTex;
uniform vec2 uDir;
varying vec2 vP;
void main()
{
    vec4 sum = texture2D(uTex, vP) * 0.2270270;
    sum += (texture2D(uTex, vP + uDir * 1.3846154) + texture2D(uTex, vP - uDir * 1.3846154)) * 0.3162162;
    sum += (texture2D(uTex, vP + uDir * 3.2307692) + texture2D(uTex, vP - uDir * 3.2307692)) * 0.0702703;
    gl_FragColor = sum;
}
)";

// One texel a starfield cell (see GfxStarfield), drawn at the cells' own size: w is 1 where
// the cell holds a star (its hash lies above 0.975), xy the star's place in the cell, z
// the hash.
const char* const starCellsFragment = R"(
float hash(vec2 v)
{
    return fract(sin(dot(v, vec2(127.1, 311.7))) * 43758.5453);
}
void main()
{
    vec2 cell = floor(gl_FragCoord.xy);
    float h = hash(cell);
    vec4 star = vec4(0.0);
    if (h > 0.975)
        star = vec4(hash(cell + 3.1), hash(cell + 7.7), h, 1.0);
    gl_FragColor = star;
}
)";

const char* const starVertex = R"(
attribute vec2 aP;
attribute vec2 aL;
attribute vec3 aS;
varying vec2 vL;
varying vec3 vS;
void main()
{
    vL = aL;
    vS = aS;
    gl_Position = vec4(aP, 0.0, 1.0);
}
)";

// A star fades out from its centre to 0.045 cells: 1 - smoothstep(0, 0.045, d), written
// with ordered edges (reversed edges are undefined in GLSL). It is drawn into the scene
// under what is there (the blend weighs it by the scene's transparency), as part of the
// background.
const char* const starFragment = R"(
uniform float uTime;
uniform float uStars;
varying vec2 vL;
varying vec3 vS;
void main()
{
    float h = vS.z;
    float d = length(vL - vS.xy);
    float tw = 0.55 + 0.45 * sin(uTime * (0.7 + 4.0 * h) + 60.0 * h);
    gl_FragColor = vec4(vec3(0.85, 0.88, 1.0) * (1.0 - smoothstep(0.0, 0.045, d)) * tw * 0.7 * uStars, 0.0);
}
)";

namespace
{
// The last pass. Its CPU twin is SoftwareComposite (SoftwareComposite.cpp): a change here is
// a change there. inPlaceCompositeFragment rewrites the line that reads the scene: keep it
// as it is. VIGNETTE stands for gfxLastPass::vignette.
const char* const compositeTemplate = R"(
uniform sampler2D uScene;
uniform sampler2D uBloom;
uniform vec3 uBg;
uniform float uGlow;
varying vec2 vP;
void main()
{
    vec4 s = texture2D(uScene, vP);
    vec3 b = texture2D(uBloom, vP).rgb;
    vec2 q = vP - 0.5;
    vec3 bg = uBg * (1.0 - VIGNETTE * dot(q, q));
    gl_FragColor = vec4(bg * (1.0 - s.a) + s.rgb + b * uGlow, 1.0);
}
)";
} // namespace

const char* const flipFragment = R"(
uniform sampler2D uTex;
varying vec2 vP;
void main()
{
    gl_FragColor = texture2D(uTex, vec2(vP.x, 1.0 - vP.y));
}
)";

namespace
{
void replaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}
} // namespace

std::string batchFragmentForMode(int mode)
{
    std::string source(batchFragment);
    replaceAll(source, "uniform int uMode;", "const int uMode = " + std::to_string(mode) + ";");
    return source;
}

std::string compositeFragment()
{
    // The shortest text that reads back as the same float, with a point GLSL needs.
    char number[32];
    const auto written = std::to_chars(number, number + sizeof number, gfxLastPass::vignette);
    std::string vignette(number, written.ptr);
    if (vignette.find_first_of(".e") == std::string::npos)
        vignette += ".0";
    std::string source(compositeTemplate);
    replaceAll(source, "VIGNETTE", vignette);
    return source;
}

std::string inPlaceCompositeFragment()
{
    std::string body = compositeFragment();
    replaceAll(body, "vec4 s = texture2D(uScene, vP);", "vec4 s = fragColor;");
    replaceAll(body, "varying", "in");
    replaceAll(body, "texture2D", "texture");
    replaceAll(body, "gl_FragColor", "fragColor");
    return "#version 150\n#extension GL_EXT_shader_framebuffer_fetch : require\ninout vec4 fragColor;\n" + body;
}
} // namespace zivu::gfxShaders
