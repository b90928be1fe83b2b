#pragma once

#include "visual/gfx/GfxBatch.h"
#include "visual/gfx/GfxFontAtlas.h"
#include "visual/gfx/GfxRecord.h"
#include "visual/gfx/GfxStarfield.h"
#include "visual/gfx/SoftwareComposite.h"
#include "visual/Palette.h"

#include <juce_opengl/juce_opengl.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace zivu
{
// The batched 2D renderer every tile draws through: the geometry of GfxBatch plus the GL
// objects that draw it, the scene and bloom framebuffers and the end-of-frame composite
// (bloom, vignetted background, starfield).
//
// Render thread only, with `context` current for every call except the geometry
// primitives. Between setUpGL and destroyGL the GL objects exist; before setUpGL every GL
// name is 0 and every program is absent. Sizes are pixels.
class Gfx : public GfxBatch
{
public:
    Gfx() = default;
    ~Gfx() override;

    // Builds every GL object on `context`, which the caller has made current and keeps
    // current for the renderer's calls: the programs, the vertex buffer and the font atlas
    // (the one prepared here, or a copy of atlasOf's prepared one, which is then not kept).
    // True when the programs exist; the atlas exists when fontAtlas is not 0.
    bool setUpGL(juce::OpenGLContext& context, const Gfx* atlasOf = nullptr);
    // A linked program from old-style sources, or none; lastError() keeps the log. With
    // batchAttributes the batch attributes get the locations of batchAttributeNames.
    std::unique_ptr<juce::OpenGLShaderProgram> makeProgram(const char* vertexSource, const char* fragmentSource,
                                                           bool batchAttributes = false);
    // The same from sources that need no translation (complete texts for the context).
    std::unique_ptr<juce::OpenGLShaderProgram> makeTranslatedProgram(const juce::String& vertexSource,
                                                                     const juce::String& fragmentSource,
                                                                     bool batchAttributes = false);
    // Measures and rasterises the atlas with the framework's fonts. Call it on the message
    // thread before the context starts: the framework's font engine must not be used from
    // two threads at once.
    void prepareFontAtlas();
    // Frees every GL object; the next beginFrame re-creates the framebuffers.
    void destroyGL();

    // Starts a frame into `scene`, re-creating the framebuffers when the size changed.
    void beginFrame(int width, int height);
    // Flushes, runs the bloom and composites scene, bloom and background into target (or
    // leaves the composite to the CPU: setCompositeOnCpu). Non-finite glow, time or starfield
    // read as their defaults.
    void endFrame(const Palette& palette, float glow, float time, float starfield,
                  unsigned targetFramebuffer, int width, int height);
    // As endFrame's target where the composite runs in place (compositesInPlace): the
    // picture stays in the frame's scene, sceneFramebuffer, and is not copied anywhere.
    static constexpr unsigned sceneTarget = ~0u;
    bool compositesInPlace() const { return inPlaceCompositeProgram != nullptr; }
    unsigned sceneFramebuffer() { return frame().scene.getFrameBufferID(); }
    // The context setUpGL was given (null before).
    juce::OpenGLContext* context() const { return glContext; }
    // Where the GL side of the frames goes: with draw false nothing reaches GL (frames are
    // built: the batch fills and empties, contents move on; beginFrame, the batch's draws,
    // the scissor, endFrame and the texture operations make no GL call); with a record it
    // goes into the record instead, to be played on another context (play), and textures
    // made meanwhile get recorded names.
    void setOutput(bool draw, GfxRecord* record)
    {
        drawing = draw;
        recording = record;
    }
    // The log of the last program that failed to build, or another set-up fault.
    const juce::String& lastError() const { return error; }

    // What the last pass of a frame puts under and over the scene: the background (blue,
    // green, red) and the glow's strength.
    struct CompositeValues
    {
        float background[3];
        float glow;
    };
    // When set, a frame drawn at the scene's size ends before its last pass: the scene
    // keeps the frame without background and glow, and the glow and the values a
    // SoftwareComposite finishes it with wait for beginSoftwareComposite.
    void setCompositeOnCpu(bool onCpu) { compositeOnCpu = onCpu; }
    // Prepares the software composite for frames of width x height and the glow this
    // renderer makes for them, with a title card over each (straight RGBA, top row first,
    // kept by the caller; null: none). False when the size is empty.
    bool prepareSoftwareComposite(int width, int height, SoftwareComposite& composite, const std::uint8_t* cardRgba);
    // After a frame left for the CPU: reads its glow back into glowBgra
    // (kept by the caller while the frame's rows are composited) and begins the software
    // composite's frame with it. False, and nothing read, when the renderer finished the frame.
    bool beginSoftwareComposite(SoftwareComposite& composite, std::vector<std::uint8_t>& glowBgra);

    // A cleared width x height RGBA texture (linear, wraps in s, clamped in t).
    unsigned createTexture(int width, int height);
    // Whether tiles may make textures of their own now: while drawing with a context, or
    // while recording.
    bool makesTextures() const { return recording != nullptr || (drawing && glContext != nullptr); }
    // Writes width x height RGBA pixels (rows from 0, tightly packed) into a texture made
    // by createTexture at (x, y); ignores 0.
    void writeTexture(unsigned texture, int x, int y, int width, int height, const std::uint8_t* rgba);
    // Deletes a texture made by createTexture; ignores 0.
    void deleteTexture(unsigned texture);

    // Limits drawing to the box (GL rows from the bottom of the frame) until noScissor.
    void scissor(int left, int bottom, int width, int height);
    void noScissor();

    // Draws a recorded frame (draw true) into targetFramebuffer, or, with draw false, only
    // makes, writes and deletes its textures so that they stay those of the recording for
    // the frames drawn after it. Every record of the recording must be played, in order.
    void play(const GfxRecord& record, bool draw, unsigned targetFramebuffer);

    // Draws texture over the whole framebuffer, its first row at the top; ignores 0.
    void blitTexture(unsigned texture, unsigned framebuffer, int width, int height);
    // The same for the given parts only (pixel rectangles, top left origin), each part of
    // the texture where it would be in the whole: for a texture clear outside them, the
    // pixels of the whole for the work of the parts.
    void blitTextureParts(unsigned texture, unsigned framebuffer, int width, int height,
                          const std::vector<juce::Rectangle<int>>& parts);
    // Draws the six corners of the clip square with the current program's attribute "aP";
    // the caller has made program current and set its uniforms.
    void drawFullScreenQuad(juce::OpenGLShaderProgram& program);
    // One float attribute of interleaved vertices: its name, its floats, its first float.
    struct VertexAttribute
    {
        const char* name;
        int floats, offset;
    };
    // Uploads `floats` (floatsPerVertex a vertex) to vertexBuffer and draws them as triangles
    // with program's attributes, the first of which (the position) it must have; the
    // caller has made program current and set its uniforms.
    void drawTriangles(juce::OpenGLShaderProgram& program, const std::vector<float>& floats, int floatsPerVertex,
                       std::initializer_list<VertexAttribute> attributes);

protected:
    void drawBatch() override;

private:
    // Tests look at the GL objects through this.
    friend struct GfxInternals;

    int bufferWidth = 0, bufferHeight = 0; // size of the current frame's targets, 0 until beginFrame made them
    juce::OpenGLContext* glContext = nullptr;
    bool drawing = true;              // see setOutput
    GfxRecord* recording = nullptr;   // see setOutput
    bool compositeOnCpu = false;      // see setCompositeOnCpu
    std::optional<CompositeValues> pendingComposite; // set by a frame left for the CPU
    std::unique_ptr<juce::OpenGLShaderProgram> batchProgram, blurProgram, compositeProgram,
        thresholdProgram, flipProgram, starCellsProgram, starProgram;
    // batchProgram with its mode fixed, one per mode; a run draws with its mode's program
    // when it exists (the same picture for less work per pixel) and with batchProgram
    // otherwise.
    std::array<std::unique_ptr<juce::OpenGLShaderProgram>, gfxModeCount> modePrograms;
    // The composite computed in place over the scene (framebuffer fetch), absent where the
    // context cannot fetch; endFrame then uses compositeProgram.
    std::unique_ptr<juce::OpenGLShaderProgram> inPlaceCompositeProgram;
    unsigned vertexBuffer = 0;
    int positionAttribute = 0, colourAttribute = 1, uvAttribute = 2, featherAttribute = 3;
    // The scene and bloom framebuffers and the stars of one frame size. Two sets are kept, so
    // that drawing alternately at two sizes (a film frame and the window picture) re-creates
    // nothing.
    struct FrameTargets
    {
        juce::OpenGLFrameBuffer scene, bloomA, bloomB;
        GfxStarfield starfield;
        int width = 0, height = 0;
    };
    std::array<FrameTargets, 2> targets;
    int currentTarget = 0;
    FrameTargets& frame() { return targets[(size_t) currentTarget]; }
    juce::String error;
    FontAtlasLayout preparedAtlas;
    std::vector<std::uint8_t> preparedAtlasPixels;


    struct BatchUniforms
    {
        int size = -1, mode = -1, texture = -1;
    };
    BatchUniforms batchUniforms;
    unsigned nextRecordedTexture = GfxRecord::firstTextureName;
    std::vector<std::pair<unsigned, unsigned>> playedTextures; // recorded name, this context's texture
    std::vector<DrawCommand> playedRuns;
    std::array<BatchUniforms, gfxModeCount> modeUniforms;

    // Builds the seven programs (replacing earlier ones); true when all seven exist.
    bool initGL();
    // Fills `fonts` and uploads `fontAtlas` from the prepared atlas (preparing it here when
    // that was not done); makes `glyphTexture` anew, with no glyph in it.
    void buildFontAtlas();
    unsigned glowFramebuffer() { return frame().bloomA.getFrameBufferID(); }
    int glowWidth() { return frame().bloomA.getWidth(); }
    int glowHeight() { return frame().bloomA.getHeight(); }
    // Makes the program for mode current with the frame's uniforms.
    void useBatchProgram(int mode);

    void releasePrograms();
    // Draws a batch's vertices and runs with the batch programs.
    void drawLists(const std::vector<float>& batchVertices, const std::vector<DrawCommand>& runs);
    // This context's texture for a texture name of a played record.
    unsigned playedTexture(unsigned recordedName, const GfxRecord& record) const;
    // Writes the glyph rows made since the last batch into glyphTexture (or the recording).
    void sendGlyphs();
    // beginFrame's GL side: the frame's targets (re-created when the size changed) bound
    // and cleared.
    void beginTargets(int width, int height);
    // Binds into as the target of a full-screen pass with program in use, "uTex" = unit 0
    // and source on unit 0; false (nothing bound) when into does not exist.
    bool beginPass(juce::OpenGLFrameBuffer& into, juce::OpenGLShaderProgram& program, unsigned source);
    // Fills t's star quads for its size with the GPU's hash (a float framebuffer of one pixel a
    // cell, read back); none where the context cannot render floats.
    void findStars(FrameTargets& t);
    // Draws the frame's stars into its scene, under what the scene holds.
    void drawStars(float time, float starfield);
    // The last pass: background, scene and glow into the target (see endFrame), by the
    // shader gfxShaders::compositeFragment; its CPU twin is SoftwareComposite.
    void composite(const CompositeValues& values, unsigned targetFramebuffer, int width, int height);
    // The glow's width (height) for a frame's: a quarter, at least 4.
    static int glowExtent(int frameExtent) { return std::max(frameExtent / 4, 4); }
};
} // namespace zivu
