#pragma once

#include "visual/canvas/ContentTable.h"

#include <vector>

namespace zivu::test
{
// The ids of the content table's rows, in table order: the contents the catalogue and GL
// checks go through.
inline std::vector<int> builtContentIds()
{
    std::vector<int> ids;
    for (const ContentKind& row : contentKinds)
        ids.push_back(row.id);
    return ids;
}

// The built visuals alone (ids below 42).
inline std::vector<int> builtVisualIds()
{
    std::vector<int> ids;
    for (const int id : builtContentIds())
        if (id < visualCount)
            ids.push_back(id);
    return ids;
}
} // namespace zivu::test
