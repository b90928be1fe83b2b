/*
 * Feeds stereo frames one at a time through K-weighting, a 4-phase true-peak interpolator, plain
 * squares and a cascaded DC low-pass, adding into per-block accumulators. Each block of rate×0.1
 * samples ends in finishBlock(), which stores the block's per-sample means in a 30-slot ring. From
 * that ring it derives loudness over the newest 4 and 30 blocks, and RMS, correlation and balance
 * over the newest 3, then appends one history point. lastPeak and lastTruePeak cover only the
 * latest process() call.
 */
#pragma once

// A deliberately straightforward metering computation, one sample at a time with the
// textbook formulas, used as the baseline that MeterEngine's published values are checked
// against (tests) and measured beside (benchmark). Not for use in the program.

#include "engine/DcOffsetFilter.h"
#include "engine/HistoryPoint.h"
#include "engine/KWeighting.h"
#include "engine/TruePeakDetector.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace zivu::testing
{
class PlainMeter
{
public:
    // The 65536-sample rings are written at count % 65536, so they hold the newest 65536 frames.
    explicit PlainMeter(double rate) : ringL(65536, 0.0f), ringR(65536, 0.0f)
    {
        const KWeighting k = designKWeighting(rate);
        for (int ch = 0; ch < 2; ++ch)
        {
            // Each channel gets its own copies because every Stage carries its own filter state.
            stage[ch][0] = { k.shelf.b0, k.shelf.b1, k.shelf.b2, k.shelf.a1, k.shelf.a2 };
            stage[ch][1] = { k.highPass.b0, k.highPass.b1, k.highPass.b2, k.highPass.a1, k.highPass.a2 };
        }
        TruePeakDetector design;
        designTruePeakFilter(design);
        for (int p = 0; p < 4; ++p)
            for (int k2 = 0; k2 < 12; ++k2)
                taps[p][k2] = design.coefficients[p][k2];
        // Blocks are 100 ms, for example 4800 samples at 48 kHz. The max keeps a block at least
        // one sample long when rate is below 5.
        blockLength = std::max(1, static_cast<int>(std::lround(rate * 0.1)));
        dcCoefficient = 1.0 - std::exp(-2.0 * M_PI * DcOffsetFilter::cutoffHz / rate);
    }

    void process(const float* left, const float* right, int n)
    {
        // These peaks cover this call alone and are published at its end, so a call with n of 0
        // sets them to 0.
        float callPeak[2] = { 0, 0 }, callTrue[2] = { 0, 0 };
        for (int i = 0; i < n; ++i)
        {
            const float x[2] = { left[i], right[i] };
            ringL[count % 65536] = x[0];
            ringR[count % 65536] = x[1];
            ++count;
            float tp[2];
            for (int ch = 0; ch < 2; ++ch)
            {
                callPeak[ch] = std::max(callPeak[ch], std::abs(x[ch]));
                tp[ch] = truePeak(ch, x[ch]);
                callTrue[ch] = std::max(callTrue[ch], tp[ch]);
                // A clip includes exactly 1.0. An over needs a true peak strictly above 1.0 and
                // counts once per frame, even when both channels are over.
                if (std::abs(x[ch]) >= 1.0f)
                    ++clip[ch];
                // Each filter output is rounded to float before use, so the sums follow
                // single-precision filter output.
                const double shelfOut = static_cast<float>(biquad(stage[ch][0], x[ch]));
                const double y = static_cast<float>(biquad(stage[ch][1], shelfOut));
                kSum[ch] += y * y;
                sq[ch] += static_cast<double>(x[ch]) * x[ch];
                double stageInput = x[ch];
                for (double& stage : dc[ch])
                {
                    stage += dcCoefficient * (stageInput - stage);
                    stageInput = stage;
                }
                peak[ch] = std::max(peak[ch], std::abs(x[ch]));
                tpeak[ch] = std::max(tpeak[ch], tp[ch]);
            }
            if (tp[0] > 1.0f || tp[1] > 1.0f)
                ++over;
            cross += static_cast<double>(x[0]) * x[1];
            // Blocks follow the sample count across calls, so a block can start in one call and
            // end in another.
            if (++position == blockLength)
                finishBlock();
        }
        for (int ch = 0; ch < 2; ++ch)
        {
            lastPeak[ch] = callPeak[ch];
            lastTruePeak[ch] = callTrue[ch];
        }
    }

    // Published values.
    std::vector<float> ringL, ringR;
    uint64_t count = 0;
    float lastPeak[2] = { 0, 0 }, lastTruePeak[2] = { 0, 0 };
    float momentary = -120.0f, shortTerm = -120.0f;
    float rmsDb[2] = { -120.0f, -120.0f };
    float correlation = 0.0f, balance = 0.0f;
    float dcOffset[2] = { 0, 0 }, blockTruePeak[2] = { 0, 0 }, blockPeak[2] = { 0, 0 };
    int64_t clipCount[2] = { 0, 0 }, overCount = 0;
    std::array<HistoryPoint, 2048> points {}; // point j in slot j % 2048
    int64_t pointCount = 0;

private:
    struct Stage
    {
        double b0, b1, b2, a1, a2, s1 = 0.0, s2 = 0.0;
    };
    struct Record
    {
        double k[2], sq[2], cross;
        float maxTrue;
    };

    // Transposed direct form II: the output needs only x and s1, and both states are then updated
    // from that output.
    static double biquad(Stage& s, double x)
    {
        const double y = s.b0 * x + s.s1;
        s.s1 = s.b1 * x - s.a1 * y + s.s2;
        s.s2 = s.b2 * x - s.a2 * y;
        return y;
    }

    float truePeak(int ch, float x)
    {
        hist[ch][hIndex[ch]] = x;
        float best = 0.0f;
        // Each of the 4 phases applies its 12 taps to the newest 12 samples, giving one
        // interpolated point per phase.
        for (int p = 0; p < 4; ++p)
        {
            float y = 0.0f;
            for (int k = 0; k < 12; ++k)
                y += taps[p][k] * hist[ch][((hIndex[ch] - k) % 16 + 16) % 16];
            best = std::max(best, std::abs(y));
        }
        hIndex[ch] = (hIndex[ch] + 1) % 16;
        return std::max(best, std::abs(x)); // the sample itself is a point of the signal too
    }

    // Amplitudes at or below 1e-12 (-240 dB) report the -120 floor instead.
    static float dB(double v) { return v > 1e-12 ? static_cast<float>(20.0 * std::log10(v)) : -120.0f; }

    static float lufs(double s)
    {
        // A mean square s gives 10·log10(s) - 0.691, so s = 1 gives -0.691. At or below 1e-24, the
        // result is -120.691.
        return s > 1e-24 ? 10.0f * static_cast<float>(std::log10(s)) - 0.691f : -120.691f;
    }

    // Means of the newest m records, newest first.
    Record mean(int m, float& maxTrue) const
    {
        // m is at least 1, because finishBlock() passes min(k, filled) after filled has reached 1,
        // so the divisions below never divide by zero.
        Record r {};
        maxTrue = 0.0f;
        for (int j = 0; j < m; ++j)
        {
            // This is the slot of the j-th newest record. With recordIndex 0 and j 0, it is (-1 %
            // 30 + 30) % 30 = 29.
            const Record& b = records[static_cast<size_t>(((recordIndex - 1 - j) % 30 + 30) % 30)];
            for (int ch = 0; ch < 2; ++ch)
            {
                r.k[ch] += b.k[ch];
                r.sq[ch] += b.sq[ch];
            }
            r.cross += b.cross;
            maxTrue = std::max(maxTrue, b.maxTrue);
        }
        for (int ch = 0; ch < 2; ++ch)
        {
            r.k[ch] /= m;
            r.sq[ch] /= m;
        }
        r.cross /= m;
        return r;
    }

    void finishBlock()
    {
        const double inv = 1.0 / blockLength;
        const float maxTrue = std::max(tpeak[0], tpeak[1]);
        // Storing per-sample means makes a mean over equal-length blocks equal to a mean over
        // their samples.
        records[static_cast<size_t>(recordIndex)] = { { kSum[0] * inv, kSum[1] * inv },
                                                      { sq[0] * inv, sq[1] * inv }, cross * inv, maxTrue };
        recordIndex = (recordIndex + 1) % 30;
        filled = std::min(filled + 1, 30);

        float unused = 0.0f, p30 = 0.0f;
        const Record m4 = mean(std::min(4, filled), unused);
        const Record m30 = mean(std::min(30, filled), p30);
        // Both loudness values wait for 4 blocks. Until 30 blocks are filled, short-term averages
        // every block so far.
        momentary = filled >= 4 ? lufs(m4.k[0] + m4.k[1]) : -120.0f;
        shortTerm = filled >= 4 ? lufs(m30.k[0] + m30.k[1]) : -120.0f;
        const Record m3 = mean(std::min(3, filled), unused);
        rmsDb[0] = dB(std::sqrt(m3.sq[0]));
        rmsDb[1] = dB(std::sqrt(m3.sq[1]));
        const double d = std::sqrt(m3.sq[0] * m3.sq[1]);
        // The cross term is normalised by the channel energies and clamped to [-1, 1]. When either
        // channel is silent, the result is 0.
        correlation = d > 1e-12 ? static_cast<float>(std::clamp(m3.cross / d, -1.0, 1.0)) : 0.0f;
        const double e = m3.sq[0] + m3.sq[1];
        // Balance is (R - L)/(R + L) in energy, so only right gives +1 and only left gives -1.
        balance = e > 1e-12 ? static_cast<float>((m3.sq[1] - m3.sq[0]) / e) : 0.0f;
        for (int ch = 0; ch < 2; ++ch)
        {
            // The reading is the output of the last cascade stage.
            dcOffset[ch] = static_cast<float>(dc[ch][DcOffsetFilter::stages - 1]);
            blockTruePeak[ch] = tpeak[ch];
            blockPeak[ch] = peak[ch];
            clipCount[ch] += clip[ch];
        }
        overCount += over;

        HistoryPoint& h = points[static_cast<size_t>(pointCount++ % 2048)];
        // The last field is the 30-block true peak in dB minus short-term loudness. It is set only
        // when short-term is above -60 and that peak is positive.
        h = { momentary, shortTerm, dB(maxTrue), dB(std::max(peak[0], peak[1])), rmsDb[0], rmsDb[1], correlation,
              shortTerm > -60.0f && p30 > 0.0f ? dB(p30) - shortTerm : 0.0f };

        // Each per-block accumulator restarts at zero, while clipCount and overCount keep the
        // running totals.
        for (int ch = 0; ch < 2; ++ch)
            kSum[ch] = sq[ch] = peak[ch] = tpeak[ch] = clip[ch] = 0;
        cross = 0.0;
        over = 0;
        position = 0;
    }

    Stage stage[2][2];
    float taps[4][12];
    // Holds the newest input samples per channel, which covers the 12 taps.
    float hist[2][16] {};
    int hIndex[2] = { 0, 0 };
    // The constructor replaces this block length with one derived from the rate.
    int blockLength = 4800, position = 0;
    double kSum[2] = { 0, 0 }, sq[2] = { 0, 0 }, cross = 0.0;
    // The DC offset: one-pole low-passes in cascade, y += a (x - y) at each stage.
    double dcCoefficient = 1.0;
    double dc[2][DcOffsetFilter::stages] {};
    float peak[2] = { 0, 0 }, tpeak[2] = { 0, 0 };
    int64_t clip[2] = { 0, 0 }, over = 0;
    // A ring of per-block means: recordIndex is the next slot to write, and filled counts valid
    // slots up to 30.
    std::array<Record, 30> records {};
    int recordIndex = 0, filled = 0;
};
} // namespace zivu::testing
