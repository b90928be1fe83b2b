// The content table, the one registry of contents: each row sits at its id's position, makes
// a class of its own and names it uniquely; each id makes the class the tile menu names.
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

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace zivu
{
namespace
{
// Gives the class of the object a factory made, so tests compare classes rather than pointers. A
// null pointer maps to the type of nullptr, which is never dereferenced and never equals a content
// class.
std::type_index typeOf(const std::unique_ptr<Content>& content)
{
    return content != nullptr ? std::type_index(typeid(*content)) : std::type_index(typeid(nullptr));
}

// The id the row at `position` must carry: visuals first from 0, then meters from 100.
int idAtPosition(size_t position)
{
    // Positions below visualCount carry their own number; later positions count on from
    // firstMeterId. With visuals 0 to 41 as listed below, position 42 maps to firstMeterId and
    // position 43 to firstMeterId + 1.
    return position < (size_t) visualCount ? (int) position : firstMeterId + (int) position - visualCount;
}

// The later tests index contentKinds by visual id and by visualCount plus meter index, which holds
// only while the rows stay in this order with no gaps.
TEST(ContentTable, EveryRowsIdIsItsPosition)
{
    for (size_t position = 0; position < contentKinds.size(); ++position)
        EXPECT_EQ(contentKinds[position].id, idAtPosition(position)) << "row " << position;
}

// Each row is checked against the generic factory and against the visual or meter factory its id
// belongs to.
TEST(ContentTable, EveryRowMakesAClassOfItsOwnAndItsIdMakesTheSame)
{
    std::map<std::type_index, int> madeBy;
    for (const ContentKind& row : contentKinds)
    {
        // Labels every failure inside this loop with the row's name.
        SCOPED_TRACE(row.displayName);
        // ASSERT ends the test here, because the next line would call a null make.
        ASSERT_NE(row.make, nullptr) << row.id;
        const auto made = row.make();
        ASSERT_NE(made, nullptr) << row.id;
        // emplace keeps the first id for a class, so on a repeat `inserted` is false and `it`
        // names the earlier row in the message.
        const auto [it, inserted] = madeBy.emplace(typeOf(made), row.id);
        EXPECT_TRUE(inserted) << "row " << row.id << " makes the class of row " << it->second;
        EXPECT_EQ(typeOf(createContent(row.id)), typeOf(made)) << row.id;
        // isMeterId chooses which kind-specific factory must agree with the row.
        EXPECT_EQ(typeOf(isMeterId(row.id) ? createMeter(row.id) : createVisual(row.id)), typeOf(made)) << row.id;
    }
}

TEST(ContentTable, NamesAreUniqueAndTheMenuListsThemInIdOrder)
{
    std::set<std::string> names;
    for (const ContentKind& row : contentKinds)
    {
        // Checked before strlen, which must not be given a null pointer.
        ASSERT_NE(row.displayName, nullptr) << row.id;
        EXPECT_GT(std::strlen(row.displayName), 0u) << row.id;
        // insert returns false as its second member when the name is already in the set.
        EXPECT_TRUE(names.insert(row.displayName).second) << "\"" << row.displayName << "\" twice";
    }
    // The visual menu list is indexed by id, and the meter list by id minus firstMeterId; both
    // must match the rows in order.
    for (int id = 0; id < visualCount; ++id)
        EXPECT_STREQ(visualDisplayNames()[(size_t) id], contentKinds[(size_t) id].displayName) << id;
    for (int i = 0; i < meterCount; ++i)
        EXPECT_STREQ(meterDisplayNames()[(size_t) i], contentKinds[(size_t) (visualCount + i)].displayName) << i;
}

// An id outside a factory's own range falls back to its default, even when that id is valid for
// the other factory (0 and 41 for meters). 42 and 114 each lie one past the last visual and the
// last meter id. Only emptyContentId gives no content.
TEST(ContentTable, OtherIdsMakeTheDefaultsAndANegativeIdNothing)
{
    const auto flare = typeOf(createVisual(defaultVisualId));
    const auto numbers = typeOf(createMeter(defaultMeterId));
    // The defaults are pinned by class, not just by id, so changing defaultVisualId or
    // defaultMeterId shows up here.
    EXPECT_EQ(flare, std::type_index(typeid(V_Burst)));
    EXPECT_EQ(numbers, std::type_index(typeid(M_Numbers)));
    for (const int id : { -1, 42, 55, 99, 114 })
        EXPECT_EQ(typeOf(createVisual(id)), flare) << id;
    for (const int id : { -1, 0, 41, 99, 114 })
        EXPECT_EQ(typeOf(createMeter(id)), numbers) << id;
    // 55 lies between the visual and meter ids and 114 past the last meter, and createContent
    // gives the visual default for both.
    EXPECT_EQ(typeOf(createContent(55)), flare);
    EXPECT_EQ(typeOf(createContent(114)), flare);
    EXPECT_EQ(createContent(emptyContentId), nullptr);
}

// Every content by id: the class it makes and the name the tile menu shows for it.
struct Made
{
    int id;
    const char* name;
    std::type_index type;
};

// Written out by hand, apart from contentKinds, so a change to an id, class or menu name must be
// made in both places.
const std::vector<Made> everyContent {
    { 0, "seabed", typeid(V_Floor) },
    { 1, "flare", typeid(V_Burst) },
    { 2, "skyline", typeid(V_Ridges) },
    { 3, "corona", typeid(V_Ring) },
    { 4, "trace", typeid(V_Scope) },
    { 5, "scatter", typeid(V_Stereo) },
    { 6, "mesa", typeid(V_Terrain) },
    { 7, "vortex", typeid(V_Tunnel) },
    { 8, "wings", typeid(V_Mirror) },
    { 9, "coil", typeid(V_Helix) },
    { 10, "satellite", typeid(V_Orbit) },
    { 11, "shower", typeid(V_Rain) },
    { 12, "ripple", typeid(V_Moire) },
    { 13, "pendulum", typeid(V_Harmonograph) },
    { 14, "mesh", typeid(V_Lattice) },
    { 15, "topo", typeid(V_Contour) },
    { 16, "layers", typeid(V_Strata) },
    { 17, "streak", typeid(V_Comet) },
    { 18, "columns", typeid(V_Bands) },
    { 19, "bloom", typeid(V_Bloom) },
    { 20, "weave", typeid(V_Weave) },
    { 21, "pulse", typeid(V_Pulse) },
    { 22, "nebula", typeid(V_Nebula) },
    { 23, "dune", typeid(V_Dune) },
    { 24, "constellation", typeid(V_Constellation) },
    { 25, "spiral", typeid(V_Spiral) },
    { 26, "ribbon", typeid(V_Ribbon) },
    { 27, "cardio", typeid(V_Cardio) },
    { 28, "halo", typeid(V_Halo) },
    { 29, "rose", typeid(V_Rose) },
    { 30, "tide", typeid(V_Tide) },
    { 31, "prism", typeid(V_Prism) },
    { 32, "static", typeid(V_Static) },
    { 33, "eclipse", typeid(V_Eclipse) },
    { 34, "loom", typeid(V_Loom) },
    { 35, "glyph", typeid(V_Glyph) },
    { 36, "horizon", typeid(V_Horizon) },
    { 37, "target", typeid(V_Target) },
    { 38, "trail", typeid(V_Trail) },
    { 39, "river", typeid(V_River) },
    { 40, "breath", typeid(V_Breath) },
    { 41, "headroom", typeid(V_Headroom) },
    { 100, "level", typeid(M_Level) },
    { 101, "true peak", typeid(M_TruePeak) },
    { 102, "loudness", typeid(M_Loudness) },
    { 103, "loudness history", typeid(M_LoudHist) },
    { 104, "spectrum", typeid(M_Spectrum) },
    { 105, "spectrogram", typeid(M_Spectrogram) },
    { 106, "goniometer", typeid(M_Gonio) },
    { 107, "correlation", typeid(M_CorrHist) },
    { 108, "stereo width", typeid(M_Width) },
    { 109, "oscilloscope", typeid(M_Scope) },
    { 110, "dynamics", typeid(M_Dynamics) },
    { 111, "status", typeid(M_Status) },
    { 112, "tonal balance", typeid(M_Balance) },
    { 113, "numbers", typeid(M_Numbers) },
};

TEST(ContentTable, EachIdMakesItsClassUnderItsName)
{
    // Equal sizes mean no row of contentKinds goes unchecked by the loop below.
    ASSERT_EQ(everyContent.size(), contentKinds.size());
    for (const Made& expected : everyContent)
    {
        SCOPED_TRACE(expected.name);
        EXPECT_EQ(typeOf(createContent(expected.id)), expected.type) << expected.id;
        // For example, meter id 105 is read from index 105 − firstMeterId of the meter menu list.
        const char* shown = isMeterId(expected.id) ? meterDisplayNames()[(size_t) (expected.id - firstMeterId)]
                                                   : visualDisplayNames()[(size_t) expected.id];
        EXPECT_STREQ(shown, expected.name) << expected.id;
    }
}
} // namespace
} // namespace zivu
