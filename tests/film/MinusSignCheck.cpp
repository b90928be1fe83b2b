// Reads one grey picture of the level meter alone (WIDTH x HEIGHT bytes from standard input,
// as "ffmpeg -vf format=gray -f rawvideo -" writes it, the signal below 0 dBFS) and says
// whether its negative numbers show their minus signs:
//   - the scale's numbers, right-aligned left of the bars: "0" at the top, then "-6" down to
//     "-60";
//   - the two holds above the bars, both negative.
// A number is a run of text whose first digit is its leftmost stroke at least half the
// text's height tall. It shows a minus sign when, in the stretch of one text height before
// that digit, its ink is a flat bar: at least two neighbouring pixels in a row, clear of the
// text's top and bottom rows, at most a third of the text's height (or two rows) thick. Prints one
// line per number; exits 0 when "0" has nothing before it and every other number has its
// minus sign, 1 when not, 2 when the picture is not what it should be.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
constexpr int inkContrast = 25; // a text stroke stands this far above its neighbourhood

struct Picture
{
    int width = 0, height = 0;
    std::vector<std::uint8_t> grey;
    std::vector<int> contrast;

    int at(int x, int y) const { return grey[(size_t) y * (size_t) width + (size_t) x]; }
    int contrastAt(int x, int y) const { return contrast[(size_t) y * (size_t) width + (size_t) x]; }
};

// How far each pixel stands above the darker side of its surroundings: above the lowest of
// the four pixels each way along its row and the lowest along its column, whichever is
// brighter. Glow and the bars' bloom change too slowly to stand out; a long faint line
// stands out only across itself, and counts as nothing along itself.
void findContrast(Picture& p)
{
    constexpr int reach = 4;
    p.contrast.assign(p.grey.size(), 0);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
        {
            int rowLow = 255, columnLow = 255;
            for (int d = -reach; d <= reach; ++d)
            {
                rowLow = std::min(rowLow, p.at(std::clamp(x + d, 0, p.width - 1), y));
                columnLow = std::min(columnLow, p.at(x, std::clamp(y + d, 0, p.height - 1)));
            }
            p.contrast[(size_t) y * (size_t) p.width + (size_t) x] = p.at(x, y) - std::max(rowLow, columnLow);
        }
}

struct Area
{
    int left, top, right, bottom; // [left, right) x [top, bottom)
};

// Runs of rows of area holding ink, at least minimum rows tall.
std::vector<Area> textBands(const Picture& p, Area area, int minimum)
{
    std::vector<Area> bands;
    int start = -1;
    for (int y = area.top; y <= area.bottom; ++y)
    {
        bool ink = false;
        for (int x = area.left; y < area.bottom && x < area.right && ! ink; ++x)
            ink = p.contrastAt(x, y) >= inkContrast;
        if (ink && start < 0)
            start = y;
        if (! ink && start >= 0)
        {
            if (y - start >= minimum)
                bands.push_back({ area.left, start, area.right, y });
            start = -1;
        }
    }
    return bands;
}

// The first and last ink row of a column within a band, as a height (0 without ink).
int inkExtent(const Picture& p, const Area& band, int x)
{
    int first = -1, last = -1;
    for (int y = band.top; y < band.bottom; ++y)
        if (p.contrastAt(x, y) >= inkContrast)
        {
            first = first < 0 ? y : first;
            last = y;
        }
    return first < 0 ? 0 : last - first + 1;
}

// What lies before a number's first digit.
struct Lead
{
    int inkPixels = 0;
    int firstRow = -1, lastRow = -1; // rows holding ink, from the text's top
    int widestRun = 0;               // the most neighbouring ink pixels in one row

    bool isMinusSign(int textHeight) const
    {
        const int thickness = lastRow - firstRow + 1;
        return inkPixels > 0 && widestRun >= 2 && firstRow >= 1 && lastRow <= textHeight - 2
            && 3 * thickness <= std::max(textHeight, 6);
    }
    bool isNothing() const { return inkPixels == 0; }
};

struct Number
{
    Area band;
    int firstDigit = -1; // its leftmost tall stroke
    Lead lead;
};

// The numbers of a band: runs of ink columns with gaps under a text height between them,
// each starting with a tall stroke.
std::vector<Number> numbersIn(const Picture& p, const Area& band)
{
    const int textHeight = band.bottom - band.top;
    std::vector<Number> numbers;
    int lastInk = -textHeight - 1;
    for (int x = band.left; x < band.right; ++x)
    {
        if (inkExtent(p, band, x) == 0)
            continue;
        if (x - lastInk > textHeight)
            numbers.push_back({ band, -1, {} });
        lastInk = x;
        if (numbers.back().firstDigit < 0 && 2 * inkExtent(p, band, x) >= textHeight)
            numbers.back().firstDigit = x;
    }
    numbers.erase(std::remove_if(numbers.begin(), numbers.end(), [](const Number& n) { return n.firstDigit < 0; }),
                  numbers.end());

    // The column just before the digit may hold its own softened edge: it is left out.
    for (Number& n : numbers)
        for (int y = band.top; y < band.bottom; ++y)
        {
            int run = 0;
            for (int x = std::max(n.firstDigit - textHeight, 0); x < n.firstDigit - 1; ++x)
            {
                const bool ink = p.contrastAt(x, y) >= inkContrast;
                run = ink ? run + 1 : 0;
                if (! ink)
                    continue;
                Lead& lead = n.lead;
                ++lead.inkPixels;
                lead.firstRow = lead.firstRow < 0 ? y - band.top : lead.firstRow;
                lead.lastRow = y - band.top;
                lead.widestRun = std::max(lead.widestRun, run);
            }
        }
    return numbers;
}

// The first column, from a fifth of the way across, whose lower half is mostly lit: the
// left bar (the signal's level fills it from the bottom).
int leftBar(const Picture& p)
{
    for (int x = p.width / 5; x < p.width * 4 / 5; ++x)
    {
        std::vector<int> column;
        for (int y = p.height / 2; y < p.height * 9 / 10; ++y)
            column.push_back(p.at(x, y));
        std::nth_element(column.begin(), column.begin() + (long) column.size() / 2, column.end());
        if (column[column.size() / 2] >= 150)
            return x;
    }
    return -1;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: %s WIDTH HEIGHT < grey picture\n", argv[0]);
        return 2;
    }
    Picture p;
    p.width = std::atoi(argv[1]);
    p.height = std::atoi(argv[2]);
    if (p.width < 64 || p.height < 64 || p.width > 8192 || p.height > 8192)
    {
        std::fprintf(stderr, "bad size\n");
        return 2;
    }
    p.grey.resize((size_t) p.width * (size_t) p.height);
    if (std::fread(p.grey.data(), 1, p.grey.size(), stdin) != p.grey.size())
    {
        std::fprintf(stderr, "no whole picture\n");
        return 2;
    }
    findContrast(p);

    const int bar = leftBar(p);
    if (bar < 0)
    {
        std::printf("no lit bar found\n");
        return 2;
    }

    // The scale's numbers end further left of the bars than the scale's lines begin.
    std::vector<Number> scale;
    for (const Area& band : textBands(p, { 0, 0, bar - 8, p.height }, 4))
    {
        const auto found = numbersIn(p, band);
        if (! found.empty())
            scale.push_back(found.back());
    }
    if (scale.size() != 8)
    {
        std::printf("%zu scale numbers found left of the bar at x = %d, not 8\n", scale.size(), bar);
        return 2;
    }
    std::vector<Number> holds;
    const auto holdBands = textBands(p, { 0, 0, p.width, scale.front().band.top - 4 }, 4);
    if (! holdBands.empty())
        holds = numbersIn(p, holdBands.back());
    if (holds.size() != 2)
    {
        std::printf("%zu holds found above the scale, not 2\n", holds.size());
        return 2;
    }

    bool shown = true;
    const auto report = [&](const char* what, const Number& n, bool negative)
    {
        const int textHeight = n.band.bottom - n.band.top;
        const bool ok = negative ? n.lead.isMinusSign(textHeight) : n.lead.isNothing();
        std::printf("%s, first digit at (%d, %d), %d px tall: before it %d ink pixels", what, n.firstDigit,
                    n.band.top, textHeight, n.lead.inkPixels);
        if (! n.lead.isNothing())
            std::printf(" in rows %d to %d, %d side by side", n.lead.firstRow, n.lead.lastRow, n.lead.widestRun);
        std::printf(" (%s expected)%s\n", negative ? "a minus sign" : "nothing", ok ? "" : ": WRONG");
        shown = shown && ok;
    };
    for (size_t i = 0; i < scale.size(); ++i)
        report(i == 0 ? "scale 0" : "scale", scale[i], i > 0);
    for (const Number& hold : holds)
        report("hold", hold, true);
    return shown ? 0 : 1;
}
