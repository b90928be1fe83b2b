/*
 * Maps every tile content id to a menu name and a factory, in one table whose row order carries
 * the lookup. Visual rows sit at index equal to their id (0..41); meter rows follow at visualCount
 * + id - firstMeterId. The create functions turn an id into a row index, substituting the default
 * visual or meter for any id out of range, and makeFromRow calls that row's factory. The name
 * arrays are built once, on first use, from the same rows.
 */
#include "visual/canvas/ContentTable.h"

#include "visual/meters/HistoryMeters.h"
#include "visual/meters/LevelMeters.h"
#include "visual/meters/Spectrogram.h"
#include "visual/meters/SpectrumMeters.h"
#include "visual/meters/StereoMeters.h"
#include "visual/meters/SummaryMeters.h"
#include "visual/visualmeters/LoudnessVisualMeters.h"
#include "visual/visualmeters/TonalPeakStereoVisualMeters.h"
#include "visual/visuals/BandFigureVisuals.h"
#include "visual/visuals/DepthHistoryVisuals.h"
#include "visual/visuals/HistoryMotionVisuals.h"
#include "visual/visuals/MotionFieldVisuals.h"
#include "visual/visuals/RadialParticleVisuals.h"
#include "visual/visuals/SpectrumShapeVisuals.h"
#include "visual/visuals/WaveformVisuals.h"

namespace zivu
{
namespace
{
// A plain function template, so make<T> converts to the function pointer type ContentKind::make
// holds.
template <typename T>
std::unique_ptr<Content> make()
{
    return std::make_unique<T>();
}

std::unique_ptr<Content> makeFromRow(int index)
{
    // No bounds check: callers pass only indices already mapped into 0..55.
    const auto& row = contentKinds[(size_t) index];
    return row.make();
}
} // namespace

// Row order is the lookup: reordering or inserting a row breaks the id-to-row mapping, since the
// id column itself is never searched.
const std::array<ContentKind, visualCount + meterCount> contentKinds { {
    { 0, "seabed", make<V_Floor> },
    { 1, "flare", make<V_Burst> },
    { 2, "skyline", make<V_Ridges> },
    { 3, "corona", make<V_Ring> },
    { 4, "trace", make<V_Scope> },
    { 5, "scatter", make<V_Stereo> },
    { 6, "mesa", make<V_Terrain> },
    { 7, "vortex", make<V_Tunnel> },
    { 8, "wings", make<V_Mirror> },
    { 9, "coil", make<V_Helix> },
    { 10, "satellite", make<V_Orbit> },
    { 11, "shower", make<V_Rain> },
    { 12, "ripple", make<V_Moire> },
    { 13, "pendulum", make<V_Harmonograph> },
    { 14, "mesh", make<V_Lattice> },
    { 15, "topo", make<V_Contour> },
    { 16, "layers", make<V_Strata> },
    { 17, "streak", make<V_Comet> },
    { 18, "columns", make<V_Bands> },
    { 19, "bloom", make<V_Bloom> },
    { 20, "weave", make<V_Weave> },
    { 21, "pulse", make<V_Pulse> },
    { 22, "nebula", make<V_Nebula> },
    { 23, "dune", make<V_Dune> },
    { 24, "constellation", make<V_Constellation> },
    { 25, "spiral", make<V_Spiral> },
    { 26, "ribbon", make<V_Ribbon> },
    { 27, "cardio", make<V_Cardio> },
    { 28, "halo", make<V_Halo> },
    { 29, "rose", make<V_Rose> },
    { 30, "tide", make<V_Tide> },
    { 31, "prism", make<V_Prism> },
    { 32, "static", make<V_Static> },
    { 33, "eclipse", make<V_Eclipse> },
    { 34, "loom", make<V_Loom> },
    { 35, "glyph", make<V_Glyph> },
    { 36, "horizon", make<V_Horizon> },
    { 37, "target", make<V_Target> },
    { 38, "trail", make<V_Trail> },
    { 39, "river", make<V_River> },
    { 40, "breath", make<V_Breath> },
    { 41, "headroom", make<V_Headroom> },
    { 100, "level", make<M_Level> },
    { 101, "true peak", make<M_TruePeak> },
    { 102, "loudness", make<M_Loudness> },
    { 103, "loudness history", make<M_LoudHist> },
    { 104, "spectrum", make<M_Spectrum> },
    { 105, "spectrogram", make<M_Spectrogram> },
    { 106, "goniometer", make<M_Gonio> },
    { 107, "correlation", make<M_CorrHist> },
    { 108, "stereo width", make<M_Width> },
    { 109, "oscilloscope", make<M_Scope> },
    { 110, "dynamics", make<M_Dynamics> },
    { 111, "status", make<M_Status> },
    { 112, "tonal balance", make<M_Balance> },
    { 113, "numbers", make<M_Numbers> },
} };

const std::array<const char*, visualCount>& visualDisplayNames()
{
    // Function-local static, so the list is built once, on the first call, with thread-safe
    // initialisation.
    static const auto names = [] {
        std::array<const char*, visualCount> list {};
        for (int i = 0; i < visualCount; ++i)
            list[(size_t) i] = contentKinds[(size_t) i].displayName;
        return list;
    }();
    return names;
}

const std::array<const char*, meterCount>& meterDisplayNames()
{
    static const auto names = [] {
        std::array<const char*, meterCount> list {};
        for (int i = 0; i < meterCount; ++i)
            list[(size_t) i] = contentKinds[(size_t) (visualCount + i)].displayName;
        return list;
    }();
    return names;
}

std::unique_ptr<Content> createVisual(int type)
{
    // Out-of-range types fall back to row 1: createVisual(50) gives "flare".
    return makeFromRow(type >= 0 && type < visualCount ? type : defaultVisualId);
}

std::unique_ptr<Content> createMeter(int id)
{
    // createMeter(104) gives row 42 + 4 = 46, "spectrum". createMeter(7) falls back to 113, row
    // 55, "numbers".
    return makeFromRow(visualCount + (isMeterId(id) ? id : defaultMeterId) - firstMeterId);
}

std::unique_ptr<Content> createContent(int id)
{
    if (id < 0)
        return nullptr;
    // A non-negative id that is not a meter goes to createVisual, which maps ids like 50 or 120 to
    // the default visual.
    return isMeterId(id) ? createMeter(id) : createVisual(id);
}
} // namespace zivu
