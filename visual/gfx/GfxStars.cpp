/*
 * Finds and draws the starfield. findStars runs the star-cells program once over a float texture
 * with one texel per cell, reads the texels back, keeps the cells that hold a star and builds
 * their quads. drawStars then draws those quads into the scene framebuffer each frame, blended
 * under what the scene holds. drawStars draws nothing until findStars has run for the frame's
 * size.
 */
#include "visual/gfx/Gfx.h"

#include <vector>

namespace zivu
{
using namespace juce::gl;

void Gfx::findStars(FrameTargets& t)
{
    GfxStarfield& field = t.starfield;
    field.vertices.clear();
    // Clearing first means a missing program or an empty picture leaves no stars from an earlier
    // size.
    if (starCellsProgram == nullptr || t.width < 1 || t.height < 1)
        return;

    const int across = GfxStarfield::cellsAcross(t.width, t.height), down = GfxStarfield::cellsDown();
    GLint previousFramebuffer = 0;
    // The caller's framebuffer binding is restored at the end, whichever branch runs.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);

    GLuint texture = 0, framebuffer = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // RGBA32F keeps the offsets and hash the shader writes without eight-bit rounding.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, across, down, 0, GL_RGBA, GL_FLOAT, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);

    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
    {
        glDisable(GL_BLEND);
        glDisable(GL_SCISSOR_TEST);
        glViewport(0, 0, across, down);
        starCellsProgram->use();
        drawFullScreenQuad(*starCellsProgram);

        std::vector<float> cells((size_t) across * (size_t) down * 4);
        std::vector<GfxStarfield::Star> stars;
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, across, down, GL_RGBA, GL_FLOAT, cells.data());
        for (int y = 0; y < down; ++y)
            for (int x = 0; x < across; ++x)
            {
                const float* cell = &cells[((size_t) y * (size_t) across + (size_t) x) * 4];
                // Alpha above 0.5 marks a star; red and green are its offset in the cell, blue its
                // hash.
                if (cell[3] > 0.5f)
                    stars.push_back({ x, y, cell[0], cell[1], cell[2] });
            }
        field.buildQuads(stars, t.width, t.height);
    }
    else
    {
        error = "no float framebuffer: the starfield stays dark";
    }

    glBindFramebuffer(GL_FRAMEBUFFER, (GLuint) previousFramebuffer);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
    glEnable(GL_BLEND);
}

void Gfx::drawStars(float time, float starfield)
{
    const GfxStarfield& field = frame().starfield;
    if (starProgram == nullptr || field.vertices.empty() || ! frame().scene.isValid())
        return;

    glBindFramebuffer(GL_FRAMEBUFFER, frame().scene.getFrameBufferID());
    glViewport(0, 0, frame().width, frame().height);
    starProgram->use();
    glUniform1f(starProgram->getUniformIDFromName("uTime"), time);
    glUniform1f(starProgram->getUniformIDFromName("uStars"), starfield);

    // Under the scene: a star shows as far as the scene lets the background through, and
    // the scene's own coverage (alpha) stays as it is.
    glEnable(GL_BLEND);
    // Colour: the star is scaled by one minus the scene's alpha and added, so an opaque scene
    // pixel hides it. Alpha: zero times the source plus the destination keeps the scene's
    // coverage.
    glBlendFuncSeparate(GL_ONE_MINUS_DST_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    drawTriangles(*starProgram, field.vertices, GfxStarfield::floatsPerVertex,
                  { { "aP", 2, 0 }, { "aL", 2, 2 }, { "aS", 3, 4 } });
    // Puts back premultiplied blending for later draws before turning blending off.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_BLEND);
}
} // namespace zivu
