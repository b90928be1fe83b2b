/*
 * Hands out one hooks object for the whole process, created on first use.
 */
#include "engine/StandaloneHooks.h"

namespace zivu
{
StandaloneHooks& standaloneHooks()
{
    static StandaloneHooks hooks;
    return hooks;
}
} // namespace zivu
