/*
 * Chooses thread counts for offline film rendering from the core count and from whether the GL
 * renderer is a software one, which is recognised by substrings in its name.
 */
#include "visual/canvas/OfflineEncoderThreads.h"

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
    // Twelve cores give 6 threads, and any count below 4 cores still gives 2.
    return std::max((int) cores / 2, 2);
}

int offlineFramePlayers(bool softwareRenderer, unsigned cores)
{
    if (! softwareRenderer)
        return 0;
    // Six cores give 3 players and sixteen give 4, while a hardware renderer gets none.
    return std::clamp((int) cores / 2, 0, 4);
}
} // namespace zivu
