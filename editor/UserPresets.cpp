/*
 * Converts a preset look to JSON text and back, and lists, reads and writes preset files in a
 * folder. Writing goes userPresetText then writeUserPresetFile. Reading goes readUserPresetFile
 * then parseUserPresetText, which fills missing keys with PresetLook's defaults and fits the tile
 * list to the chosen grid.
 */
#include "editor/UserPresets.h"

#include "editor/VarConversions.h"
#include "visual/TileGrid.h"

#include <algorithm>

namespace zivu
{
namespace
{
// A missing key reads as its default; a present one through the safe conversions.
int jsonInt(const juce::var& value, int fallback)
{
    // Only a void or undefined value counts as missing; anything present goes to varToInt with the
    // same fallback.
    return value.isVoid() || value.isUndefined() ? fallback : varToInt(value, fallback);
}

float jsonFloat(const juce::var& value, float fallback)
{
    return value.isVoid() || value.isUndefined() ? fallback : varToFloat(value, fallback);
}
} // namespace

juce::String userPresetText(const PresetLook& look)
{
    juce::Array<juce::var> tiles;
    for (const int id : look.tiles)
        tiles.add(id);

    auto* object = new juce::DynamicObject();
    // The var holds a reference to the new object, so it is released when holder goes out of
    // scope.
    const juce::var holder(object);
    object->setProperty("layout", look.grid);
    object->setProperty("palette", look.palette);
    object->setProperty("tiles", tiles);
    object->setProperty("glow", (double) look.glow);
    object->setProperty("speed", (double) look.speed);
    object->setProperty("sens", (double) look.sensitivity);
    object->setProperty("lineW", (double) look.lineWeight);
    object->setProperty("stars", (double) look.starfield);
    // false gives multi-line output; 15 is the most decimal places written for the doubles.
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
    // The grid is clamped first because it indexes tileGrids when the tiles are sized.
    look.grid = std::clamp(jsonInt(object->getProperty("layout"), 0), 0, gridCount - 1);
    look.palette = jsonInt(object->getProperty("palette"), 0);
    if (const auto* ids = object->getProperty("tiles").getArray())
        for (const auto& id : *ids)
            look.tiles.push_back(jsonInt(id, 0));
    // Example: a grid of 4 tiles with 6 ids in the file keeps the first 4; with 2 ids it adds two
    // 1s.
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
    // The order ignores case, and ties fall back to a case-sensitive compare, so "a" and "A"
    // always come in the same order.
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
    // An empty File is refused, so nothing is written without a real target.
    if (file == juce::File())
        return false;
    // The two falses write the text without Unicode encoding and without a byte-order mark.
    return file.replaceWithText(userPresetText(look), false, false, "\r\n");
}
} // namespace zivu
