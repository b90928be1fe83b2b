/*
 * Replays a GfxRecord on this renderer's own GL context. Drawing entries go to the same calls a
 * live frame uses, and only when draw is set, while texture entries are carried out either way, so
 * textures stay in step through frames that are not drawn. Recorded texture names are translated
 * through playedTextures: createTexture entries add to it and deleteTexture entries remove from
 * it, so entries must be played in order, and records in the order they were made.
 */
#include "visual/gfx/Gfx.h"

#include <algorithm>

namespace zivu
{
using namespace juce::gl;

// A recorded 0 stays 0, and the recorder's atlas and glyph texture become this renderer's own;
// other names are looked up among earlier createTexture entries, and an unknown name gives 0.
unsigned Gfx::playedTexture(unsigned recordedName, const GfxRecord& record) const
{
    if (recordedName == 0)
        return 0;
    if (recordedName == record.fontAtlas)
        return fontAtlas;
    if (recordedName == record.glyphTexture)
        return glyphTexture;
    for (const auto& [recorded, own] : playedTextures)
        if (recorded == recordedName)
            return own;
    return 0;
}

void Gfx::play(const GfxRecord& record, bool draw, unsigned targetFramebuffer)
{
    using Kind = GfxRecord::Kind;
    for (const GfxRecord::Entry& entry : record.entries)
    {
        switch (entry.kind)
        {
            case Kind::beginFrame:
                if (draw)
                    beginFrame(entry.a, entry.b);
                break;
            case Kind::batch:
                if (draw)
                {
                    // Works on a copy, so the record's runs keep their recorded names for any
                    // other player.
                    playedRuns = record.commandLists[entry.index];
                    for (DrawCommand& run : playedRuns)
                        run.texture = playedTexture(run.texture, record);
                    drawLists(record.vertexLists[entry.index], playedRuns);
                }
                break;
            case Kind::scissor:
                if (draw)
                    scissor(entry.a, entry.b, entry.c, entry.d);
                break;
            case Kind::noScissor:
                if (draw)
                    noScissor();
                break;
            case Kind::endFrame:
                if (draw)
                    endFrame(record.end.palette, record.end.glow, record.end.time, record.end.starfield,
                             targetFramebuffer, record.end.width, record.end.height);
                break;
            case Kind::createTexture:
                // Pairs the recorded name with the texture made on this context.
                playedTextures.emplace_back(entry.texture, createTexture(entry.a, entry.b));
                break;
            case Kind::writeTexture:
                writeTexture(playedTexture(entry.texture, record), entry.a, entry.b, entry.c, entry.d,
                             record.pixelLists[entry.index].data());
                break;
            case Kind::deleteTexture:
            {
                // Deleting a name never created here does nothing.
                const auto played = std::find_if(playedTextures.begin(), playedTextures.end(),
                                                 [&](const auto& p) { return p.first == entry.texture; });
                if (played != playedTextures.end())
                {
                    deleteTexture(played->second);
                    playedTextures.erase(played);
                }
                break;
            }
        }
    }
}
} // namespace zivu
