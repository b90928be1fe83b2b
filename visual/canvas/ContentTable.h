#pragma once

#include "visual/Content.h"

#include <array>
#include <memory>

namespace zivu
{
inline constexpr int emptyContentId = -1;
inline constexpr int visualCount = 42;     // visuals: ids 0..41
inline constexpr int firstMeterId = 100;   // meters: ids 100..113
inline constexpr int meterCount = 14;
inline constexpr int defaultVisualId = 1;  // "flare"
inline constexpr int defaultMeterId = 113; // "numbers"

constexpr bool isMeterId(int id) { return id >= firstMeterId && id < firstMeterId + meterCount; }
constexpr bool isVisualId(int id) { return id >= 0 && ! isMeterId(id); }

// One row of the content table: an id, the name the tile menu shows, and how to make it.
struct ContentKind
{
    int id;
    const char* displayName;
    std::unique_ptr<Content> (*make)();
};

// Every content: the visuals in id order, then the meters.
extern const std::array<ContentKind, visualCount + meterCount> contentKinds;

// Display names in id order, as the tile menu lists them.
const std::array<const char*, visualCount>& visualDisplayNames();
const std::array<const char*, meterCount>& meterDisplayNames();

// A visual of type 0..41; any other type gives the default visual.
std::unique_ptr<Content> createVisual(int type);
// A meter of id 100..113; any other id gives the default meter.
std::unique_ptr<Content> createMeter(int id);
// The content of a tile id: nothing for a negative id, a meter for 100..113, else a visual.
std::unique_ptr<Content> createContent(int id);
} // namespace zivu
