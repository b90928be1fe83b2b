#include "visual/gfx/Gfx.h"
#include "visual/gfx/GfxShaders.h"

#include <cstring>

namespace zivu
{
using namespace juce::gl;

namespace
{
// The bits of the full-screen quad's coordinate at each pixel, as the four bytes of the
// pixel (least significant first): across when uUp is 0, up otherwise.
const char* const coordinateBitsFragment = R"(#version 330
in vec2 vP;
uniform int uUp;
out vec4 fragColor;
void main()
{
    uint bits = floatBitsToUint(uUp == 0 ? vP.x : vP.y);
    fragColor = vec4(float(bits & 255u), float((bits >> 8) & 255u), float((bits >> 16) & 255u), float(bits >> 24)) / 255.0;
}
)";

constexpr int bandRows = 32;

float floatOfBits(std::uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Bytes that reach every value in every channel, the same for the same pixel each time.
std::uint32_t testPixel(int x, int y)
{
    std::uint32_t h = (std::uint32_t) x * 0x9E3779B1u ^ (std::uint32_t) y * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    return h ^ (h >> 15);
}

void fillTestRows(std::vector<std::uint32_t>& pixels, int width, int firstRow, int rows, int salt)
{
    pixels.resize((std::size_t) width * (std::size_t) rows);
    for (int r = 0; r < rows; ++r)
        for (int x = 0; x < width; ++x)
            pixels[(std::size_t) r * (std::size_t) width + (std::size_t) x] = testPixel(x + salt, firstRow + r);
}
} // namespace

bool Gfx::measureCompositeCoordinates(int width, int height, SoftwareComposite::Coordinates& coordinates)
{
    if (glContext == nullptr || width < 1 || height < 1)
        return false;
    auto program = makeTranslatedProgram(juce::OpenGLHelpers::translateVertexShaderToV3(gfxShaders::fullScreenVertex),
                                         coordinateBitsFragment);
    juce::OpenGLFrameBuffer target;
    if (program == nullptr || ! target.initialise(*glContext, width, height))
        return false;

    coordinates.across.assign((std::size_t) width, 0.0f);
    coordinates.rows.assign((std::size_t) height, {});
    std::vector<std::uint32_t> acrossBits((std::size_t) width);
    std::vector<std::uint32_t> band((std::size_t) width * bandRows);
    bool regular = true;
    glBindFramebuffer(GL_FRAMEBUFFER, target.getFrameBufferID());
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    program->use();
    for (int up = 0; up < 2 && regular; ++up)
    {
        glUniform1i(program->getUniformIDFromName("uUp"), up);
        drawFullScreenQuad(*program);
        for (int bottom = 0; bottom < height && regular; bottom += bandRows)
        {
            const int rows = std::min(bandRows, height - bottom);
            glReadPixels(0, bottom, width, rows, GL_RGBA, GL_UNSIGNED_BYTE, band.data());
            for (int r = 0; r < rows && regular; ++r)
            {
                const std::uint32_t* bits = band.data() + (std::size_t) r * (std::size_t) width;
                if (up == 0)
                {
                    // Across: the same value down each column.
                    if (bottom + r == 0)
                        std::copy(bits, bits + width, acrossBits.begin());
                    regular = std::equal(bits, bits + width, acrossBits.begin());
                    continue;
                }
                // Up: one value, then from some column on another, on each row.
                int split = 1;
                while (split < width && bits[split] == bits[0])
                    ++split;
                regular = std::all_of(bits + split, bits + width, [&](std::uint32_t b) { return b == bits[split]; });
                auto& row = coordinates.rows[(std::size_t) (bottom + r)];
                row.left = floatOfBits(bits[0]);
                row.right = floatOfBits(bits[std::min(split, width - 1)]);
                row.split = split;
            }
        }
    }
    for (int x = 0; x < width; ++x)
        coordinates.across[(std::size_t) x] = floatOfBits(acrossBits[(std::size_t) x]);

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glEnable(GL_BLEND);
    target.release();
    program.reset();
    return regular;
}

bool Gfx::compositeMatches(SoftwareComposite& software, int width, int height, const CardOver& card)
{
    beginTargets(width, height);
    FrameTargets& t = frame();
    if (! t.scene.isValid() || ! t.bloomA.isValid() || t.width != width || t.height != height)
        return false;

    // Random bytes in the scene and the glow, composited by the renderer...
    std::vector<std::uint32_t> pixels;
    const int glowW = t.bloomA.getWidth(), glowH = t.bloomA.getHeight();
    std::vector<std::uint32_t> glowPixels;
    fillTestRows(glowPixels, glowW, 0, glowH, width);
    glBindTexture(GL_TEXTURE_2D, t.bloomA.getTextureID());
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, glowW, glowH, GL_BGRA, GL_UNSIGNED_BYTE, glowPixels.data());
    glBindTexture(GL_TEXTURE_2D, t.scene.getTextureID());
    for (int bottom = 0; bottom < height; bottom += bandRows)
    {
        const int rows = std::min(bandRows, height - bottom);
        fillTestRows(pixels, width, bottom, rows, 0);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, bottom, width, rows, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    const CompositeValues values { { 0.11f, 0.07f, 0.05f }, 1.05f };
    glDisable(GL_BLEND);
    composite(values, sceneTarget, width, height);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_BLEND);
    if (card.texture != 0)
        blitTextureParts(card.texture, t.scene.getFrameBufferID(), width, height, *card.parts);

    // ... and by the software composite, band by band.
    software.beginFrame(reinterpret_cast<const std::uint8_t*>(glowPixels.data()), values.background, values.glow);
    std::vector<std::uint32_t> drawn((std::size_t) width * bandRows);
    bool equal = true;
    glBindFramebuffer(GL_FRAMEBUFFER, t.scene.getFrameBufferID());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    for (int bottom = 0; bottom < height && equal; bottom += bandRows)
    {
        const int rows = std::min(bandRows, height - bottom);
        fillTestRows(pixels, width, bottom, rows, 0);
        for (int r = 0; r < rows; ++r)
            software.compositeRow(reinterpret_cast<std::uint8_t*>(pixels.data() + (std::size_t) r * (std::size_t) width),
                                  bottom + r);
        glReadPixels(0, bottom, width, rows, GL_BGRA, GL_UNSIGNED_BYTE, drawn.data());
        equal = std::equal(pixels.begin(), pixels.end(), drawn.begin());
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    software.beginFrame(nullptr, values.background, values.glow);
    return equal;
}

bool Gfx::beginSoftwareComposite(SoftwareComposite& software, std::vector<std::uint8_t>& glowBgra)
{
    if (! pendingComposite)
        return false;
    glowBgra.resize((std::size_t) glowWidth() * (std::size_t) glowHeight() * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, glowFramebuffer());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, glowWidth(), glowHeight(), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, glowBgra.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    software.beginFrame(glowBgra.data(), pendingComposite->background, pendingComposite->glow);
    return true;
}

bool Gfx::prepareSoftwareComposite(int width, int height, SoftwareComposite& software, const CardOver& card)
{
    // It finishes frames in the scene: the renderer must composite in place as well.
    if (inPlaceCompositeProgram == nullptr || thresholdProgram == nullptr || blurProgram == nullptr
        || (card.texture != 0 && (card.parts == nullptr || card.rgba == nullptr)))
        return false;
    SoftwareComposite::Coordinates coordinates;
    if (! measureCompositeCoordinates(width, height, coordinates))
        return false;
    // The glow's size follows the picture's (beginTargets makes it).
    beginTargets(width, height);
    const bool prepared = software.prepare(coordinates, width, height, glowWidth(), glowHeight());
    software.setCard(card.texture != 0 ? card.rgba : nullptr);
    if (! prepared || ! compositeMatches(software, width, height, card))
    {
        software = {};
        return false;
    }
    return true;
}
} // namespace zivu
