#pragma once

#include "editor/update/UpdateReply.h"

#include <vector>

namespace zivu
{
// One row of the UPDATE button's menu.
struct UpdateMenuItem
{
    enum class Kind
    {
        header,
        note, // a line of the release notes, shown disabled with id 99
        separator,
        item
    };
    Kind kind;
    int id = 0;
    juce::String text;
    bool enabled = false;
};

// Result ids of the menu.
namespace updateMenuIds
{
inline constexpr int downloadMac = 1, downloadWindows = 2, whatIsNew = 3, skipVersion = 4, note = 99;
}

// The menu for the announced version: a header, the non-blank lines of the notes (trimmed)
// and a separator after them, the two downloads (enabled when their link is given), "What
// is new", a separator and "Skip this version". Pure.
std::vector<UpdateMenuItem> updateMenuItems(const UpdateInfo& info);
} // namespace zivu
