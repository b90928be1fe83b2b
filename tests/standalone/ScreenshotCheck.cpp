// Checks screenshots of the standalone application (binary PPM files, of the whole X screen
// or of the editor alone) against what the canvas must show. The editor's area in the
// picture is given as X Y W H, the tiles start TOP pixels below its top (the bar, and the
// timeline while a file is loaded, lie above them), and the palette is the first one.
//
//   tiles PPM X Y W H GRID TOP [LEVEL_TILE]
//       Every tile of the grid has drawn content over the background, the separators
//       between the tiles are where the grid puts them, the editor's bar covers exactly
//       its 34 rows, and, with LEVEL_TILE, that tile shows two lit level columns.
//   blank PPM X Y W H GRID TOP TILE...
//       The named tiles show background only, and no tile shows level columns.
//   distinct X Y W H TOP SHOTS PPM...
//       SHOTS pictures of each content in a row (an even number, taken a moment apart):
//       every content's tile area is told apart from every other one's (see checkDistinct).
//   film PPM GRID PALETTE [TILE...]
//       A frame of a film, whose tiles fill the whole picture: every tile of the grid (or
//       every named tile) has drawn content over the background of the palette.
//
// Prints what it measured; exits 0 when the check holds, 1 when not, 2 on bad arguments.
#include "visual/Palette.h"
#include "visual/TileGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

using zivu::RectF;

namespace
{
// A pixel counts as drawn content when its brightest channel is this far above the
// background's: the vignette and the faint stars stay below it, drawn strokes do not.
constexpr int litMargin = 40;
// Share of a tile's pixels that must be lit for the tile to count as drawn.
constexpr double drawnShare = 0.004;
// Share of a tile's pixels that may be lit for it to count as background only (stars).
constexpr double blankShare = 0.0005;
// A separator pixel is this much brighter (sum of channels) than the dimmer neighbour.
constexpr int lineContrast = 15;
constexpr double lineShare = 0.9;
// A level column: at least this share of the tile's height bright, over this many pixels.
constexpr int columnBrightness = 150;
constexpr double columnHeightShare = 0.3;
constexpr int minColumnWidth = 12;
// The editor's bar: its rows are mostly its own colour (text and buttons aside), the rows
// below it are not.
constexpr int barHeight = 34;
constexpr int barColour[3] { 0x0b, 0x0b, 0x0f };
constexpr double barShare = 0.6;
// Block size of an exposure, and how much farther than itself another content must lie.
constexpr int blockSize = 32;
constexpr double distinctRatio = 1.5;

struct Pixel
{
    int r = 0, g = 0, b = 0;
};

struct Screen
{
    int imageWidth = 0, imageHeight = 0;
    std::vector<std::uint8_t> rgb;             // imageWidth x imageHeight, rows top down
    int x0 = 0, y0 = 0, width = 0, height = 0; // the editor's area

    // The editor pixel (x, y); outside the area reads black.
    Pixel at(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return {};
        const size_t i = 3 * ((size_t) (y0 + y) * (size_t) imageWidth + (size_t) (x0 + x));
        return { rgb[i], rgb[i + 1], rgb[i + 2] };
    }
    int brightest(int x, int y) const
    {
        const auto p = at(x, y);
        return std::max({ p.r, p.g, p.b });
    }
    int sum(int x, int y) const
    {
        const auto p = at(x, y);
        return p.r + p.g + p.b;
    }
};

// A binary PPM with 8-bit channels (as ImageMagick writes it).
bool readPpm(Screen& screen, const char* path)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> screen.imageWidth >> screen.imageHeight >> maxValue;
    in.get();
    if (! in || magic != "P6" || maxValue != 255 || screen.imageWidth <= 0 || screen.imageHeight <= 0
        || screen.imageWidth > 16384 || screen.imageHeight > 16384)
        return false;
    screen.rgb.resize(3 * (size_t) screen.imageWidth * (size_t) screen.imageHeight);
    in.read((char*) screen.rgb.data(), (std::streamsize) screen.rgb.size());
    return (bool) in;
}

bool load(Screen& screen, const char* path, char** area)
{
    if (! readPpm(screen, path))
    {
        std::printf("cannot read %s as a binary PPM\n", path);
        return false;
    }
    screen.x0 = std::atoi(area[0]);
    screen.y0 = std::atoi(area[1]);
    screen.width = std::atoi(area[2]);
    screen.height = std::atoi(area[3]);
    if (screen.width < 100 || screen.height < 100 || screen.x0 < 0 || screen.y0 < 0
        || screen.x0 + screen.width > screen.imageWidth || screen.y0 + screen.height > screen.imageHeight)
    {
        std::printf("editor area %d %d %d %d does not fit the %d x %d screenshot\n", screen.x0, screen.y0,
                    screen.width, screen.height, screen.imageWidth, screen.imageHeight);
        return false;
    }
    return true;
}

std::vector<RectF> tileRects(const Screen& screen, int grid, int top)
{
    std::vector<RectF> rects;
    zivu::gridRects(grid, 0.0f, (float) top, (float) screen.width, (float) (screen.height - top), rects);
    return rects;
}

// Share of lit pixels inside the tile, 4 pixels in from its edges.
double litShare(const Screen& screen, const RectF& r, int background)
{
    const int left = (int) r.x + 4, right = (int) (r.x + r.w) - 4;
    const int upper = (int) r.y + 4, lower = (int) (r.y + r.h) - 4;
    long lit = 0, all = 0;
    for (int y = upper; y < lower; ++y)
        for (int x = left; x < right; ++x, ++all)
            lit += screen.brightest(x, y) > background + litMargin ? 1 : 0;
    return all > 0 ? (double) lit / (double) all : 0.0;
}

// Share of the line's length where it is brighter than the dimmer of its two neighbours
// across it: one of them lies in the gap between the tiles where no content draws, and the
// bloom of nearby content brightens both alike. The best of the expected position and its
// two neighbours. A line across x when horizontal.
double lineShareAt(const Screen& screen, float position, float from, float to, bool horizontal)
{
    double best = 0.0;
    for (int offset = -1; offset <= 1; ++offset)
    {
        const int at = (int) std::floor(position) + offset;
        long brighter = 0, all = 0;
        for (int p = (int) from + 3; p < (int) to - 3; ++p, ++all)
        {
            const auto value = [&](int across) { return horizontal ? screen.sum(p, across) : screen.sum(across, p); };
            brighter += value(at) >= std::min(value(at - 1), value(at + 1)) + lineContrast ? 1 : 0;
        }
        best = std::max(best, all > 0 ? (double) brighter / (double) all : 0.0);
    }
    return best;
}

// Share of the pixels of rows [from, to) in the bar's colour.
double barColouredShare(const Screen& screen, int from, int to)
{
    long coloured = 0, all = 0;
    for (int y = from; y < to; ++y)
        for (int x = 0; x < screen.width; ++x, ++all)
        {
            const auto p = screen.at(x, y);
            coloured += std::abs(p.r - barColour[0]) <= 1 && std::abs(p.g - barColour[1]) <= 1
                                && std::abs(p.b - barColour[2]) <= 1
                            ? 1
                            : 0;
        }
    return all > 0 ? (double) coloured / (double) all : 0.0;
}

// Widths of the runs of columns in the tile whose bright pixels cover columnHeightShare of it.
std::vector<int> levelColumns(const Screen& screen, const RectF& r)
{
    std::vector<int> runs;
    int run = 0;
    for (int x = (int) r.x + 2; x < (int) (r.x + r.w) - 2; ++x)
    {
        int bright = 0;
        for (int y = (int) r.y + 2; y < (int) (r.y + r.h) - 2; ++y)
            bright += screen.brightest(x, y) >= columnBrightness ? 1 : 0;
        if (bright >= (int) (columnHeightShare * r.h))
            ++run;
        else if (run > 0)
        {
            runs.push_back(run);
            run = 0;
        }
    }
    if (run > 0)
        runs.push_back(run);
    return runs;
}

int wideColumnCount(const std::vector<int>& runs)
{
    return (int) std::count_if(runs.begin(), runs.end(), [](int w) { return w >= minColumnWidth; });
}

int backgroundBrightness(int palette)
{
    const auto& c = zivu::paletteFor(palette).background;
    return (int) std::lround(255.0f * std::max({ c.r, c.g, c.b }));
}

int checkTiles(int argc, char** argv)
{
    if (argc < 9)
        return 2;
    Screen screen;
    if (! load(screen, argv[2], argv + 3))
        return 1;
    const int grid = std::atoi(argv[7]), top = std::atoi(argv[8]);
    const int levelTile = argc > 9 ? std::atoi(argv[9]) : -1;
    const int background = backgroundBrightness(0);
    const auto rects = tileRects(screen, grid, top);
    bool ok = true;

    for (size_t i = 0; i < rects.size(); ++i)
    {
        const double share = litShare(screen, rects[i], background);
        const bool drawn = share >= drawnShare;
        std::printf("tile %zu: %.2f%% of its pixels drawn%s\n", i, 100.0 * share, drawn ? "" : "  <- background only");
        ok = ok && drawn;
    }

    for (const auto& r : rects)
    {
        if (r.x > 0.5f)
        {
            const double share = lineShareAt(screen, r.x - 0.5f, r.y, r.y + r.h, false);
            std::printf("separator at x %.0f: %.0f%% of its length\n", r.x, 100.0 * share);
            ok = ok && share >= lineShare;
        }
        if (r.y > (float) top + 0.5f)
        {
            const double share = lineShareAt(screen, r.y - 0.5f, r.x, r.x + r.w, true);
            std::printf("separator at y %.0f: %.0f%% of its length\n", r.y, 100.0 * share);
            ok = ok && share >= lineShare;
        }
    }
    const double inBar = barColouredShare(screen, 0, barHeight);
    const double belowBar = barColouredShare(screen, barHeight, barHeight + 3);
    std::printf("bar colour: %.0f%% of rows 0-%d, %.0f%% of the three rows below\n", 100.0 * inBar, barHeight - 1,
                100.0 * belowBar);
    ok = ok && inBar >= barShare && belowBar < barShare / 3.0;

    if (levelTile >= 0 && levelTile < (int) rects.size())
    {
        const auto runs = levelColumns(screen, rects[(size_t) levelTile]);
        std::printf("level tile %d: %d lit columns (widths", levelTile, wideColumnCount(runs));
        for (int w : runs)
            std::printf(" %d", w);
        std::printf(")\n");
        ok = ok && wideColumnCount(runs) == 2;
    }
    return ok ? 0 : 1;
}

int checkFilm(int argc, char** argv)
{
    if (argc < 5)
        return 2;
    Screen screen;
    if (! readPpm(screen, argv[2]))
    {
        std::printf("cannot read %s as a binary PPM\n", argv[2]);
        return 1;
    }
    screen.width = screen.imageWidth;
    screen.height = screen.imageHeight;
    const int grid = std::atoi(argv[3]);
    const int background = backgroundBrightness(std::atoi(argv[4]));
    bool ok = true;
    const auto rects = tileRects(screen, grid, 0);
    std::vector<bool> checked(rects.size(), argc == 5);
    for (int a = 5; a < argc; ++a)
    {
        const int tile = std::atoi(argv[a]);
        if (tile < 0 || tile >= (int) rects.size())
            return 2;
        checked[(size_t) tile] = true;
    }
    for (size_t i = 0; i < rects.size(); ++i)
    {
        const double share = litShare(screen, rects[i], background);
        const bool drawn = share >= drawnShare;
        std::printf("tile %zu: %.2f%% of its pixels drawn%s\n", i, 100.0 * share,
                    ! checked[i] ? "  (not checked)" : drawn ? "" : "  <- background only");
        ok = ok && (drawn || ! checked[i]);
    }
    return ok ? 0 : 1;
}

int checkBlank(int argc, char** argv)
{
    if (argc < 10)
        return 2;
    Screen screen;
    if (! load(screen, argv[2], argv + 3))
        return 1;
    const int grid = std::atoi(argv[7]), top = std::atoi(argv[8]);
    const auto rects = tileRects(screen, grid, top);
    const int background = backgroundBrightness(0);
    bool ok = true;
    for (int k = 9; k < argc; ++k)
    {
        const int tile = std::atoi(argv[k]);
        if (tile < 0 || tile >= (int) rects.size())
            return 2;
        const double share = litShare(screen, rects[(size_t) tile], background);
        std::printf("tile %d: %.3f%% of its pixels drawn\n", tile, 100.0 * share);
        ok = ok && share <= blankShare;
    }
    for (size_t i = 0; i < rects.size(); ++i)
    {
        const int columns = wideColumnCount(levelColumns(screen, rects[i]));
        if (columns > 0)
            std::printf("tile %zu: %d lit columns without a signal\n", i, columns);
        ok = ok && columns == 0;
    }
    return ok ? 0 : 1;
}

// One exposure of a content: the mean brightness of every blockSize square of the tile area
// (from row top), averaged over a few pictures so that moving strokes leave their trace.
std::vector<double> exposure(const std::vector<Screen>& pictures, int top)
{
    std::vector<double> blocks;
    const Screen& first = pictures.front();
    for (int by = top; by + blockSize <= first.height; by += blockSize)
        for (int bx = 0; bx + blockSize <= first.width; bx += blockSize)
        {
            double sum = 0.0;
            for (const Screen& screen : pictures)
                for (int y = by; y < by + blockSize; ++y)
                    for (int x = bx; x < bx + blockSize; ++x)
                        sum += screen.brightest(x, y);
            blocks.push_back(sum / (double) (blockSize * blockSize * (int) pictures.size()));
        }
    return blocks;
}

double rmsDistance(const std::vector<double>& a, const std::vector<double>& b)
{
    double sum = 0.0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        sum += (a[i] - b[i]) * (a[i] - b[i]);
    return std::sqrt(sum / (double) std::max<size_t>(a.size(), 1));
}

// Every content comes as SHOTS pictures in a row; the first half makes one exposure, the
// second half another. A content is told apart when every exposure of every other content
// lies at least distinctRatio times farther from its second exposure than its first one
// does: the same content twice would be about as far as the animation moves it.
int checkDistinct(int argc, char** argv)
{
    constexpr int firstPicture = 8;
    const int shots = argc > 7 ? std::atoi(argv[7]) : 0;
    if (shots < 2 || shots % 2 != 0 || argc < firstPicture + 2 * shots || (argc - firstPicture) % shots != 0)
        return 2;
    const int top = std::atoi(argv[6]);
    std::vector<std::string> names;
    std::vector<std::vector<double>> exposures; // two per content
    for (int k = firstPicture; k < argc; k += shots)
    {
        for (int half = 0; half < 2; ++half)
        {
            std::vector<Screen> pictures((size_t) (shots / 2));
            for (int i = 0; i < shots / 2; ++i)
                if (! load(pictures[(size_t) i], argv[k + half * shots / 2 + i], argv + 2))
                    return 1;
            exposures.push_back(exposure(pictures, top));
        }
        const std::string path = argv[k];
        names.push_back(path.substr(path.find_last_of('/') + 1));
    }

    bool ok = true;
    const size_t count = names.size();
    for (size_t i = 0; i < count; ++i)
    {
        const double twin = rmsDistance(exposures[2 * i], exposures[2 * i + 1]);
        double nearest = 1e9;
        size_t nearestContent = i;
        for (size_t j = 0; j < count; ++j)
            for (size_t e = 0; j != i && e < 2; ++e)
                if (const double d = rmsDistance(exposures[2 * i + 1], exposures[2 * j + e]); d < nearest)
                {
                    nearest = d;
                    nearestContent = j;
                }
        const bool apart = nearest >= distinctRatio * twin;
        std::printf("%-22s moves %5.1f, nearest other %5.1f (%s)%s\n", names[i].c_str(), twin, nearest,
                    names[nearestContent].c_str(), apart ? "" : "  <- too close");
        ok = ok && apart;
    }
    return ok ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    int result = 2;
    if (mode == "tiles")
        result = checkTiles(argc, argv);
    else if (mode == "blank")
        result = checkBlank(argc, argv);
    else if (mode == "distinct")
        result = checkDistinct(argc, argv);
    else if (mode == "film")
        result = checkFilm(argc, argv);
    if (result == 2)
        std::fprintf(stderr, "usage: %s tiles PPM X Y W H GRID TOP [LEVEL_TILE]\n"
                             "       %s blank PPM X Y W H GRID TOP TILE...\n"
                             "       %s distinct X Y W H TOP SHOTS PPM...\n"
                             "       %s film PPM GRID PALETTE [TILE...]\n", argv[0], argv[0], argv[0], argv[0]);
    return result;
}
