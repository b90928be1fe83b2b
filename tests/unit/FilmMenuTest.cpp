/*
 * Tests the pure helpers behind the film menu: the title text, home-relative paths, the menu built
 * from FilmMenuFacts, and the mapping of item ids to aspects and opacities. menuLines writes each
 * item as "id text", with "[x]" when ticked, "#" for headers, "---" for separators and "> " for a
 * submenu whose items are indented.
 */
#include "MenuText.h"

#include "editor/film/FilmMenu.h"

#include <gtest/gtest.h>

using namespace zivu;
using zivu::test::menuItem;
using zivu::test::menuLines;

TEST(FilmMenu, TitleTextTable)
{
    // Twenty-eight characters is the limit. A title this long is shown whole, and one character
    // more cuts it to 28 followed by "...".
    const juce::String twentyEight = "abcdefghijklmnopqrstuvwxyz01";
    // length() counts characters, not the bytes of the UTF-8 text.
    const auto accented = juce::String::repeatedString(juce::String::fromUTF8("\xc3\xa9"), 29);
    ASSERT_EQ(twentyEight.length(), 28);
    ASSERT_EQ(accented.length(), 29);
    // Worked fallback: "abcdefghijklm" (13) plus "  (from the file)" (17) makes 30, so 15 of the
    // suffix are kept, "  (from the fil", for 28, then "...".
    const struct
    {
        juce::String title, fileTitle, expected;
    } cases[] = {
        { "Night Drive", "", "Night Drive" },
        { "Night Drive", "Other", "Night Drive" },
        { "", "", "not set" },
        { "", "Night Drive", "Night Drive  (from the file)" },
        { twentyEight, "", twentyEight },
        { twentyEight + "2", "", twentyEight + "..." },
        // The fallback's own words count towards the 28.
        { "", "abcdefghijklm", "abcdefghijklm  (from the fil..." },
        // Code points, not bytes: 29 accented characters keep 28 of them.
        { accented, "", accented.substring(0, 28) + "..." },
    };
    for (const auto& c : cases)
        EXPECT_EQ(filmTitleText(c.title, c.fileTitle), c.expected) << c.title << " / " << c.fileTitle;
}

TEST(FilmMenu, HomeFolderShowsAsTilde)
{
    // The home prefix counts only at the start and only when it ends at a separator. "/home/alex"
    // is not under "/home/al", a trailing slash on home is ignored, a later repeat stays as it is,
    // and a home of "/" or "" leaves the path alone.
    const struct
    {
        const char* path;
        const char* home;
        const char* expected;
    } cases[] = {
        { "/home/al/Videos/ZIVU", "/home/al", "~/Videos/ZIVU" },
        { "/home/alex/Videos/ZIVU", "/home/al", "/home/alex/Videos/ZIVU" },
        { "/home/al", "/home/al", "~" },
        { "/home/al/Videos", "/home/al/", "~/Videos" },
        { "/srv/home/al/films", "/home/al", "/srv/home/al/films" },
        { "/mnt/films/home/al", "/home/al", "/mnt/films/home/al" },
        { "/home/al/x/home/al/y", "/home/al", "~/x/home/al/y" },
        { "/films", "/", "/films" },
        { "/films", "", "/films" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(homeRelativePath(c.path, c.home), c.expected) << c.path << " with home " << c.home;
}

TEST(FilmMenu, WithoutArtwork)
{
    FilmMenuFacts facts;
    facts.folderText = "~/Videos/ZIVU";
    // Default facts give template 30 ticked and title "not set". There is no 36 (remove) and no
    // opacity submenu without artwork, and the mark is 37, after 35.
    const auto lines = menuLines(buildFilmMenu(facts));
    const std::vector<std::string> expected {
        "# FILM THE TILES",
        "1 9:16  vertical  (Reels, TikTok, Shorts)",
        "2 1:1  square",
        "3 16:9  landscape",
        "4 window size",
        "---",
        "# TEMPLATE",
        "30 None, just the visuals [x]",
        "31 Cover card  (artwork and title)",
        "32 Bottom strip  (small artwork, title)",
        "33 Title only",
        "34 Title and artist...   not set",
        "35 Artwork...",
        "37 Made with ZIVU mark",
        "---",
        "# SAVE TO  ~/Videos/ZIVU",
        "20 Choose folder...",
        "21 Open films folder",
    };
    EXPECT_EQ(lines, expected);
}

TEST(FilmMenu, WithArtworkAndItsOpacity)
{
    FilmMenuFacts facts;
    facts.settings.templateIndex = 2;
    facts.settings.title = "Night Drive";
    facts.settings.artworkPath = "/home/al/Pictures/cover art.png";
    facts.settings.mark = true;
    // 0.74 is within 0.05 of 0.75, so "75 %" is ticked.
    facts.settings.artworkAlpha = 0.74f;
    facts.fileTitle = "ignored while a title is set";
    facts.folderText = "/films";
    const auto lines = menuLines(buildFilmMenu(facts));
    // Entries 7 to 19 are the template section. Index 0 is the header, 1 to 4 the aspects, 5 the
    // separator, 6 "# TEMPLATE". After it come 20 "---" and 21 the save header.
    const std::vector<std::string> middle(lines.begin() + 7, lines.begin() + 20);
    const std::vector<std::string> expected {
        "30 None, just the visuals",
        "31 Cover card  (artwork and title)",
        "32 Bottom strip  (small artwork, title) [x]",
        "33 Title only",
        "34 Title and artist...   Night Drive",
        "35 Artwork...   cover art.png",
        "36 Remove artwork",
        "> Artwork opacity",
        "  38 100 %",
        "  39 75 % [x]",
        "  40 50 %",
        "  41 25 %",
        "37 Made with ZIVU mark [x]",
    };
    EXPECT_EQ(middle, expected);
    EXPECT_EQ(lines[21], "# SAVE TO  /films");

    // 0.6 lies more than 0.05 from every choice.
    facts.settings.artworkAlpha = 0.6f;
    // At 0.6 the nearest choices are 0.1 and 0.15 away, so none is ticked.
    for (int id = 38; id <= 41; ++id)
        EXPECT_FALSE(menuItem(buildFilmMenu(facts), id)->isTicked) << id;
}

TEST(FilmMenu, ResultsTable)
{
    // Ids 1 to 3 map to themselves and 4 (window size) to 0. Any other id gives -1.
    EXPECT_EQ(filmAspectForMenuId(1), 1);
    EXPECT_EQ(filmAspectForMenuId(2), 2);
    EXPECT_EQ(filmAspectForMenuId(3), 3);
    EXPECT_EQ(filmAspectForMenuId(4), 0);
    for (const int id : { 0, 5, 20, 30, 38 })
        EXPECT_EQ(filmAspectForMenuId(id), -1) << id;
    EXPECT_FLOAT_EQ(filmOpacityForMenuId(38), 1.0f);
    EXPECT_FLOAT_EQ(filmOpacityForMenuId(39), 0.75f);
    EXPECT_FLOAT_EQ(filmOpacityForMenuId(41), 0.25f);
    EXPECT_EQ(opacityText(0.75f), "75 %");
    // Rounds to the nearest percent: 0.249 is 24.9 %, shown as "25 %", not truncated to 24.
    EXPECT_EQ(opacityText(0.249f), "25 %");
}
