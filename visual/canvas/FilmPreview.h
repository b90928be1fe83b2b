#pragma once

#include <juce_opengl/juce_opengl.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace zivu
{
class Gfx;

// The window's view of a live film whose pictures are drawn on other contexts: the latest
// picture handed to the writer, as the encoder takes it (YUV 4:2:0, BT.709, limited range),
// turned back into colour by one pass where the window shows it. The window then costs a
// film frame one upload and one small pass, not a second drawing of the tiles.
//
// Render thread only, with the canvas's context current.
class FilmPreview
{
public:
    FilmPreview() = default;
    ~FilmPreview();

    // Keeps yuv420 (width x height, yuv420Bytes long; Y, U and V planes one after the other)
    // as the picture to show. False when the picture or the GL objects are not there.
    bool take(Gfx& gfx, const std::vector<std::uint8_t>& yuv420, int width, int height);
    // Draws the kept picture over area (pixels, top left origin) of framebuffer, whose
    // height is frameHeight; false, and nothing drawn, before a picture was taken.
    bool draw(Gfx& gfx, unsigned framebuffer, juce::Rectangle<int> area, int frameHeight);
    // Forgets the picture (the next film shows nothing of the last one).
    void forget() { held = false; }
    // The context closes: the program and the textures go.
    void release();

    FilmPreview(const FilmPreview&) = delete;
    FilmPreview& operator=(const FilmPreview&) = delete;

private:
    bool prepare(Gfx& gfx, int width, int height);

    std::unique_ptr<juce::OpenGLShaderProgram> program;
    unsigned planes[3] = { 0, 0, 0 }; // Y, U, V: one channel each
    int width = 0, height = 0;
    bool held = false;
};
} // namespace zivu
