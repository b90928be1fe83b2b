#pragma once

namespace zivu
{
// The host transport as the processor last published it.
struct HostInfo
{
    double bpm = 120.0;
    double ppq = 0.0;
    bool playing = false;
    bool valid = false;
};
} // namespace zivu
