/*
 * Tests how single bands and whole band lists are written to XML nodes and read back. One Store
 * call serves both directions, and the flag given to the YStoreContext around the node decides
 * which one runs. The band tests work on a single "point" element: which keys are left out, what
 * missing or out-of-range values load as, and how the harmonic switches are read. The list tests
 * set StoreFixed, which keeps the existing bands, against Store, which rebuilds the list from the
 * points in the node.
 */
#include "eq/YEqualizerBand.h"

#include "core/maps/YHashedName.h"
#include "io/store/YStoreContext.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLAttribute.h"
#include "io/xml/YXMLNode.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace corvale;

namespace
{

void StoreBand(YEqualizerBand& band, YXMLNode& element)
{
    YStoreContext context(YStoreContext::kStoring, &element);
    band.Store(context);
}

void LoadBand(YEqualizerBand& band, YXMLNode& element)
{
    // Without kStoring the same call reads from the element. Loading can still edit the element:
    // an emptied "Harmonics" child is removed.
    YStoreContext context(0, &element);
    band.Store(context);
}

// Bands sit at X 2.0, 2.1, 2.2 and so on, so list[1] can be recognised by 2.1 after a round trip.
YEqualizerBandList MakeList(int32_t count, YEqualizerConfiguration configuration = YEqualizerConfiguration::Plain)
{
    YEqualizerBandList list(configuration);
    for (int32_t i = 0; i < count; ++i)
        list.Bands.Add(new YEqualizerBand(configuration))->X = 2.0 + 0.1 * i;
    return list;
}

// Y numbers the points from 1, so the seventh has Y 7 and a wrong loading order shows. No "X" is
// written, which leaves X to its missing-key default.
void AddPoints(YXMLNode& element, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        element.AddSubItem(u"point")->SetAttribute(YHashedName("Y"), YVariant(double(i + 1)));
}

} // namespace

// X and Y are moved away from 0, the value a missing key loads as, so both must be written.
// Settings equal to their stored default are left out.
TEST(YEqualizerBandListTest, DefaultBandWritesOnlyItsPosition)
{
    for (const auto configuration : {YEqualizerConfiguration::Plain, YEqualizerConfiguration::Dynamic})
    {
        YEqualizerBand band(configuration);
        band.X = 3.0;
        band.Y = -2.0;
        YXMLNode point(u"point");
        StoreBand(band, point);
        // A new dynamic band's shape ("Squared") differs from the stored default ("Linear").
        const bool dynamic = configuration == YEqualizerConfiguration::Dynamic;
        EXPECT_EQ(point.GetAttributeCount(), dynamic ? 3 : 2);
        EXPECT_EQ(point.FindAttribute(YHashedName("Dynamics.Shape")) != nullptr, dynamic);
        EXPECT_TRUE(point.FindAttribute(YHashedName("X")) != nullptr);
        EXPECT_TRUE(point.FindAttribute(YHashedName("Y")) != nullptr);
        EXPECT_EQ(point.GetSubItemCount(), 0);
    }

    YEqualizerBand plain;
    // A plain band starts with Order 0 and a dynamic one with 5, and the stored default follows
    // the configuration. So 5 must be written here, while a new dynamic band leaves the key out.
    plain.Order = 5;
    YXMLNode point(u"point");
    StoreBand(plain, point);
    ASSERT_TRUE(point.FindAttribute(YHashedName("Order")) != nullptr);
    EXPECT_EQ(point.FindAttribute(YHashedName("Order"))->GetValue().GetInt(), 5);
}

// The settings get values unlike their defaults, so a key lost in either direction shows up as a
// default in the loaded band. Switches 0 and 15 are the ends of the array.
TEST(YEqualizerBandListTest, EveryKeyRoundTripsAndMissingKeysLoadDefaults)
{
    YEqualizerBand band(YEqualizerConfiguration::Dynamic);
    band.X = 2.5;
    band.Y = -7.25;
    band.Enabled = false;
    band.Width = 0.3;
    band.type = kDynamicHighSlope;
    band.Order = 2;
    band.Harmonics.Depth = 0.4;
    band.Harmonics.MaxCount = 7;
    band.Harmonics.Semitones = 7.0;
    band.Harmonics.Linear = true;
    band.L = false;
    band.R = false;
    band.Mute = true;
    band.HarmonicItems[0] = false;
    band.HarmonicItems[15] = false;
    YXMLNode point(u"point");
    StoreBand(band, point);
    // The type is stored by name, so the text does not depend on the numbering, which differs by
    // configuration: "notch" is 9 for a plain band and 11 for a dynamic one.
    EXPECT_EQ(point.FindAttribute(YHashedName("type"))->GetValue().GetString(), YString("HighSlope"));
    EXPECT_TRUE(point.GetFirstAttribute()->GetName() == YHashedName("X"));

    YEqualizerBand loaded(YEqualizerConfiguration::Dynamic);
    LoadBand(loaded, point);
    EXPECT_EQ(loaded.X, 2.5);
    EXPECT_EQ(loaded.Y, -7.25);
    // Loading sets the applied value along with its target, so no earlier applied value survives.
    EXPECT_EQ(loaded.AppliedY, -7.25);
    EXPECT_FALSE(loaded.Enabled);
    // Width is converted from the stored "q" on load, which can round, hence the tolerance. X and
    // Y must match exactly.
    EXPECT_NEAR(loaded.Width, 0.3, 1e-12);
    EXPECT_NEAR(loaded.AppliedWidth, 0.3, 1e-12);
    EXPECT_EQ(loaded.type, kDynamicHighSlope);
    EXPECT_EQ(loaded.Order, 2);
    EXPECT_EQ(loaded.Harmonics.Depth, 0.4);
    EXPECT_EQ(loaded.Harmonics.MaxCount, 7);
    EXPECT_EQ(loaded.Harmonics.Semitones, 7.0);
    EXPECT_TRUE(loaded.Harmonics.Linear);
    EXPECT_FALSE(loaded.L);
    EXPECT_FALSE(loaded.R);
    EXPECT_TRUE(loaded.Mute);
    EXPECT_FALSE(loaded.HarmonicItems[0]);
    EXPECT_TRUE(loaded.HarmonicItems[1]);
    EXPECT_FALSE(loaded.HarmonicItems[15]);

    // An empty element returns keys 1 to 13 to their defaults and leaves the switches alone.
    YXMLNode empty(u"point");
    // The band still holds the values of the first load, so the defaults seen below must have been
    // written by this one.
    LoadBand(loaded, empty);
    EXPECT_EQ(loaded.X, 0.0);
    EXPECT_TRUE(loaded.Enabled);
    EXPECT_EQ(loaded.Width, kDefaultBandWidth);
    EXPECT_EQ(loaded.type, 0);
    EXPECT_EQ(loaded.Order, 5);
    EXPECT_EQ(loaded.Harmonics.MaxCount, 16);
    EXPECT_FALSE(loaded.Mute);
    EXPECT_FALSE(loaded.HarmonicItems[0]);
}

TEST(YEqualizerBandListTest, StoredQAndTypeNamesLoad)
{
    struct QCase
    {
        double q;
        double width;
    };
    // A q above 20 is mirrored around 20: 39.95 becomes 40 - 39.95 = 0.05, which is width 1. 45
    // would become -5 and, like 0 and -3, ends at the same limit. NaN and infinity take the
    // default width instead of being limited.
    const QCase qCases[] = {{20.0, 0.0},   {0.05, 1.0},   {1.0, 0.8227024747918825}, {39.95, 1.0},
                            {45.0, 1.0},   {0.0, 1.0},    {-3.0, 1.0},               {NAN, kDefaultBandWidth},
                            {INFINITY, kDefaultBandWidth}};
    YEqualizerBand band;
    for (const QCase& c : qCases)
    {
        SCOPED_TRACE(c.q);
        YXMLNode point(u"point");
        point.SetAttribute(YHashedName("q"), YVariant(c.q));
        LoadBand(band, point);
        EXPECT_NEAR(band.Width, c.width, 1e-12);
    }
    YXMLNode point(u"point");
    point.SetAttribute(YHashedName("q"), YVariant(25.0));
    LoadBand(band, point);
    // 25 is mirrored to 40 - 25 = 15. QualityFromWidth has to undo the conversion made on load.
    EXPECT_NEAR(QualityFromWidth(band.Width), 15.0, 1e-12);

    struct TypeCase
    {
        const char* name;
        int32_t plain;
        int32_t dynamic;
    };
    // Names match in any case, and each configuration has its own set. A name it lacks loads as 0:
    // "LowSlope" for a plain band, "HIGHPASS6" for a dynamic one.
    const TypeCase typeCases[] = {{"notch", 9, 11}, {"BandShelfHO", 0, 2}, {"", 0, 0}, {"LowSlope", 0, 8},
                                  {"Nonsense", 0, 0}, {"HIGHPASS6", 7, 0}};
    for (const TypeCase& c : typeCases)
    {
        SCOPED_TRACE(c.name);
        YXMLNode typed(u"point");
        typed.SetAttribute(YHashedName("type"), YVariant(c.name));
        YEqualizerBand plain;
        YEqualizerBand dynamic(YEqualizerConfiguration::Dynamic);
        // No row expects 4, so a load that left the type untouched would fail even where 0 is
        // expected.
        plain.type = dynamic.type = 4;
        LoadBand(plain, typed);
        LoadBand(dynamic, typed);
        EXPECT_EQ(plain.type, c.plain);
        EXPECT_EQ(dynamic.type, c.dynamic);
    }

    // A number that is not finite loads as its key's default.
    YXMLNode broken(u"point");
    broken.SetAttribute(YHashedName("Y"), YVariant(NAN));
    broken.SetAttribute(YHashedName("Harmonics.Semitones"), YVariant(-INFINITY));
    LoadBand(band, broken);
    EXPECT_EQ(band.Y, 0.0);
    EXPECT_EQ(band.Harmonics.Semitones, 12.0);
}

// Switch N is read from an attribute "ItemN" of the "Harmonics" child, or from a child "ItemN"
// with a "value" attribute. N is the zero-based index into HarmonicItems.
TEST(YEqualizerBandListTest, HarmonicSwitchesFromAttributesOrChildren)
{
    YEqualizerBand band;
    YXMLNode point(u"point");
    YXMLNode* harmonics = point.AddSubItem(u"Harmonics");
    harmonics->SetAttribute(YHashedName("Item3"), YVariant("0"));
    harmonics->SetAttribute(YHashedName("Item4"), YVariant("true"));
    harmonics->SetAttribute(YHashedName("Item5"), YVariant("00"));
    harmonics->SetAttribute(YHashedName("Item6"), YVariant(""));
    harmonics->AddSubItem(u"Item7")->SetAttribute(YHashedName("value"), YVariant("0"));
    // A child without "value" counts as a missing key, so the switch is on.
    harmonics->AddSubItem(u"Item8");
    // Turned off first, so the expected true at index 8 must come from the load.
    band.HarmonicItems[8] = false;
    LoadBand(band, point);
    const bool expected[16] = {true, true, true, false, true, false, false, false,
                               true, true, true, true,  true, true,  true,  true};
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_EQ(band.HarmonicItems[i], expected[i]) << i;

    // Without a "Harmonics" child the switches stay as they were.
    YXMLNode bare(u"point");
    LoadBand(band, bare);
    EXPECT_FALSE(band.HarmonicItems[3]);

    // An emptied child is removed on load and never written on store.
    YXMLNode emptied(u"point");
    emptied.AddSubItem(u"Harmonics");
    LoadBand(band, emptied);
    EXPECT_EQ(emptied.GetSubItemCount(), 0);
    YEqualizerBand allOn;
    YXMLNode stored(u"point");
    // The child is there before storing, so Store has to remove it, not merely avoid adding one.
    stored.AddSubItem(u"Harmonics");
    StoreBand(allOn, stored);
    EXPECT_EQ(stored.GetSubItemCount(), 0);
}

TEST(YEqualizerBandListTest, FixedFormLoadsInOrderSwitchesTheRestOffAndClamps)
{
    struct Case
    {
        int32_t points;
        int32_t enabled;
    };
    // With seven points for five bands the last two points are ignored. With three, bands 3 and 4
    // are switched off, and with none all five are.
    for (const Case c : {Case{7, 5}, Case{3, 3}, Case{0, 0}})
    {
        SCOPED_TRACE(c.points);
        YEqualizerBandList list = MakeList(5);
        // Kept to show that the fixed form loads into the existing band objects instead of
        // creating new ones.
        YEqualizerBand* first = list[0];
        YXMLNode graph(u"Graph");
        AddPoints(graph, c.points);
        YStoreContext context(0, &graph);
        list.StoreFixed(context);
        ASSERT_EQ(list.Count(), 5);
        EXPECT_EQ(list[0], first);
        for (int32_t i = 0; i < 5; ++i)
        {
            EXPECT_EQ(list[i]->Enabled, i < c.enabled) << i;
            if (i < c.points)
            {
                // No "X": 0, clamped to 20 Hz.
                EXPECT_EQ(list[i]->X, kBandXMin);
                EXPECT_EQ(list[i]->AppliedX, kBandXMin);
                EXPECT_EQ(list[i]->Y, double(i + 1));
            }
        }
    }

    YEqualizerBandList list = MakeList(2);
    list[1]->Y = 30.0;
    YXMLNode graph(u"Graph");
    // The fixed form drops children it did not write, so two bands leave two children, not three.
    graph.AddSubItem(u"stale");
    YStoreContext storing(YStoreContext::kStoring, &graph);
    list.StoreFixed(storing);
    EXPECT_EQ(graph.GetSubItemCount(), 2);
    YStoreContext loading(0, &graph);
    list.StoreFixed(loading);
    EXPECT_EQ(list[1]->Y, 24.0);
    EXPECT_EQ(list[1]->AppliedY, 24.0);
    EXPECT_NEAR(list[1]->X, 2.1, 1e-12);
}

TEST(YEqualizerBandListTest, RebuildFormReplacesTheBands)
{
    YEqualizerBandList list = MakeList(2, YEqualizerConfiguration::Dynamic);
    YXMLNode view(u"View");
    // Unlike the fixed form, this one leaves a foreign child in place: two points and "other" make
    // three. The reload at the end must not turn "other" into a band.
    view.AddSubItem(u"other");
    YStoreContext storing(YStoreContext::kStoring, &view);
    list.Store(storing);
    EXPECT_EQ(view.GetSubItemCount(), 3);

    YXMLNode seven(u"View");
    AddPoints(seven, 7);
    YStoreContext loading(0, &seven);
    list.Store(loading);
    ASSERT_EQ(list.Count(), 7);
    EXPECT_EQ(list[6]->Y, 7.0);
    // Order 5 is the dynamic default, so new bands are built with the list's own configuration.
    EXPECT_EQ(list[6]->Order, 5);
    EXPECT_EQ(list[6]->Bitmap, nullptr);

    YXMLNode none(u"View");
    YStoreContext loadingNone(0, &none);
    list.Store(loadingNone);
    EXPECT_EQ(list.Count(), 0);

    YStoreContext reload(0, &view);
    list.Store(reload);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_NEAR(list[1]->X, 2.1, 1e-12);
}
