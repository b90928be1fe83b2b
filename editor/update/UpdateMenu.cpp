/*
 * Builds the UPDATE menu's rows as plain values, which showMenu turns into a popup menu. The
 * header comes first. The block of notes and its separator appear only when the notes are not
 * empty. Each download is enabled only when its link is given. The header has id 0.
 */
#include "editor/update/UpdateMenu.h"

#include "editor/update/ProductVersion.h"

namespace zivu
{
std::vector<UpdateMenuItem> updateMenuItems(const UpdateInfo& info)
{
    using Kind = UpdateMenuItem::Kind;
    std::vector<UpdateMenuItem> items;
    items.push_back({ Kind::header, 0,
                      "ZIVU " + info.version + " IS AVAILABLE  (YOU HAVE " + juce::String(productVersion) + ")" });
    if (info.notes.isNotEmpty())
    {
        // Blank lines are dropped, so notes that hold only blank lines still add the separator,
        // with no note rows before it.
        for (const auto& line : juce::StringArray::fromLines(info.notes))
            if (line.trim().isNotEmpty())
                items.push_back({ Kind::note, updateMenuIds::note, line.trim(), false });
        items.push_back({ Kind::separator });
    }
    items.push_back({ Kind::item, updateMenuIds::downloadWindows, "Download for Windows", info.winUrl.isNotEmpty() });
    items.push_back({ Kind::item, updateMenuIds::downloadMac, "Download for macOS", info.macUrl.isNotEmpty() });
    items.push_back({ Kind::item, updateMenuIds::whatIsNew, "What is new", true });
    items.push_back({ Kind::separator });
    items.push_back({ Kind::item, updateMenuIds::skipVersion, "Skip this version", true });
    return items;
}
} // namespace zivu
