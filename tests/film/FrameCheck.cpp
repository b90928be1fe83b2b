// Reads a film's frames as raw 8-bit grey pictures of WIDTH x HEIGHT from standard input
// (as "ffmpeg -vf ...,format=gray -f rawvideo -" writes them) and prints, on one line,
//   frames=N meanMin=.. meanMax=.. brightMin=.. brightMax=.. change=..
// mean: a frame's mean grey level (0..255); bright: the share of a frame's pixels at or
// above THRESHOLD (0..1); change: the mean absolute difference between the frames at a
// quarter and at three quarters of the film. Min and max are taken over all frames.
// Exits 2 on a usage error or when no whole frame arrived.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
struct FrameFigures
{
    double mean = 0.0;
    double bright = 0.0;
};

FrameFigures figuresOf(const std::vector<unsigned char>& frame, int threshold)
{
    double sum = 0.0;
    size_t bright = 0;
    for (const unsigned char v : frame)
    {
        sum += v;
        bright += v >= threshold ? 1 : 0;
    }
    return { sum / (double) frame.size(), (double) bright / (double) frame.size() };
}

double meanDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
    double sum = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += std::abs((int) a[i] - (int) b[i]);
    return sum / (double) a.size();
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf(stderr, "usage: %s WIDTH HEIGHT THRESHOLD < grey frames\n", argv[0]);
        return 2;
    }
    const int width = std::atoi(argv[1]), height = std::atoi(argv[2]), threshold = std::atoi(argv[3]);
    if (width < 1 || height < 1 || width > 8192 || height > 8192)
    {
        std::fprintf(stderr, "bad size\n");
        return 2;
    }

    std::vector<std::vector<unsigned char>> frames;
    std::vector<unsigned char> frame((size_t) width * (size_t) height);
    while (std::fread(frame.data(), 1, frame.size(), stdin) == frame.size())
        frames.push_back(frame);
    if (frames.empty())
    {
        std::fprintf(stderr, "no frame\n");
        return 2;
    }

    double meanMin = 255.0, meanMax = 0.0, brightMin = 1.0, brightMax = 0.0;
    for (const auto& f : frames)
    {
        const auto figures = figuresOf(f, threshold);
        meanMin = std::min(meanMin, figures.mean);
        meanMax = std::max(meanMax, figures.mean);
        brightMin = std::min(brightMin, figures.bright);
        brightMax = std::max(brightMax, figures.bright);
    }
    const size_t n = frames.size();
    const double change = meanDifference(frames[n / 4], frames[(3 * n) / 4]);

    std::printf("frames=%zu meanMin=%.3f meanMax=%.3f brightMin=%.5f brightMax=%.5f change=%.3f\n", n, meanMin, meanMax,
                brightMin, brightMax, change);
    return 0;
}
