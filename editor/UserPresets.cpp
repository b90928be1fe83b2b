#include "editor/UserPresets.h"

#include "visual/TileGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zivu
{
namespace
{
int jsonInt(const juce::var& value, int fallback)
{
    if (value.isVoid() || value.isUndefined())
        return fallback;
    if (value.isDouble())
    {
        const double number = value;
        if (! std::isfinite(number))
            return fallback;
        constexpr double lowest = std::numeric_limits<int>::min();
        constexpr double highest = std::numeric_limits<int>::max();
        return (int) std::clamp(number, lowest, highest);
    }
    if (value.isInt64())
        return (int) std::clamp((juce::int64) value, (juce::int64) std::numeric_limits<int>::min(),
                                (juce::int64) std::numeric_limits<int>::max());
    return (int) value;
}

float jsonFloat(const juce::var& value, float fallback)
{
    if (value.isVoid() || value.isUndefined())
        return fallback;
    const double number = value;
    if (! std::isfinite(number) || std::abs(number) > (double) std::numeric_limits<float>::max())
        return fallback;
    return (float) number;
}
} // namespace

juce::String userPresetText(const PresetLook& look)
{
    juce::Array<juce::var> tiles;
    for (const int id : look.tiles)
        tiles.add(id);

    auto* object = new juce::DynamicObject();
    const juce::var holder(object);
    object->setProperty("layout", look.grid);
    object->setProperty("palette", look.palette);
    object->setProperty("tiles", tiles);
    object->setProperty("glow", (double) look.glow);
    object->setProperty("speed", (double) look.speed);
    object->setProperty("sens", (double) look.sensitivity);
    object->setProperty("lineW", (double) look.lineWeight);
    object->setProperty("stars", (double) look.starfield);
    return juce::JSON::toString(holder, false, 15);
}

std::optional<PresetLook> parseUserPresetText(const juce::String& text)
{
    const auto parsed = juce::JSON::parse(text);
    const auto* object = parsed.getDynamicObject();
    if (object == nullptr)
        return std::nullopt;

    const PresetLook defaults;
    PresetLook look;
    look.grid = std::clamp(jsonInt(object->getProperty("layout"), 0), 0, gridCount - 1);
    look.palette = jsonInt(object->getProperty("palette"), 0);
    if (const auto* ids = object->getProperty("tiles").getArray())
        for (const auto& id : *ids)
            look.tiles.push_back(jsonInt(id, 0));
    look.tiles.resize((size_t) tileGrids[(size_t) look.grid].count, 1);
    look.glow = jsonFloat(object->getProperty("glow"), defaults.glow);
    look.speed = jsonFloat(object->getProperty("speed"), defaults.speed);
    look.sensitivity = jsonFloat(object->getProperty("sens"), defaults.sensitivity);
    look.lineWeight = jsonFloat(object->getProperty("lineW"), defaults.lineWeight);
    look.starfield = jsonFloat(object->getProperty("stars"), defaults.starfield);
    return look;
}

juce::File userPresetFileFor(const juce::File& folder, const juce::String& name)
{
    const auto legal = juce::File::createLegalFileName(name);
    if (legal.isEmpty())
        return {};
    return folder.getChildFile(legal + ".json");
}

std::vector<UserPresetEntry> listUserPresetFiles(const juce::File& folder)
{
    std::vector<UserPresetEntry> entries;
    for (const auto& file : folder.findChildFiles(juce::File::findFiles, false, "*.json"))
        entries.push_back({ file.getFileNameWithoutExtension(), file });
    std::stable_sort(entries.begin(), entries.end(), [](const UserPresetEntry& a, const UserPresetEntry& b) {
        const int order = a.name.compareIgnoreCase(b.name);
        return order != 0 ? order < 0 : a.name.compare(b.name) < 0;
    });
    return entries;
}

std::optional<PresetLook> readUserPresetFile(const juce::File& file)
{
    if (! file.existsAsFile())
        return std::nullopt;
    return parseUserPresetText(file.loadFileAsString());
}

bool writeUserPresetFile(const juce::File& file, const PresetLook& look)
{
    if (file == juce::File())
        return false;
    return file.replaceWithText(userPresetText(look), false, false, "\r\n");
}
} // namespace zivu
