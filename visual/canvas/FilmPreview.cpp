/*
 * Shows the window the latest film picture in its encoded YUV 4:2:0 form. take uploads the three
 * planes into one-channel textures, which prepare makes, along with the shader program, only when
 * none exist or the picture size changes. draw binds the planes to units 0 to 2 and runs one
 * full-screen pass that turns them back into colour inside the given area. held records that a
 * picture has been uploaded, so draw does nothing until take succeeds. release drops the program
 * and textures when the context closes.
 */
#include "visual/canvas/FilmPreview.h"

#include "platform/BgraToYuv420.h"
#include "visual/gfx/Gfx.h"
#include "visual/gfx/GfxShaders.h"

namespace zivu
{
using namespace juce::gl;

namespace
{
// The rows of the planes are the picture's from the top; the pass draws bottom up.
const char* const previewFragment = R"(
uniform sampler2D uY;
uniform sampler2D uU;
uniform sampler2D uV;
varying vec2 vP;
void main()
{
    vec2 at = vec2(vP.x, 1.0 - vP.y);
    float y = 1.164384 * (texture2D(uY, at).r - 0.062745);
    float u = texture2D(uU, at).r - 0.501961;
    float v = texture2D(uV, at).r - 0.501961;
    gl_FragColor = vec4(y + 1.792741 * v, y - 0.213249 * u - 0.532909 * v, y + 2.112402 * u, 1.0);
}
)";
} // namespace

FilmPreview::~FilmPreview() = default;

bool FilmPreview::prepare(Gfx& gfx, int w, int h)
{
    if (program == nullptr)
        program = gfx.makeProgram(gfxShaders::fullScreenVertex, previewFragment);
    if (program == nullptr)
        return false;
    // planes[0] stands for all three, since they are always made and deleted together.
    if (planes[0] != 0 && w == width && h == height)
        return true;

    if (planes[0] != 0)
        glDeleteTextures(3, planes);
    glGenTextures(3, planes);
    for (int i = 0; i < 3; ++i)
    {
        // The U and V planes are half size, rounded down: a 1080 x 720 picture has 540 x 360
        // chroma planes.
        const int planeWidth = i == 0 ? w : w / 2, planeHeight = i == 0 ? h : h / 2;
        glBindTexture(GL_TEXTURE_2D, planes[i]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // This only allocates storage (the data is nullptr); take fills it with glTexSubImage2D.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, planeWidth, planeHeight, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    width = w;
    height = h;
    return true;
}

bool FilmPreview::take(Gfx& gfx, const std::vector<std::uint8_t>& yuv420, int w, int h)
{
    // The byte count is checked before any upload so that the plane walk below never reads past
    // the vector's end.
    if (w < 2 || h < 2 || yuv420.size() != yuv420Bytes(w, h) || ! prepare(gfx, w, h))
        return false;

    const std::uint8_t* plane = yuv420.data();
    // One-byte rows of odd width are not four-byte aligned, so the rows are read packed; the
    // default of 4 is restored afterwards.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int i = 0; i < 3; ++i)
    {
        const int planeWidth = i == 0 ? w : w / 2, planeHeight = i == 0 ? h : h / 2;
        glBindTexture(GL_TEXTURE_2D, planes[i]);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, planeWidth, planeHeight, GL_RED, GL_UNSIGNED_BYTE, plane);
        // The planes lie one after another: for a 4 x 2 picture, Y takes bytes 0 to 7, U is 2 x 1
        // at byte 8, and V starts at byte 10.
        plane += (std::size_t) planeWidth * (std::size_t) planeHeight;
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    held = true;
    return true;
}

bool FilmPreview::draw(Gfx& gfx, unsigned framebuffer, juce::Rectangle<int> area, int frameHeight)
{
    if (! held || program == nullptr || area.isEmpty())
        return false;

    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // GL's viewport counts rows from the bottom: an area at y 10 and 100 tall in a 600-row frame
    // starts at row 600 - 110 = 490.
    glViewport(area.getX(), frameHeight - area.getBottom(), area.getWidth(), area.getHeight());
    // With scissor and blending off, the opaque pass covers the whole area; blending is switched
    // back on at the end, whatever its state was before.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    program->use();
    const char* const samplers[3] = { "uY", "uU", "uV" };
    for (int i = 0; i < 3; ++i)
    {
        glActiveTexture((GLenum) (GL_TEXTURE0 + i));
        glBindTexture(GL_TEXTURE_2D, planes[i]);
        program->setUniform(samplers[i], i);
    }
    gfx.drawFullScreenQuad(*program);
    for (int i = 2; i >= 0; --i)
    {
        glActiveTexture((GLenum) (GL_TEXTURE0 + i));
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glEnable(GL_BLEND);
    return true;
}

void FilmPreview::release()
{
    program.reset();
    if (planes[0] != 0)
        glDeleteTextures(3, planes);
    // Zeroed so that prepare on the next context makes new textures instead of reusing stale
    // names.
    planes[0] = planes[1] = planes[2] = 0;
    width = height = 0;
    held = false;
}
} // namespace zivu
