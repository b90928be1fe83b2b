#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

namespace zivu::test
{
// A menu as lines a reader can compare: "# HEADER", "---", "id text" with " [x]" when
// ticked and " (off)" when disabled, and "> text" for a sub-menu followed by its own
// lines indented by two blanks.
inline std::vector<std::string> menuLines(const juce::PopupMenu& menu, const std::string& indent = {})
{
    std::vector<std::string> lines;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSectionHeader)
            lines.push_back(indent + "# " + item.text.toStdString());
        else if (item.isSeparator)
            lines.push_back(indent + "---");
        else if (item.subMenu != nullptr)
        {
            lines.push_back(indent + "> " + item.text.toStdString());
            for (const auto& line : menuLines(*item.subMenu, indent + "  "))
                lines.push_back(line);
        }
        else
            lines.push_back(indent + std::to_string(item.itemID) + " " + item.text.toStdString()
                            + (item.isTicked ? " [x]" : "") + (item.isEnabled ? "" : " (off)"));
    }
    return lines;
}

// The menu's item (at any depth) with the id, or nullptr.
inline const juce::PopupMenu::Item* menuItem(const juce::PopupMenu& menu, int id)
{
    for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
        if (it.getItem().itemID == id && it.getItem().subMenu == nullptr)
            return &it.getItem();
    return nullptr;
}
} // namespace zivu::test
