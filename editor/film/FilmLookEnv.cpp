/*
 * Reads the two film environment values: the look string is split on "|" into up to six fields,
 * and the timed film's format is the string's leading integer clamped to 0..3.
 */
#include "editor/film/FilmLookEnv.h"

#include <algorithm>

namespace zivu
{
void applyFilmLook(OverlaySettings& settings, const char* value)
{
    if (value == nullptr)
        return;
    juce::StringArray fields;
    const auto text = juce::String::fromUTF8(value);
    if (text.isNotEmpty())
        fields = juce::StringArray::fromTokens(text, "|", "");

    const auto field = [&](int i) { return i < fields.size() ? fields[i] : juce::String(); };
    // For example, "2|Song|Me" gives template 2 with that title and artist, no artwork and no
    // mark, and leaves the opacity unchanged.
    settings.templateIndex = field(0).getIntValue();
    settings.title = field(1);
    settings.artist = field(2);
    settings.artworkPath = field(3);
    settings.mark = field(4).getIntValue() != 0;
    if (fields.size() >= 6 && fields[5].isNotEmpty())
        settings.artworkAlpha = (float) fields[5].getDoubleValue();
}

int timedFilmFormat(const char* value)
{
    // For example, "7" gives 3, while "abc" and a null value give 0.
    return std::clamp(juce::String::fromUTF8(value != nullptr ? value : "").getIntValue(), 0, 3);
}
} // namespace zivu
