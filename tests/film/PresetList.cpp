// Prints every built-in preset as one line "name|grid|tiles|palette", in menu order, the
// tiles as ZIVU_TILES takes them (only those the preset's grid shows).
#include "editor/presets/BuiltInPresets.h"

#include <cstdio>

int main()
{
    for (const auto& row : zivu::builtInPresets)
    {
        juce::StringArray tiles;
        for (int id : zivu::presetTiles(row))
            tiles.add(juce::String(id));
        std::printf("%s|%d|%s|%d\n", row.name, row.grid, tiles.joinIntoString(",").toRawUTF8(), row.palette);
    }
    return 0;
}
