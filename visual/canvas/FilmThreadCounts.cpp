/*
 * Decides film thread and context counts from the GL renderer's name and the core count.
 * drawingCores, three quarters of at most 1024 cores, sets both the offline player count (capped
 * at six) and each player's raster threads.
 */
#include "visual/canvas/FilmThreadCounts.h"

#include <algorithm>
#include <cstring>

namespace zivu
{
bool isSoftwareRenderer(const char* rendererName)
{
    if (rendererName == nullptr)
        return false;
    for (const char* software : { "llvmpipe", "softpipe", "Software Rasterizer" })
        if (std::strstr(rendererName, software) != nullptr)
            return true;
    return false;
}

int offlineEncoderThreads(bool oneSoftwareContext, unsigned cores)
{
    if (oneSoftwareContext)
        return 2;
    return std::max((int) cores / 2, 2);
}

namespace
{
constexpr int mostFramePlayers = 6;

int drawingCores(unsigned cores)
{
    // Eight cores give 24 / 4 = 6; five give 15 / 4 = 3.
    return (int) std::min(cores, 1024u) * 3 / 4;
}
} // namespace

int offlineFramePlayers(bool softwareRenderer, unsigned cores)
{
    if (! softwareRenderer)
        return 0;
    return std::clamp(drawingCores(cores), 0, mostFramePlayers);
}

int offlinePlayerRasterThreads(unsigned cores, int players)
{
    const int share = players > 0 ? drawingCores(cores) / players : 0;
    // Sixteen cores with six players give 12 / 6 = 2 threads each; eight cores give 6 / 6 = 1,
    // which becomes 0, so the player's own thread draws.
    return share > 1 ? share : 0;
}

int liveFramePlayers(bool softwareRenderer, unsigned cores)
{
    if (! softwareRenderer || cores < 4)
        return 0;
    // Eight cores give four players; sixteen or more give the cap of six.
    return std::min((int) std::min(cores, 1024u) / 2, mostFramePlayers);
}
} // namespace zivu
