/*
 * Turns the batched geometry of GfxBatch into OpenGL draws, or, depending on setOutput, sends it
 * into a GfxRecord or nowhere. setUpGL builds the programs, the vertex buffer and the font atlas.
 * beginFrame binds and clears one of two framebuffer sets, each kept for one frame size. Each
 * flush reaches drawBatch, which uploads new glyph rows and then draws the vertex runs, using one
 * program per mode where that program exists. Texture and scissor calls follow the same three-way
 * routing, and textures made while recording get names counted from nextRecordedTexture. destroyGL
 * frees the GL objects while the context is still current.
 */
#include "visual/gfx/Gfx.h"

#include "visual/gfx/GfxFontAtlas.h"
#include "visual/gfx/GfxShaders.h"

#include <algorithm>
#include <cstdint>

namespace zivu
{
using namespace juce::gl;

Gfx::~Gfx()
{
    // With a context current, resetting the programs destroys them through their own destructors.
    if (juce::OpenGLHelpers::isContextActive())
    {
        releasePrograms();
        return;
    }
    // Without a current context the programs' GL names cannot be freed, and the context
    // they refer to may be gone: let go of them without touching GL (destroyGL, which the
    // owner calls while the context closes, is the normal path).
    for (auto* program : { &batchProgram, &blurProgram, &compositeProgram, &thresholdProgram, &flipProgram,
                          &starCellsProgram, &starProgram })
        (void) program->release();
    // The per-mode programs and the optional in-place composite are let go in the same way as the
    // fixed ones above.
    for (auto& program : modePrograms)
        (void) program.release();
    (void) inPlaceCompositeProgram.release();
}

namespace
{
// Every batch program shares one attribute layout, set up once per flush.
constexpr const char* batchAttributeNames[] = { "aPos", "aCol", "aUv", "aF" };
} // namespace

// Both sources are translated to the context's GLSL version with JUCE's helpers and then built as
// makeTranslatedProgram builds them, with failures reported in `error` the same way.
std::unique_ptr<juce::OpenGLShaderProgram> Gfx::makeProgram(const char* vertexSource, const char* fragmentSource,
                                                            bool batchAttributes)
{
    return makeTranslatedProgram(juce::OpenGLHelpers::translateVertexShaderToV3(vertexSource),
                                 juce::OpenGLHelpers::translateFragmentShaderToV3(fragmentSource), batchAttributes);
}

std::unique_ptr<juce::OpenGLShaderProgram> Gfx::makeTranslatedProgram(const juce::String& vertexSource,
                                                                      const juce::String& fragmentSource,
                                                                      bool batchAttributes)
{
    // There is nothing to compile on until setUpGL stores a context, so no program is returned and
    // error gets a fixed text.
    if (glContext == nullptr)
    {
        error = "no GL context";
        return {};
    }

    auto program = std::make_unique<juce::OpenGLShaderProgram>(*glContext);
    if (program->addVertexShader(vertexSource) && program->addFragmentShader(fragmentSource))
    {
        // Attribute bindings only take effect at link time, so they go between compiling and
        // link(). They pin aPos, aCol, aUv and aF to locations 0 to 3, which match the defaults of
        // positionAttribute and the three after it.
        if (batchAttributes)
            for (GLuint i = 0; i < (GLuint) std::size(batchAttributeNames); ++i)
                glBindAttribLocation(program->getProgramID(), i, batchAttributeNames[i]);
        if (program->link())
            return program;
    }

    // This is reached when either shader fails to compile or link fails. The program's log goes
    // into error, and the half-built program is destroyed on return.
    error = program->getLastError();
    return {};
}

// The context is stored before initGL because makeProgram compiles on it. A failing initGL returns
// false before any buffer or atlas is made.
bool Gfx::setUpGL(juce::OpenGLContext& context, const Gfx* atlasOf)
{
    glContext = &context;
    if (! initGL())
        return false;
    // The guard keeps a repeated setUpGL from generating a second buffer name over a live one.
    if (vertexBuffer == 0)
        glGenBuffers(1, &vertexBuffer);
    if (atlasOf == nullptr)
    {
        buildFontAtlas();
        return true;
    }
    // Another renderer's atlas, rasterised on the message thread: uploaded, and then let go.
    preparedAtlas = atlasOf->preparedAtlas;
    preparedAtlasPixels = atlasOf->preparedAtlasPixels;
    // An empty copy, from a renderer that never prepared an atlas, skips the build, because
    // buildFontAtlas would otherwise rasterise fonts on this thread.
    if (! preparedAtlasPixels.empty())
        buildFontAtlas();
    // Swapping with an empty vector frees the copied pixels' memory, which clear() would keep as
    // capacity. preparedAtlas itself is kept.
    std::vector<std::uint8_t>().swap(preparedAtlasPixels);
    return true;
}

bool Gfx::initGL()
{
    // batchProgram is the fallback for every mode without its own program, and its attribute
    // locations are read below, so its failure ends set-up at once.
    batchProgram = makeProgram(gfxShaders::batchVertex, gfxShaders::batchFragment, true);
    if (batchProgram == nullptr)
        return false;
    // Mode programs are optional. One that fails to build stays null, its modeUniforms entry is
    // not filled, and useBatchProgram then draws that mode with batchProgram. Their mode uniform
    // is -1 because the mode is fixed in their source.
    for (int mode = 0; mode < gfxModeCount; ++mode)
    {
        auto& program = modePrograms[(size_t) mode];
        program = makeProgram(gfxShaders::batchVertex, gfxShaders::batchFragmentForMode(mode).c_str(), true);
        if (program != nullptr)
            modeUniforms[(size_t) mode] = { glGetUniformLocation(program->getProgramID(), "uSize"), -1,
                                            glGetUniformLocation(program->getProgramID(), "uTex") };
    }

    const GLuint id = batchProgram->getProgramID();
    // After the bindings in makeTranslatedProgram these read back as 0 to 3. An attribute the
    // linker dropped reads -1, and drawLists skips it.
    positionAttribute = glGetAttribLocation(id, "aPos");
    colourAttribute = glGetAttribLocation(id, "aCol");
    uvAttribute = glGetAttribLocation(id, "aUv");
    featherAttribute = glGetAttribLocation(id, "aF");
    batchUniforms = { glGetUniformLocation(id, "uSize"), glGetUniformLocation(id, "uMode"),
                      glGetUniformLocation(id, "uTex") };

    thresholdProgram = makeProgram(gfxShaders::fullScreenVertex, gfxShaders::thresholdFragment);
    blurProgram = makeProgram(gfxShaders::fullScreenVertex, gfxShaders::blurFragment);
    compositeProgram = makeProgram(gfxShaders::fullScreenVertex, gfxShaders::compositeFragment().c_str());
    {
        // Optional: without it the composite reads the scene as a texture.
        const auto kept = error;
        // The in-place fragment text is already complete for the context, so only the vertex
        // shader is translated. Restoring error afterwards keeps a missing framebuffer fetch from
        // replacing the log of an earlier failure.
        inPlaceCompositeProgram = makeTranslatedProgram(
            juce::OpenGLHelpers::translateVertexShaderToV3(gfxShaders::fullScreenVertex),
            gfxShaders::inPlaceCompositeFragment());
        error = kept;
    }
    flipProgram = makeProgram(gfxShaders::fullScreenVertex, gfxShaders::flipFragment);
    starCellsProgram = makeProgram(gfxShaders::fullScreenVertex, gfxShaders::starCellsFragment);
    starProgram = makeProgram(gfxShaders::starVertex, gfxShaders::starFragment);
    // batchProgram was checked above. Together with these six it makes up the seven required
    // programs, while the mode programs and the in-place composite may be absent.
    return thresholdProgram != nullptr && blurProgram != nullptr && compositeProgram != nullptr
        && flipProgram != nullptr && starCellsProgram != nullptr && starProgram != nullptr;
}

void Gfx::prepareFontAtlas()
{
    // The layout is computed first because rasterising draws into the places it chose, and both
    // steps use the same face list.
    const auto atlasFaces = atlasFonts();
    preparedAtlas = layoutFontAtlas(atlasFaces);
    preparedAtlasPixels = rasteriseFontAtlas(preparedAtlas, atlasFaces);
}

void Gfx::buildFontAtlas()
{
    // Pixels that are already present, prepared on the message thread or copied in setUpGL, are
    // used as they are; otherwise the atlas is made here.
    if (preparedAtlasPixels.empty())
        prepareFontAtlas();
    const FontAtlasLayout& layout = preparedAtlas;
    const std::vector<std::uint8_t>& pixels = preparedAtlasPixels;
    // If the pixels are still empty after preparing, there is no atlas: fonts, glyph data and both
    // textures stay as they were.
    if (pixels.empty())
        return;
    // The CPU-side tables are replaced only once the upload below is certain, so they change
    // together with the texture they index.
    fonts = layout.faces;
    glyphOutlines = layout.outlines;
    glyphs.useFaceFiles(layout.files);

    const auto makeTexture = [](unsigned& texture, int width, int height, GLint filter, const std::uint8_t* rgba)
    {
        // Any earlier texture is deleted first, so running set-up again does not leave the old
        // name allocated.
        if (texture != 0)
            glDeleteTextures(1, &texture);
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Unpack alignment is set to 1 for the tightly packed rows and then put back to the value
        // read, so the upload leaves GL's pixel-store state as it found it.
        GLint previousAlignment = 4;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &previousAlignment);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        glPixelStorei(GL_UNPACK_ALIGNMENT, previousAlignment);
    };
    // The atlas is FontAtlasLayout::width wide and as tall as the layout, and is sampled linearly,
    // unlike the glyph cache below.
    makeTexture(fontAtlas, FontAtlasLayout::width, layout.height, GL_LINEAR, pixels.data());
    // Glyphs made at their size are drawn texel for pixel: sampled as they are.
    const std::vector<std::uint8_t> clearGlyphs((size_t) GlyphCache::width * GlyphCache::height * 4, 0);
    makeTexture(glyphTexture, GlyphCache::width, GlyphCache::height, GL_NEAREST, clearGlyphs.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    // The cache is emptied so that no glyph is listed as present in the new blank texture.
    glyphs.clear();
}

void Gfx::sendGlyphs()
{
    // While recording, rows go to the record and otherwise to the texture. takeRows returns the
    // rows made since that reader last took them.
    const auto rows = glyphs.takeRows(recording != nullptr ? GlyphCache::Reader::recording : GlyphCache::Reader::texture);
    if (! rows.empty())
        writeTexture(glyphTexture, 0, rows.top, GlyphCache::width, rows.bottom - rows.top, glyphs.pixelRow(rows.top));
}

void Gfx::releasePrograms()
{
    // Resetting needs the context current, which is why the destructor checks for one and
    // destroyGL runs while the context closes.
    batchProgram.reset();
    for (auto& program : modePrograms)
        program.reset();
    blurProgram.reset();
    compositeProgram.reset();
    inPlaceCompositeProgram.reset();
    thresholdProgram.reset();
    flipProgram.reset();
    starCellsProgram.reset();
    starProgram.reset();
}

void Gfx::destroyGL()
{
    releasePrograms();
    // Each name is zeroed afterwards, so a later setUpGL generates a fresh buffer and a repeated
    // destroyGL finds nothing to free.
    if (vertexBuffer != 0)
        glDeleteBuffers(1, &vertexBuffer);
    if (fontAtlas != 0)
        glDeleteTextures(1, &fontAtlas);
    if (glyphTexture != 0)
        glDeleteTextures(1, &glyphTexture);
    vertexBuffer = 0;
    fontAtlas = 0;
    glyphTexture = 0;
    glyphs.clear();
    // Textures made while playing records are this context's names. They go through deleteTexture,
    // which follows the setOutput routing, and then the mapping is forgotten.
    for (const auto& played : playedTextures)
        deleteTexture(played.second);
    playedTextures.clear();
    for (auto& t : targets)
    {
        t.scene.release();
        t.bloomA.release();
        t.bloomB.release();
        t.starfield = {};
        // A width of 0 makes beginTargets' size test fail, so the next frame re-creates both sets.
        t.width = t.height = 0;
    }
    // A size of 0 marks that no targets exist until beginFrame makes them.
    bufferWidth = 0;
    bufferHeight = 0;
}

void Gfx::beginFrame(int width, int height)
{
    // Recording takes precedence over drawing. The record is given this renderer's atlas and glyph
    // texture names before its frame starts.
    if (recording != nullptr)
    {
        recording->fontAtlas = fontAtlas;
        recording->glyphTexture = glyphTexture;
        recording->beginFrame(width, height);
    }
    else if (drawing)
    {
        beginTargets(width, height);
        // A composite left for the CPU by the previous frame is dropped once a new frame starts.
        pendingComposite.reset();
    }
    // The view size and the emptied batch are set on every path, including output off, so geometry
    // is built the same way in all three.
    viewWidth = width;
    viewHeight = height;
    vertices.clear();
    commands.clear();
    additive = false;
}

void Gfx::beginTargets(int width, int height)
{
    // A set is reused only if it has exactly this size and a live scene framebuffer.
    const auto matches = [&](const FrameTargets& t) { return t.width == width && t.height == height && t.scene.isValid(); };
    if (! matches(frame()))
    {
        // On a miss the other set is tried, and only if it misses too is the now-current set
        // rebuilt. For example, after a 1920x1080 frame in set 0, a 640x360 frame rebuilds set 1;
        // the next 1920x1080 frame misses set 1 and finds set 0 unchanged.
        const int other = 1 - currentTarget;
        currentTarget = other;
        // Without a context nothing can be made, so the mismatched set stays current at its old
        // size.
        if (! matches(frame()) && glContext != nullptr)
        {
            auto& t = frame();
            t.scene.release();
            t.scene.initialise(*glContext, width, height);
            t.bloomA.release();
            t.bloomB.release();
            // The bloom buffers are a quarter of the frame each way, at least 4: 1920x1080 gives
            // 480x270, and 10x10 gives 4x4.
            const int bloomWidth = glowExtent(width), bloomHeight = glowExtent(height);
            t.bloomA.initialise(*glContext, bloomWidth, bloomHeight);
            t.bloomB.initialise(*glContext, bloomWidth, bloomHeight);
            t.width = width;
            t.height = height;
            // The stars depend on the size, so they are found again for each rebuilt set.
            findStars(t);
        }
    }
    // The size is read from the set actually current, which can differ from width and height when
    // there was no context to rebuild with.
    bufferWidth = frame().width;
    bufferHeight = frame().height;

    // With no valid scene, drawing goes to whatever framebuffer is already bound.
    if (frame().scene.isValid())
        glBindFramebuffer(GL_FRAMEBUFFER, frame().scene.getFrameBufferID());
    glViewport(0, 0, width, height);
    // The scissor is off so the whole frame is cleared to transparent black. Blending is on for
    // the batch and depth testing off.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
}

void Gfx::drawBatch()
{
    // Glyph rows are sent before the runs that sample them. With output off, nothing is sent and
    // flush drops the batch.
    if (recording != nullptr)
    {
        sendGlyphs();
        recording->takeBatch(vertices, commands);
    }
    else if (drawing)
    {
        sendGlyphs();
        drawLists(vertices, commands);
    }
}

void Gfx::drawLists(const std::vector<float>& batchVertices, const std::vector<DrawCommand>& runs)
{
    // Without the batch program or the buffer, or with no vertices, the runs go undrawn.
    if (batchProgram == nullptr || vertexBuffer == 0 || batchVertices.empty())
        return;

    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    // The whole batch is uploaded once as stream data because it is rewritten on every flush, and
    // each run indexes into it.
    glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr) (batchVertices.size() * sizeof(float)), batchVertices.data(),
                 GL_STREAM_DRAW);

    struct Attribute
    {
        int location, floats, byteOffset;
    };
    // The byte offsets follow the nine floats pushVertex writes per vertex: x,y at byte 0, r,g,b,a
    // at 8, u,v at 24 and the feather at 32.
    const Attribute attributes[] = { { positionAttribute, 2, 0 }, { colourAttribute, 4, 8 },
                                     { uvAttribute, 2, 24 }, { featherAttribute, 1, 32 } };
    for (const Attribute& a : attributes)
    {
        // A location of -1 means the linker dropped that attribute, so it is skipped here and
        // again when disabling.
        if (a.location < 0)
            continue;
        glEnableVertexAttribArray((GLuint) a.location);
        glVertexAttribPointer((GLuint) a.location, a.floats, GL_FLOAT, GL_FALSE,
                              (GLsizei) (floatsPerVertex * sizeof(float)),
                              reinterpret_cast<const void*>((std::uintptr_t) a.byteOffset));
    }
    glActiveTexture(GL_TEXTURE0);

    // State is changed only where a run differs from the previous one: the program on mode, the
    // blend function on additive, and the binding on texture. The first run sets all three.
    const DrawCommand* previous = nullptr;
    for (const DrawCommand& run : runs)
    {
        if (previous == nullptr || run.mode != previous->mode)
            useBatchProgram(run.mode);
        if (previous == nullptr || run.additive != previous->additive)
            glBlendFunc(GL_ONE, run.additive != 0 ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
        if (previous == nullptr || run.texture != previous->texture)
            glBindTexture(GL_TEXTURE_2D, run.texture);
        // first and count are in floats, so dividing gives vertices: with 9 floats a vertex, first
        // 54 and count 54 draw vertices 6 to 11.
        glDrawArrays(GL_TRIANGLES, run.first / floatsPerVertex, run.count / floatsPerVertex);
        previous = &run;
    }

    for (const Attribute& a : attributes)
        if (a.location >= 0)
            glDisableVertexAttribArray((GLuint) a.location);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // The default blend function is restored for the passes after the batch, whatever the last run
    // used.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void Gfx::useBatchProgram(int mode)
{
    // A mode outside 0 to gfxModeCount-1, or one whose program failed to build, falls back to
    // batchProgram with the mode passed as uMode.
    const bool known = mode >= 0 && mode < gfxModeCount && modePrograms[(size_t) mode] != nullptr;
    auto& program = known ? *modePrograms[(size_t) mode] : *batchProgram;
    const BatchUniforms& uniforms = known ? modeUniforms[(size_t) mode] : batchUniforms;
    program.use();
    // uSize is set on every program switch because viewWidth can differ between flushes, as
    // blitTextureParts shows.
    glUniform2f(uniforms.size, (float) viewWidth, (float) viewHeight);
    // Every sampler reads unit 0, the unit drawLists makes active.
    glUniform1i(uniforms.texture, 0);
    if (! known)
        glUniform1i(uniforms.mode, mode);
}

unsigned Gfx::createTexture(int width, int height)
{
    // Empty sizes yield 0, a name that writeTexture and deleteTexture ignore.
    if (width < 1 || height < 1)
        return 0;
    if (recording != nullptr)
    {
        // Recorded names count up from GfxRecord::firstTextureName, which is how deleteTexture
        // tells them apart from this context's names.
        const unsigned name = nextRecordedTexture++;
        recording->createTexture(name, width, height);
        return name;
    }

    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The zeros make the texture start transparent; 64x32, for example, needs 8192 bytes.
    const std::vector<std::uint8_t> zeros((size_t) width * (size_t) height * 4, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, zeros.data());
    return texture;
}

void Gfx::writeTexture(unsigned texture, int x, int y, int width, int height, const std::uint8_t* rgba)
{
    if (texture == 0)
        return;
    // The same routing as every texture call: the record first, then GL only while drawing.
    if (recording != nullptr)
    {
        recording->writeTexture(texture, x, y, width, height, rgba);
        return;
    }
    if (! drawing)
        return;
    glBindTexture(GL_TEXTURE_2D, texture);
    // The alignment is set to 1 for tightly packed rows and then set to 4, GL's default, not to
    // the value it had before.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void Gfx::deleteTexture(unsigned texture)
{
    if (texture == 0)
        return;
    if (recording != nullptr)
    {
        recording->deleteTexture(texture);
        return;
    }
    // A recorded name is no texture of this context.
    if (! drawing || texture >= GfxRecord::firstTextureName)
        return;
    const GLuint name = texture;
    glDeleteTextures(1, &name);
}

void Gfx::scissor(int left, int bottom, int width, int height)
{
    if (recording != nullptr)
    {
        recording->scissor(left, bottom, width, height);
        return;
    }
    if (! drawing)
        return;
    // GL's origin is at the bottom left, so bottom counts rows up from the frame's lower edge.
    glEnable(GL_SCISSOR_TEST);
    glScissor(left, bottom, width, height);
}

void Gfx::noScissor()
{
    if (recording != nullptr)
        recording->noScissor();
    else if (drawing)
        glDisable(GL_SCISSOR_TEST);
}

void Gfx::blitTexture(unsigned texture, unsigned framebuffer, int width, int height)
{
    // The whole texture is drawn as one part.
    blitTextureParts(texture, framebuffer, width, height, { { 0, 0, width, height } });
}

void Gfx::blitTextureParts(unsigned texture, unsigned framebuffer, int width, int height,
                           const std::vector<juce::Rectangle<int>>& parts)
{
    if (texture == 0 || width < 1 || height < 1)
        return;

    // The pending batch is drawn into the current target before the framebuffer changes, so it
    // does not end up in framebuffer.
    flush();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);

    // The view size is swapped for the target's so the quads' pixel coordinates map onto it, and
    // restored after the second flush has drawn them.
    const int previousWidth = viewWidth, previousHeight = viewHeight;
    viewWidth = width;
    viewHeight = height;
    // additive false gives the parts normal blending, and currentMode -1 makes the first
    // drawTexture open a fresh run.
    additive = false;
    currentMode = -1;
    const float w = (float) width, h = (float) height;
    // Each part's texture coordinates are its rectangle divided by the full size. For example,
    // part (100,50,200,100) in 400x200 samples u 0.25 to 0.75 and v 0.25 to 0.75.
    for (const auto& part : parts)
        drawTexture(texture, (float) part.getX(), (float) part.getY(), (float) part.getWidth(), (float) part.getHeight(),
                    (float) part.getX() / w, (float) part.getY() / h, (float) part.getRight() / w,
                    (float) part.getBottom() / h, { 1.0f, 1.0f, 1.0f }, 1.0f);
    flush();
    viewWidth = previousWidth;
    viewHeight = previousHeight;
}

void Gfx::drawFullScreenQuad(juce::OpenGLShaderProgram& program)
{
    // Two triangles cover clip space from -1 to 1 at two floats a vertex, and the static vector is
    // built only once.
    static const std::vector<float> corners { -1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1 };
    drawTriangles(program, corners, 2, { { "aP", 2, 0 } });
}

void Gfx::drawTriangles(juce::OpenGLShaderProgram& program, const std::vector<float>& floats, int floatsPerVertex,
                        std::initializer_list<VertexAttribute> attributes)
{
    // Nothing is drawn when the program lacks the first attribute, which is taken as the position.
    if (vertexBuffer == 0 || floats.empty() || floatsPerVertex < 1 || attributes.size() == 0
        || glGetAttribLocation(program.getProgramID(), attributes.begin()->name) < 0)
        return;

    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr) (floats.size() * sizeof(float)), floats.data(), GL_STREAM_DRAW);
    // The stride is in bytes, while each attribute's offset counts floats and is turned into bytes
    // below.
    const GLsizei stride = floatsPerVertex * (GLsizei) sizeof(float);
    for (const VertexAttribute& a : attributes)
        if (const GLint location = glGetAttribLocation(program.getProgramID(), a.name); location >= 0)
        {
            glEnableVertexAttribArray((GLuint) location);
            glVertexAttribPointer((GLuint) location, a.floats, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>((size_t) a.offset * sizeof(float)));
        }
    // The vertex count is floats divided by floatsPerVertex, rounded down: 12 floats at 2 a vertex
    // draw the 6 vertices of the full-screen quad.
    glDrawArrays(GL_TRIANGLES, 0, (GLsizei) (floats.size() / (size_t) floatsPerVertex));
    // The arrays are disabled again and the buffer unbound, the same clean-up drawLists does.
    for (const VertexAttribute& a : attributes)
        if (const GLint location = glGetAttribLocation(program.getProgramID(), a.name); location >= 0)
            glDisableVertexAttribArray((GLuint) location);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}
} // namespace zivu
