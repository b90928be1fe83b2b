/*
 * Builds the film menu from a snapshot of facts and maps its item ids back to film formats and
 * artwork opacities. Helpers shorten the title and folder path the items show. Item ids come from
 * FilmMenuId, and the templates and opacities each take a run of ids from their first id.
 */
#include "editor/film/FilmMenu.h"

#include <cmath>

namespace zivu
{
namespace
{
constexpr int titleLength = 28; // code points shown of the title before "..."
constexpr std::array<float, 4> opacities { 1.0f, 0.75f, 0.5f, 0.25f };
} // namespace

juce::String filmTitleText(const juce::String& title, const juce::String& fileTitle)
{
    juce::String text = "not set";
    if (title.isNotEmpty())
        text = title;
    else if (fileTitle.isNotEmpty())
        text = fileTitle + "  (from the file)";

    // juce::String counts and cuts in code points.
    if (text.length() > titleLength)
        text = text.substring(0, titleLength) + "...";
    return text;
}

juce::String homeRelativePath(const juce::String& path, const juce::String& home)
{
    auto base = home;
    // Trailing slashes are stripped so a home of "/home/u/" still matches; an empty home or the
    // root leaves the path as it is.
    while (base.length() > 1 && base.endsWithChar('/'))
        base = base.dropLastCharacters(1);
    if (base.isEmpty() || base == "/")
        return path;
    if (path == base)
        return "~";
    // Requiring the "/" after the home keeps "/home/user2" from becoming "~2" when the home is
    // "/home/user".
    if (path.startsWith(base + "/"))
        return "~" + path.substring(base.length());
    return path;
}

juce::PopupMenu buildFilmMenu(const FilmMenuFacts& facts)
{
    using namespace FilmMenuId;
    const auto& settings = facts.settings;
    juce::PopupMenu menu;

    menu.addSectionHeader("FILM THE TILES");
    menu.addItem(vertical, "9:16  vertical  (Reels, TikTok, Shorts)");
    menu.addItem(square, "1:1  square");
    menu.addItem(landscape, "16:9  landscape");
    menu.addItem(windowSize, "window size");
    menu.addSeparator();

    menu.addSectionHeader("TEMPLATE");
    menu.addItem(firstTemplate, "None, just the visuals", true, settings.templateIndex == 0);
    menu.addItem(firstTemplate + 1, "Cover card  (artwork and title)", true, settings.templateIndex == 1);
    menu.addItem(firstTemplate + 2, "Bottom strip  (small artwork, title)", true, settings.templateIndex == 2);
    menu.addItem(lastTemplate, "Title only", true, settings.templateIndex == 3);
    menu.addItem(texts, "Title and artist...   " + filmTitleText(settings.title, facts.fileTitle));

    const bool hasArtwork = settings.artworkPath.isNotEmpty();
    menu.addItem(artwork, hasArtwork ? "Artwork...   " + juce::File(settings.artworkPath).getFileName()
                                     : juce::String("Artwork..."));
    if (hasArtwork)
    {
        menu.addItem(removeArtwork, "Remove artwork");
        juce::PopupMenu opacity;
        for (int i = 0; i < (int) opacities.size(); ++i)
            opacity.addItem(firstOpacity + i, opacityText(opacities[(size_t) i]), true,
                            std::abs(settings.artworkAlpha - opacities[(size_t) i]) < 0.05f);
        menu.addSubMenu("Artwork opacity", opacity);
    }
    menu.addItem(mark, "Made with ZIVU mark", true, settings.mark);
    menu.addSeparator();

    menu.addSectionHeader("SAVE TO  " + facts.folderText);
    menu.addItem(chooseFolder, "Choose folder...");
    menu.addItem(openFolder, "Open films folder");
    return menu;
}

int filmAspectForMenuId(int id)
{
    // These are the aspect values written to FilmControl; window size is 0 and any other id is -1.
    switch (id)
    {
        case FilmMenuId::vertical: return 1;
        case FilmMenuId::square: return 2;
        case FilmMenuId::landscape: return 3;
        case FilmMenuId::windowSize: return 0;
        default: return -1;
    }
}

float filmOpacityForMenuId(int id)
{
    // The ids run in the order of the menu's opacities: firstOpacity gives 1.0, the next 0.75, and
    // firstOpacity + 3 gives 0.25.
    return 1.0f - (float) (id - FilmMenuId::firstOpacity) * 0.25f;
}

juce::String opacityText(float opacity)
{
    // For example, 0.75 gives "75 %".
    return juce::String(juce::roundToInt(opacity * 100.0f)) + " %";
}
} // namespace zivu
