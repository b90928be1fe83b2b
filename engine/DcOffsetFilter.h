#pragma once

namespace zivu
{
// The DC offset of a stereo signal: per channel, four one-pole low-passes at 1 Hz in
// cascade, in double precision, one step per sample. DC passes unchanged; a tone of f Hz
// is attenuated by about (1 Hz / f)^4, 104 dB at 20 Hz, so no tone from 20 Hz up reads as
// an offset (a full-scale one leaves under 1e-5), whatever its phase or period. A change
// of the offset settles to within 1e-4 of full scale in about 1.4 s for a step of 0.5 %,
// and a full-scale 20 Hz tone that starts abruptly settles from its onset in about 1.8 s.
//
// Owned and run by the feeding thread: no allocation, lock or system call. Until prepare
// runs, the stages follow their input at once.
class DcOffsetFilter
{
public:
    static constexpr double cutoffHz = 1.0;
    static constexpr int stages = 4;

    // Sets the stages for the rate (Hz, > 0) and clears them: a new signal starts from no
    // offset, nothing of the last one carries over.
    void prepare(double sampleRate) noexcept;

    // Runs n samples of both channels (left and right may be the same pointer).
    void process(const float* left, const float* right, int n) noexcept;

    // The offset of channel 0 (left) or 1 (right), linear, full scale 1.
    double offset(int channel) const noexcept { return state[channel][stages - 1]; }

private:
    double gain = 1.0;  // of each stage's input: 1 - exp(-2 pi cutoff / rate)
    double decay = 0.0; // of each stage's memory: 1 - gain
    double state[2][stages] {};
};
} // namespace zivu
