/*
 * Builds the popup shown when an update is available and acts on the choice. updateMenuItems turns
 * UpdateInfo into a flat list of rows, showUpdateMenu maps the rows onto a PopupMenu, and
 * onUpdateMenuResult handles the chosen id. Download and news links open only through
 * openMakerPage; skipping a version is saved to the app preferences.
 */
#include "editor/UpdateMenu.h"

#include "editor/AppPrefs.h"
#include "editor/ProductVersion.h"
#include "editor/UpdateBase.h"
#include "editor/ZivuEditor.h"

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
        for (const auto& line : juce::StringArray::fromLines(info.notes))
            if (line.trim().isNotEmpty())
                items.push_back({ Kind::note, updateMenuIds::note, line.trim(), false });
        items.push_back({ Kind::separator });
    }
    // Each download entry is disabled when the reply carried no link for that platform.
    items.push_back({ Kind::item, updateMenuIds::downloadWindows, "Download for Windows", info.winUrl.isNotEmpty() });
    items.push_back({ Kind::item, updateMenuIds::downloadMac, "Download for macOS", info.macUrl.isNotEmpty() });
    items.push_back({ Kind::item, updateMenuIds::whatIsNew, "What is new", true });
    items.push_back({ Kind::separator });
    items.push_back({ Kind::item, updateMenuIds::skipVersion, "Skip this version", true });
    return items;
}

void ZivuEditor::showUpdateMenu()
{
    juce::PopupMenu menu;
    for (const auto& row : updateMenuItems(updateInfo))
    {
        switch (row.kind)
        {
            case UpdateMenuItem::Kind::header: menu.addSectionHeader(row.text); break;
            case UpdateMenuItem::Kind::separator: menu.addSeparator(); break;
            case UpdateMenuItem::Kind::note:
            case UpdateMenuItem::Kind::item: menu.addItem(row.id, row.text, row.enabled); break;
        }
    }
    // The menu is asynchronous, so the callback reaches the editor only through a safe pointer
    // that is null once the editor is gone.
    juce::Component::SafePointer<ZivuEditor> safe(this);
    menu.showMenuAsync(menuOptionsFor(updateButton), [safe](int id) {
        if (safe != nullptr)
            safe->onUpdateMenuResult(id);
    });
}

void ZivuEditor::onUpdateMenuResult(int id)
{
    using namespace updateMenuIds;
    // A refused link is reported for 8 seconds. The return value lets the download message appear
    // only after a link actually opened.
    const auto openOrRefuse = [this](const juce::String& link) {
        if (openMakerPage(link))
            return true;
        showMessage("unsafe link refused", 8.0);
        return false;
    };

    if (id == downloadMac || id == downloadWindows)
    {
        if (openOrRefuse(id == downloadMac ? updateInfo.macUrl : updateInfo.winUrl))
            showMessage("installer downloading: quit ZIVU, run it, reopen", 8.0);
    }
    else if (id == whatIsNew)
        openOrRefuse(updateInfo.page.isNotEmpty() ? updateInfo.page : productPageUrl(currentUpdateBase()));
    else if (id == skipVersion)
    {
        auto& prefs = appPrefs();
        prefs.setValue("skipVersion", updateInfo.version);
        // Saved at once. The button is then hidden and the bar laid out again without it.
        prefs.saveIfNeeded();
        updateInfo.updateAvailable = false;
        updateButton.setVisible(false);
        layoutTopBar();
        repaint();
    }
}
} // namespace zivu
