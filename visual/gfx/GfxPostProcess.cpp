/*
 * Ends a frame. After the last batch is flushed, a recording renderer only stores the frame's
 * look, while a drawing one builds the glow from the scene and composites it. The bloom is a
 * threshold pass into bloomA followed by two rounds of blur, horizontal into bloomB and then
 * vertical back into bloomA, so the glow ends in bloomA, which composite reads. Stars go into the
 * scene only after that. The composite runs on the GPU at once, or waits in pendingComposite when
 * compositing on the CPU and the scene matches the target's size.
 */
#include "visual/gfx/Gfx.h"

#include "visual/gfx/GfxLookDefaults.h"

#include <algorithm>

namespace zivu
{
using namespace juce::gl;

namespace
{
constexpr float bloomThreshold = 0.1f;
constexpr int blurIterations = 2;
} // namespace

// Returns false, binding nothing, for an invalid target; otherwise it binds the target, a viewport
// of its size, the program, and source on unit 0 as uTex.
bool Gfx::beginPass(juce::OpenGLFrameBuffer& into, juce::OpenGLShaderProgram& program, unsigned source)
{
    if (! into.isValid())
        return false;

    glBindFramebuffer(GL_FRAMEBUFFER, into.getFrameBufferID());
    glViewport(0, 0, into.getWidth(), into.getHeight());
    program.use();
    glUniform1i(program.getUniformIDFromName("uTex"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, source);
    return true;
}

void Gfx::endFrame(const Palette& palette, float glow, float time, float starfield,
                   unsigned targetFramebuffer, int width, int height)
{
    // Non-finite look values are replaced here, before they reach either the record or the GPU.
    glow = finiteOr(glow, defaultGlow);
    time = finiteOr(time, 0.0f);
    starfield = finiteOr(starfield, defaultStarfield);

    // Hands on the frame's last geometry before ending, when recording too.
    flush();
    if (recording != nullptr)
    {
        recording->endFrame({ palette, glow, time, starfield, width, height });
        return;
    }
    if (! drawing)
        return;
    glDisable(GL_SCISSOR_TEST);
    if (frame().scene.isValid())
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The full-screen passes overwrite their targets, so blending stays off until the end.
    glDisable(GL_BLEND);

    // Without all three programs there is no bloom, stars or composite; only the state reset at
    // the end runs.
    if (thresholdProgram != nullptr && blurProgram != nullptr && compositeProgram != nullptr)
    {
        if (beginPass(frame().bloomA, *thresholdProgram, frame().scene.getTextureID()))
        {
            glUniform1f(thresholdProgram->getUniformIDFromName("uThresh"), bloomThreshold);
            drawFullScreenQuad(*thresholdProgram);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }

        const GLint direction = blurProgram->getUniformIDFromName("uDir");
        // One texel of bloomA, for example 1/480 for a width of 480; a zero size gives a step of 0
        // instead of a division by zero.
        const float stepX = frame().bloomA.getWidth() > 0 ? 1.0f / (float) frame().bloomA.getWidth() : 0.0f;
        const float stepY = frame().bloomA.getHeight() > 0 ? 1.0f / (float) frame().bloomA.getHeight() : 0.0f;
        for (int i = 0; i < blurIterations; ++i)
        {
            if (beginPass(frame().bloomB, *blurProgram, frame().bloomA.getTextureID()))
            {
                glUniform2f(direction, stepX, 0.0f);
                drawFullScreenQuad(*blurProgram);
            }
            if (beginPass(frame().bloomA, *blurProgram, frame().bloomB.getTextureID()))
            {
                glUniform2f(direction, 0.0f, stepY);
                drawFullScreenQuad(*blurProgram);
            }
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }

        // After the bloom read the scene: stars are background, they do not glow.
        if (starfield > 0.0f)
            drawStars(time, starfield);

        // Stored as b, g, r; composite passes them back reversed, so uBg receives r, g, b.
        const CompositeValues values { { palette.background.b, palette.background.g, palette.background.r }, glow };
        if (compositeOnCpu && frame().scene.isValid() && frame().width == width && frame().height == height)
            pendingComposite = values; // the scene and the glow wait for the CPU
        else
            composite(values, targetFramebuffer, width, height);
    }

    // Restores texture unit 0 and the blending turned off above, for the drawing that follows.
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_BLEND);
}

void Gfx::composite(const CompositeValues& values, unsigned targetFramebuffer, int width, int height)
{
    // In place where the scene can be fetched: the picture is made in the scene and
    // copied to the target (a plain copy between framebuffers of one size).
    const bool inPlace = inPlaceCompositeProgram != nullptr && frame().scene.isValid() && frame().width == width
                      && frame().height == height;
    juce::OpenGLShaderProgram& program = inPlace ? *inPlaceCompositeProgram : *compositeProgram;
    glBindFramebuffer(GL_FRAMEBUFFER, inPlace ? frame().scene.getFrameBufferID() : targetFramebuffer);
    glViewport(0, 0, width, height);
    program.use();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, inPlace ? 0 : frame().scene.getTextureID());
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, frame().bloomA.getTextureID());
    glUniform1i(program.getUniformIDFromName("uScene"), 0);
    glUniform1i(program.getUniformIDFromName("uBloom"), 1);
    glUniform3f(program.getUniformIDFromName("uBg"), values.background[2], values.background[1], values.background[0]);
    glUniform1f(program.getUniformIDFromName("uGlow"), values.glow);
    drawFullScreenQuad(program);

    // A one-to-one nearest copy of the finished scene into the target, which is then left bound.
    if (inPlace && targetFramebuffer != sceneTarget)
    {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, frame().scene.getFrameBufferID());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, targetFramebuffer);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, targetFramebuffer);
    }
}
} // namespace zivu
