#pragma once

#include "film/OverlaySettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace zivu
{
// The film menu as data: what it holds and what its results mean. Needs no window; the
// editor shows it (FilmController.cpp).

// Film menu ids beside the four starts (1..4).
namespace FilmMenuId
{
inline constexpr int vertical = 1, square = 2, landscape = 3, windowSize = 4;
inline constexpr int chooseFolder = 20, openFolder = 21;
inline constexpr int firstTemplate = 30, lastTemplate = 33;
inline constexpr int texts = 34, artwork = 35, removeArtwork = 36, mark = 37;
inline constexpr int firstOpacity = 38, lastOpacity = 41;
} // namespace FilmMenuId

// By templateIndex: 0 "just the visuals", 1 "cover card", 2 "bottom strip", 3 "title only".
inline constexpr std::array<const char*, 4> filmTemplateNames { "just the visuals", "cover card", "bottom strip",
                                                                "title only" };

// What the film menu shows.
struct FilmMenuFacts
{
    OverlaySettings settings;
    // The loaded file's name without folder and extension, offered when the title is
    // empty; empty when no file is loaded and always in the plug-in.
    juce::String fileTitle;
    // The folder films go to, as the header shows it (see homeRelativePath).
    juce::String folderText;
};

// The title text of the "Title and artist..." item: the title, else the file's title and
// "  (from the file)", else "not set"; beyond 28 code points its first 28 and "...".
juce::String filmTitleText(const juce::String& title, const juce::String& fileTitle);

// path with a leading home folder (followed by a separator, or the whole path) shown as
// "~"; any other path unchanged, also when home is empty.
juce::String homeRelativePath(const juce::String& path, const juce::String& home);

// "FILM THE TILES" with the four starts; "TEMPLATE" with the templates, texts, artwork
// (and, with artwork, its removal and opacity sub-menu) and the mark; "SAVE TO  " and the
// folder with "Choose folder..." and "Open films folder".
juce::PopupMenu buildFilmMenu(const FilmMenuFacts& facts);

// The film format (FilmControl::aspect) of a start item: 1 vertical, 2 square,
// 3 landscape, 0 window size; -1 for any other id.
int filmAspectForMenuId(int id);

// The artwork opacity of an opacity item (1, 0.75, 0.5, 0.25).
float filmOpacityForMenuId(int id);

// An opacity as the menu and its message show it: the percentage rounded, then " %".
juce::String opacityText(float opacity);
} // namespace zivu
