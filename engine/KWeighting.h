#pragma once

#include "engine/Biquad.h"

namespace zivu
{
// The two stages of the ITU-R BS.1770 K-weighting filter for one channel: a high shelf
// (+4 dB above ~1.7 kHz) followed by a high-pass (~38 Hz).
struct KWeighting
{
    Biquad shelf;
    Biquad highPass;
};

// Designs both stages for a sample rate in Hz (> 0) from their analog prototypes; at
// 48000 Hz the coefficients equal the BS.1770 table. States are cleared.
KWeighting designKWeighting(double sampleRate) noexcept;
} // namespace zivu
