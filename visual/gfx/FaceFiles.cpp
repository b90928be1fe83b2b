/*
 * Finds and reads the font files behind the framework's typefaces. For each font, fontconfig is
 * asked for the file and face index that match the typeface's family and style. The file is read
 * whole if it is a regular file within the size cap, and FreeType then checks that it holds the
 * same scalable family and style. A face stays empty whenever any step fails, so callers must
 * treat an empty entry as no file.
 */
#include "visual/gfx/FaceFiles.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <filesystem>
#include <fstream>
#include <string>

namespace zivu
{
namespace
{
// The cap is 64 MiB, and larger files are skipped rather than read into memory.
constexpr std::int64_t largestFontFile = 64 * 1024 * 1024;

// The file and face index fontconfig matches to family and style; empty when none.
std::pair<std::string, long> matchedFile(const juce::String& family, const juce::String& style)
{
    std::pair<std::string, long> found { {}, 0 };
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr)
        return found;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.toRawUTF8()));
    FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>(style.toRawUTF8()));
    // Configuration and default substitution fill the pattern before matching, as fontconfig
    // expects.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result))
    {
        FcChar8* file = nullptr;
        int index = 0;
        // The file string belongs to `match`, so it is copied into a std::string before the match
        // is destroyed. A missing index means face 0.
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr)
            found = { reinterpret_cast<const char*>(file),
                      FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch ? index : 0 };
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return found;
}

// Whether the face in bytes is the family and style the framework named (it names them as
// FreeType reads them from the file).
bool holdsFace(const std::vector<std::uint8_t>& bytes, long index, const juce::String& family,
               const juce::String& style)
{
    // Each check uses its own FreeType library, which is released before returning, so nothing is
    // shared between calls or threads.
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return false;
    FT_Face face = nullptr;
    bool same = false;
    if (FT_New_Memory_Face(library, bytes.data(), (FT_Long) bytes.size(), index, &face) == 0)
    {
        // Names must match exactly and the face must be scalable, since glyphs will be rasterised
        // from it at any size.
        same = face->family_name != nullptr && face->style_name != nullptr && family == face->family_name
            && style == face->style_name && FT_IS_SCALABLE(face);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return same;
}
} // namespace

std::shared_ptr<const FaceFileSet> findFaceFiles(const std::array<juce::Font, fontCount>& fonts)
{
    auto files = std::make_shared<FaceFileSet>();
    for (int k = 0; k < fontCount; ++k)
    {
        const juce::Typeface::Ptr typeface = fonts[(size_t) k].getTypefacePtr();
        if (typeface == nullptr)
            continue;
        const juce::String family = typeface->getName(), style = typeface->getStyle();
        const auto [path, index] = matchedFile(family, style);
        if (path.empty())
            continue;
        std::error_code error;
        // The error_code overloads keep filesystem failures from throwing, and such a face is
        // simply skipped.
        if (! std::filesystem::is_regular_file(path, error))
            continue;
        const auto size = std::filesystem::file_size(path, error);
        if (error || size == 0 || size > (std::uintmax_t) largestFontFile)
            continue;

        std::ifstream in(path, std::ios::binary);
        std::vector<std::uint8_t> bytes((size_t) size);
        // A short or failed read skips the face.
        if (! in.read(reinterpret_cast<char*>(bytes.data()), (std::streamsize) bytes.size()))
            continue;
        // Bytes are kept only when the file's face is the one the framework named, and otherwise
        // the entry stays empty.
        if (holdsFace(bytes, index, family, style))
            (*files)[(size_t) k] = { std::move(bytes), index };
    }
    return files;
}
} // namespace zivu
