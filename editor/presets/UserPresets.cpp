#include "editor/presets/UserPresets.h"

#include "editor/presets/NaturalOrder.h"
#include "editor/StoredNumbers.h"
#include "platform/NestingLimits.h"
#include "platform/SettingsFiles.h"
#include "visual/TileGrid.h"

#include <algorithm>

namespace zivu
{
namespace
{
// A missing key reads as its default; a present one through the safe conversions.
int jsonInt(const juce::var& value, int fallback)
{
    return value.isVoid() || value.isUndefined() ? fallback : varToInt(value, fallback);
}

float jsonFloat(const juce::var& value, float fallback)
{
    return value.isVoid() || value.isUndefined() ? fallback : varToFloat(value, fallback);
}

// The longest file name a file system takes, in bytes. A preset's own file name is its
// name, the " (9999)" that userPresetSlotFor may add, and ".json"; the temporary file it
// is written through adds "." before that and "_temp" and eight hex digits before ".json".
constexpr size_t maxFileNameBytes = 255;
constexpr size_t maxPresetFileStemBytes = maxFileNameBytes - 7 - 5 - (1 + 5 + 8);

// The longest start of text, whole characters only, of at most maxBytes bytes in UTF-8.
juce::String cutToBytes(const juce::String& text, size_t maxBytes)
{
    size_t bytes = 0;
    int characters = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++characters)
    {
        bytes += juce::CharPointer_UTF8::getBytesRequiredFor(p.getAndAdvance());
        if (bytes > maxBytes)
            break;
    }
    return text.substring(0, characters);
}

// The name a listed file gives its preset without a stored one.
juce::String fileNameOfPreset(const juce::File& file)
{
    return file.getFileNameWithoutExtension();
}

// The file's text, or nothing when it cannot be read safely.
std::optional<juce::String> readPresetText(const juce::File& file)
{
    juce::MemoryBlock bytes;
    juce::String reason;
    if (! readRegularFileWithin(file, maxUserPresetFileBytes, bytes, reason))
        return std::nullopt;
    // As the framework reads text files: a byte-order mark is taken as such.
    return juce::String::createStringFromData(bytes.getData(), (int) bytes.getSize());
}

// JSON writes a character beyond 16 bits (an emoji) as two escaped halves, as the
// framework's writer does too, and the framework's parser gives back the halves as two
// characters: joined again here. A half without its partner becomes U+FFFD.
juce::String joinSurrogateHalves(const juce::String& text)
{
    const auto isHigh = [](juce::juce_wchar c) { return c >= 0xd800 && c <= 0xdbff; };
    const auto isLow = [](juce::juce_wchar c) { return c >= 0xdc00 && c <= 0xdfff; };
    juce::String joined;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        auto c = p.getAndAdvance();
        if (isHigh(c) && isLow(*p))
            c = 0x10000 + ((c - 0xd800) << 10) + (p.getAndAdvance() - 0xdc00);
        else if (isHigh(c) || isLow(c))
            c = 0xfffd;
        joined += juce::String::charToString(c);
    }
    return joined;
}

// The name stored in a preset's text, or empty text.
juce::String storedPresetName(const juce::String& text)
{
    const auto parsed = parseJsonWithinLimits(text);
    const auto* object = parsed.getDynamicObject();
    if (object == nullptr)
        return {};
    const auto name = object->getProperty("name");
    return name.isString() && name.toString().trim().isNotEmpty() ? joinSurrogateHalves(name.toString())
                                                                  : juce::String();
}
} // namespace

juce::String userPresetText(const PresetLook& look, const juce::String& storedName)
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
    if (storedName.isNotEmpty())
        object->setProperty("name", storedName);
    return juce::JSON::toString(holder, false, 15);
}

std::optional<PresetLook> parseUserPresetText(const juce::String& text)
{
    const auto parsed = parseJsonWithinLimits(text);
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

juce::String userPresetNameFor(const juce::String& typed)
{
    return typed.substring(0, maxUserPresetNameLength).trimEnd();
}

juce::File userPresetFileFor(const juce::File& folder, const juce::String& name)
{
    const auto legal = cutToBytes(juce::File::createLegalFileName(name), maxPresetFileStemBytes);
    if (legal.isEmpty())
        return {};
    return folder.getChildFile(legal + ".json");
}

std::vector<UserPresetEntry> listUserPresetFiles(const juce::File& folder)
{
    std::vector<UserPresetEntry> entries;
    for (const auto& file : folder.findChildFiles(juce::File::findFiles, false, "*.json"))
    {
        const auto text = readPresetText(file);
        const auto stored = text.has_value() ? storedPresetName(*text) : juce::String();
        entries.push_back({ stored.isNotEmpty() ? stored : fileNameOfPreset(file), file });
    }
    // Names that are equal to the reader, or equal outright, still come in one order, the
    // same for the menu and the arrows: by their case, then by their files.
    std::sort(entries.begin(), entries.end(), [](const UserPresetEntry& a, const UserPresetEntry& b) {
        if (const int order = compareNaturally(a.name, b.name); order != 0)
            return order < 0;
        if (const int order = a.name.compare(b.name); order != 0)
            return order < 0;
        return a.file.getFileName().compare(b.file.getFileName()) < 0;
    });
    return entries;
}

UserPresetSlot userPresetSlotFor(const juce::File& folder, const juce::String& name,
                                 const std::vector<UserPresetEntry>& listed)
{
    for (const auto& entry : listed)
        if (entry.name == name)
            return { entry.file, true };

    const auto own = userPresetFileFor(folder, name);
    if (own == juce::File())
        return {};
    const auto stem = own.getFileNameWithoutExtension();
    for (int number = 1; number < 10000; ++number)
    {
        const auto file = number == 1 ? own : folder.getChildFile(stem + " (" + juce::String(number) + ").json");
        if (! file.exists() && ! file.isSymbolicLink())
            return { file, false };
    }
    return {};
}

std::optional<PresetLook> readUserPresetFile(const juce::File& file)
{
    const auto text = readPresetText(file);
    if (! text.has_value())
        return std::nullopt;
    return parseUserPresetText(*text);
}

bool writeUserPresetFile(const juce::File& file, const PresetLook& look, const juce::String& name)
{
    if (file == juce::File())
        return false;
    const bool storeName = name.isNotEmpty() && name != fileNameOfPreset(file);
    return file.replaceWithText(userPresetText(look, storeName ? name : juce::String()), false, false, "\r\n");
}
} // namespace zivu
