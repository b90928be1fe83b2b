#pragma once

#include "visual/kit/TonalBands.h"
#include "visual/meters/MBase.h"

#include <array>

namespace zivu
{
// Two of the spectrum meters (the spectrogram, which owns a texture, is in Spectrogram.h).
//
//   104 "spectrum"       the smoothed spectrum and its peak hold on a log-frequency grid,
//                        tilted by 0, 3 or 4.5 dB per octave about 1 kHz (a click steps it)
//   112 "tonal balance"  seven octave-wide bands relative to their mean against the
//                        reference curve of one of five genres (a click steps the genre)
//
// Both read the frame's analysis (display spectrum, FFT magnitudes). Render thread only;
// they allocate nothing once their point list has grown.

// "spectrum" (id 104).
class M_Spectrum : public MBase
{
public:
    void draw(const DrawContext& ctx) override;
    // Kind 1 (the corner box): the next slope, 4.5 -> flat -> 3.0 -> 4.5 dB per octave.
    void onClick(int kind) override;

    int slopeMode = 2;                                     // 0..2
    static constexpr std::array<float, 3> slopes { 0.0f, 3.0f, 4.5f }; // dB per octave; 0 shows "FLAT"

private:
    // Collects the 256 display points of levels (dB) tilted by the slope into `points`.
    void collectCurve(const DrawContext& ctx, const std::array<float, 256>& levels, float left, float width,
                      float top, float bottom);
};

// "tonal balance" (id 112).
class M_Balance : public MBase
{
public:
    void draw(const DrawContext& ctx) override;
    // Kind 1 (the corner box): the next genre, wrapping after "ACOUSTIC".
    void onClick(int kind) override;

    static constexpr int genreCount = 5;
    static constexpr std::array<const char*, genreCount> genreNames { "ELECTRONIC", "HIP HOP", "POP", "ROCK",
                                                                      "ACOUSTIC" };
    // The reference level of each band (SUB to AIR) in dB, per genre.
    static constexpr std::array<std::array<float, tonalBandCount>, genreCount> genreCurves { {
        { 4, 8, 5, 3, -4, -7, -10 },
        { 7, 9, 4, 1, -5, -7, -10 },
        { 1, 6, 5, 4, -3, -6, -9 },
        { -2, 6, 6, 5, -1, -5, -9 },
        { -6, 4, 7, 6, 0, -4, -8 },
    } };

    int genre = 0;                                // 0..4
    std::array<float, tonalBandCount> smoothed {}; // shown relative band levels, dB
    bool primed = false;                           // smoothed holds the first frame's levels
};
} // namespace zivu
