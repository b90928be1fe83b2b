// Reads a film's frames as raw 8-bit grey pictures of WIDTH x HEIGHT from standard input
// (as "ffmpeg -vf ...,format=gray -f rawvideo -" writes them) and measures how the lit
// pixels (grey at or above THRESHOLD) of all frames together lie: the outer band is the
// strip of EDGE (a fraction, 0 < EDGE < 0.5) of the width along the left and right sides
// and of the height along the top and bottom. Prints, on one line,
//   frames=N lit=.. band=.. ratio=.. left=.. right=.. top=.. bottom=..
// lit: lit pixels counted; band: the band's share of them; ratio: that share over the
// band's share of the area; left .. bottom: the same ratio for each side's strip alone.
// Exits 2 on a usage error, when no whole frame arrived or when nothing was lit.
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 5)
    {
        std::fprintf(stderr, "usage: %s WIDTH HEIGHT THRESHOLD EDGE < grey frames\n", argv[0]);
        return 2;
    }
    const int width = std::atoi(argv[1]), height = std::atoi(argv[2]), threshold = std::atoi(argv[3]);
    const double edge = std::atof(argv[4]);
    if (width < 4 || height < 4 || width > 8192 || height > 8192 || edge <= 0.0 || edge >= 0.5)
    {
        std::fprintf(stderr, "bad size or edge\n");
        return 2;
    }
    const int stripX = (int) (edge * width + 0.5), stripY = (int) (edge * height + 0.5);
    if (stripX < 1 || stripY < 1)
    {
        std::fprintf(stderr, "the edge strip is under a pixel\n");
        return 2;
    }

    // Areas in pixels: each side's strip, and the band (the corners counted once).
    const double area = (double) width * height;
    const double bandArea = area - (double) (width - 2 * stripX) * (height - 2 * stripY);
    const double sideArea[4] = { (double) stripX * height, (double) stripX * height, (double) stripY * width,
                                 (double) stripY * width };

    std::vector<unsigned char> frame((size_t) width * (size_t) height);
    size_t frames = 0;
    double lit = 0.0, inBand = 0.0, inSide[4] = {};
    while (std::fread(frame.data(), 1, frame.size(), stdin) == frame.size())
    {
        ++frames;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                if (frame[(size_t) y * width + x] < threshold)
                    continue;
                lit += 1.0;
                const bool side[4] = { x < stripX, x >= width - stripX, y < stripY, y >= height - stripY };
                inBand += side[0] || side[1] || side[2] || side[3] ? 1.0 : 0.0;
                for (int s = 0; s < 4; ++s)
                    inSide[s] += side[s] ? 1.0 : 0.0;
            }
    }
    if (frames == 0 || lit == 0.0)
    {
        std::fprintf(stderr, frames == 0 ? "no frame\n" : "nothing lit\n");
        return 2;
    }

    std::printf("frames=%zu lit=%.0f band=%.5f ratio=%.3f left=%.3f right=%.3f top=%.3f bottom=%.3f\n", frames, lit,
                inBand / lit, (inBand / lit) / (bandArea / area), (inSide[0] / lit) / (sideArea[0] / area),
                (inSide[1] / lit) / (sideArea[1] / area), (inSide[2] / lit) / (sideArea[2] / area),
                (inSide[3] / lit) / (sideArea[3] / area));
    return 0;
}
