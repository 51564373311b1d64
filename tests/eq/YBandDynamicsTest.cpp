/*
 * Tests the dynamics settings of an equalizer band: their reset, the law that turns a level into a
 * gain, and their storage as XML attributes. Storing and loading go through the same Store method,
 * with the context deciding the direction, so the tests write into a node, look at its attributes
 * and load it into a second object. Values at their stored default are left out, and a key that is
 * absent loads as that default. The band tests check that the Dynamic configuration passes resets,
 * depth and storage on to the dynamics while the plain one leaves them alone.
 */
#include "eq/YBandDynamics.h"
#include "eq/YEqualizerBand.h"

#include "core/maps/YHashedName.h"
#include "io/store/YStoreContext.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLAttribute.h"
#include "io/xml/YXMLNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace corvale
{
namespace
{

TEST(YBandDynamicsTest, ResetRestoresDefaultsAndTheTwoByTwoGrid)
{
    YBandDynamics dynamics;
    // Fields are moved away from their defaults first, so that the checks below cannot pass on
    // values left from construction.
    dynamics.Depth = -6.0;
    dynamics.Shape = kDynamicsShapeLogarithmic;
    dynamics.LinkGridEnabled = true;
    dynamics.SizeLinkGrid(4);
    (*dynamics.LinkGrid[0])[1] = 0.5f;
    dynamics.HighPass = 3.0;
    // The argument becomes the Q of both filters, the only defaults here that the caller chooses.
    dynamics.Reset(0.5);
    EXPECT_TRUE(dynamics.Enabled);
    EXPECT_EQ(dynamics.Depth, 0.0);
    EXPECT_EQ(dynamics.RMSLength, 0.002);
    EXPECT_EQ(dynamics.PeakHold, 0.002);
    EXPECT_EQ(dynamics.LinkChannels, 1.0);
    EXPECT_EQ(dynamics.Shape, kDynamicsShapeSquared);
    EXPECT_EQ(dynamics.Mode, kDetectorFilteredCompensated);
    EXPECT_FALSE(dynamics.LinkGridEnabled);
    // This is log10(20), so the high-pass goes back to 20 Hz.
    EXPECT_EQ(dynamics.HighPass, 1.3010299956639813);
    EXPECT_EQ(dynamics.HighPassQ, 0.5);
    EXPECT_EQ(dynamics.LowPassQ, 0.5);
    EXPECT_EQ(dynamics.GainShapeScale, 1.0);
    // The 4 x 4 grid has to shrink again, and the assertion on the count protects the indexing in
    // the loop.
    ASSERT_EQ(dynamics.LinkGrid.Count(), 2);
    for (const YArray<float>* row : dynamics.LinkGrid)
    {
        ASSERT_EQ(row->Count(), 2);
        EXPECT_EQ((*row)[0], 1.0f);
        EXPECT_EQ((*row)[1], 1.0f);
    }
}

TEST(YBandDynamicsTest, LinkGridKeepsCellsAndFillsNewOnesWithOne)
{
    struct Case
    {
        int32_t channels;
        int32_t size;
    };
    // One object passes through all the sizes in turn. Requests for 0 or 1 channels still give 2 x
    // 2, and the last row shrinks the grid from 6 back to 2.
    const Case cases[] = {{0, 2}, {1, 2}, {3, 3}, {6, 6}, {2, 2}};
    YBandDynamics dynamics;
    (*dynamics.LinkGrid[1])[0] = 0.25f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.channels);
        dynamics.SizeLinkGrid(c.channels);
        ASSERT_EQ(dynamics.LinkGrid.Count(), c.size);
        for (int32_t r = 0; r < c.size; ++r)
        {
            ASSERT_EQ(dynamics.LinkGrid[r]->Count(), c.size);
            // Cell (1, 0) lies inside even the smallest grid, so its 0.25 must survive each
            // resize, while cells added by growing start at 1.
            for (int32_t k = 0; k < c.size; ++k)
                EXPECT_EQ((*dynamics.LinkGrid[r])[k], r == 1 && k == 0 ? 0.25f : 1.0f);
        }
    }
}

TEST(YBandDynamicsTest, DynamicBandResetsItsDynamicsAndAppliesTheDepth)
{
    YEqualizerBand band(YEqualizerConfiguration::Dynamic);
    EXPECT_EQ(band.Dynamics.HighPassQ, kDefaultBandWidth);
    band.Dynamics.Depth = -6.0;
    // The applied depth is a separate copy: SyncApplied brings it up to date with the setting, and
    // Reset sets both to 0.
    band.SyncApplied();
    EXPECT_EQ(band.AppliedDynamicsDepth, -6.0);
    band.Reset();
    EXPECT_EQ(band.Dynamics.Depth, 0.0);
    EXPECT_EQ(band.AppliedDynamicsDepth, 0.0);

    // The plain configuration leaves the dynamics alone.
    YEqualizerBand plain;
    plain.Dynamics.Depth = -3.0;
    plain.Reset();
    EXPECT_EQ(plain.Dynamics.Depth, -3.0);
}

// Threshold, control value and gain limit of the dynamics law.
TEST(YBandDynamicsTest, LawMapsLevelsToLimitedGains)
{
    struct Case
    {
        const char* name;
        double threshold;
        int32_t shape;
        float level;
        float depth;
        float control;
        float gain;
    };
    // Levels are powers. The linear shape subtracts the squared threshold, 0.75 - 0.25 = 0.5, and
    // times -12 dB that is -6 dB. The squared shape takes the root first: the root of 0.64 is 0.8,
    // less 0.5 leaves 0.3, and times 10 that is 3 dB. The logarithmic shape measures the way from
    // threshold to full scale: 0.5 lies halfway between 0.25 and 1, which gives 0.5 and 6 dB. An
    // unknown shape passes the level through unchanged.
    const Case cases[] = {
        {"linear below limit", 0.5, kDynamicsShapeLinear, 0.75f, -12.0f, 0.5f, -6.0f},
        {"linear at limit", 0.5, kDynamicsShapeLinear, 2.0f, -12.0f, 1.75f, -12.0f},
        {"linear below threshold", 0.5, kDynamicsShapeLinear, 0.1f, -12.0f, 0.0f, 0.0f},
        {"linear no threshold", 0.0, kDynamicsShapeLinear, 0.3f, 6.0f, 0.3f, 1.8f},
        {"squared", 0.5, kDynamicsShapeSquared, 0.64f, 10.0f, 0.3f, 3.0f},
        {"squared no threshold", 0.0, kDynamicsShapeSquared, 0.25f, -4.0f, 0.5f, -2.0f},
        {"log at threshold", 0.5, kDynamicsShapeLogarithmic, 0.25f, -12.0f, 0.0f, 0.0f},
        {"log at full scale", 0.5, kDynamicsShapeLogarithmic, 1.0f, -12.0f, 1.0f, -12.0f},
        {"log above full scale", 0.5, kDynamicsShapeLogarithmic, 4.0f, 12.0f, 1.0f, 12.0f},
        {"log midway", 0.5, kDynamicsShapeLogarithmic, 0.5f, 12.0f, 0.5f, 6.0f},
        {"unknown shape", 0.5, 7, 0.75f, 2.0f, 0.75f, 1.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The threshold is converted once for the shape, and the result must go to
        // BandControlValue with that same shape, since each shape compares on a different scale.
        const float th = BandThresholdValue(c.threshold, c.shape);
        const float control = BandControlValue(c.level, th, c.shape);
        EXPECT_NEAR(control, c.control, 1e-5f);
        // The depth serves as both factor and limit. A linear control of 1.75 would give -21 dB
        // and is held at -12. The logarithmic control stops at 1 by itself.
        EXPECT_NEAR(LimitBandGain(control, c.depth, c.depth), c.gain, 1e-4f);
    }
    EXPECT_NEAR(BandThresholdValue(0.5, kDynamicsShapeLinear), 0.25f, 1e-7f);
    EXPECT_NEAR(BandThresholdValue(0.5, kDynamicsShapeSquared), 0.5f, 1e-7f);
    EXPECT_NEAR(BandThresholdValue(0.5, kDynamicsShapeLogarithmic), std::log(0.25f), 1e-6f);
    // A threshold of 0 is replaced by a power of 1e-10, because the logarithm of zero is not
    // finite.
    EXPECT_NEAR(BandThresholdValue(0.0, kDynamicsShapeLogarithmic), std::log(1e-10f), 1e-3f);
    // A threshold of 1 is held just under full scale. Its logarithm stays below zero, so some
    // distance to full scale remains to measure the level against.
    EXPECT_NEAR(BandThresholdValue(1.0, kDynamicsShapeLogarithmic), std::log(0.99999f), 1e-7f);
}

// Default-constructed dynamics must already hold this Q, within the tolerance for writing;
// otherwise the test that defaults write nothing would find Q attributes.
constexpr double kQ = 0.8746168546108438;

// Writes into the element. The Q passed here is the value that both filter widths are compared
// with: a width equal to it is not written.
void StoreDynamics(YBandDynamics& dynamics, YXMLNode& element, double defaultQ = kQ)
{
    YStoreContext context(YStoreContext::kStoring, &element);
    dynamics.Store(context, defaultQ);
}

// A context without the storing flag makes the same Store call read. The default Q is now the
// value given to widths that have no key.
void LoadDynamics(YBandDynamics& dynamics, YXMLNode& element, double defaultQ = kQ)
{
    YStoreContext context(0, &element);
    dynamics.Store(context, defaultQ);
}

// Returns null for a key that is not there. Otherwise the pointer refers to the value inside the
// element, so it must not outlive it.
const YVariant* Attribute(const YXMLNode& element, const char* name)
{
    const YXMLAttribute* attribute = element.FindAttribute(YHashedName(name));
    return attribute != nullptr ? &attribute->GetValue() : nullptr;
}

TEST(YBandDynamicsStoreTest, DefaultsWriteNothingAndANewBandOnlyItsShape)
{
    YBandDynamics dynamics;
    // New dynamics start with the squared shape, but the stored default is linear. The shape
    // therefore has to be changed before the element can stay empty.
    dynamics.Shape = kDynamicsShapeLinear;
    YXMLNode empty(u"point");
    StoreDynamics(dynamics, empty);
    EXPECT_EQ(empty.GetAttributeCount(), 0);
    EXPECT_EQ(empty.GetSubItemCount(), 0);

    YBandDynamics fresh;
    YXMLNode point(u"point");
    StoreDynamics(fresh, point);
    // The one attribute is the shape. Left out, it would load as linear and the new band would
    // come back with a different law.
    ASSERT_EQ(point.GetAttributeCount(), 1);
    ASSERT_NE(Attribute(point, "Dynamics.Shape"), nullptr);
    EXPECT_EQ(Attribute(point, "Dynamics.Shape")->GetString(), YString(u"Squared"));
}

TEST(YBandDynamicsStoreTest, MissingKeysLoadTheirDefaults)
{
    YBandDynamics dynamics;
    dynamics.Enabled = false;
    dynamics.Depth = 5.0;
    dynamics.RMSLength = 0.3;
    dynamics.Mode = kDetectorEntireSpectrum;
    dynamics.SideChain = true;
    dynamics.HighPass = 3.0;
    dynamics.HighPassQ = 0.1;
    dynamics.Transient = 0.5;
    YXMLNode bare(u"point");
    // Loading does not leave absent keys alone: it puts each of these fields back to its default.
    // The Q of 0.4 passed here reaches both filters.
    LoadDynamics(dynamics, bare, 0.4);
    EXPECT_TRUE(dynamics.Enabled);
    EXPECT_EQ(dynamics.Depth, 0.0);
    EXPECT_EQ(dynamics.RMSLength, 0.002);
    EXPECT_EQ(dynamics.PeakHold, 0.002);
    EXPECT_EQ(dynamics.LinkChannels, 1.0);
    EXPECT_EQ(dynamics.HighPass, 1.3010299956639813);
    EXPECT_EQ(dynamics.LowPass, 4.301029995663981);
    EXPECT_EQ(dynamics.HighPassQ, 0.4);
    EXPECT_EQ(dynamics.LowPassQ, 0.4);
    EXPECT_EQ(dynamics.Mode, 0);
    // Here the shape becomes linear and not squared, unlike after Reset.
    EXPECT_EQ(dynamics.Shape, 0);
    EXPECT_EQ(dynamics.Transient, 0.0);
    EXPECT_FALSE(dynamics.SideChain);
    EXPECT_EQ(bare.GetSubItemCount(), 0);
}

TEST(YBandDynamicsStoreTest, WrittenValuesReadBack)
{
    YBandDynamics source;
    source.Enabled = false;
    source.Depth = -7.5;
    source.Attack = 0.02;
    source.Release = 0.4;
    // These two values lie on either side of the tolerance. A difference of 1e-9 is written and
    // reads back exactly, while 1e-11 counts as the default, is not written and loads as plain
    // 0.002.
    source.RMSLength = 0.002 + 1e-9;
    source.PeakHold = 0.002 + 1e-11;
    source.Threshold = 0.5;
    source.LevelGain = 3.0;
    source.LinkChannels = 0.25;
    source.DetectorDelay = 0.0005;
    source.Transient = 0.3;
    source.Mode = kDetectorEntireSpectrum;
    source.Shape = kDynamicsShapeLogarithmic;
    source.InputMeasurement = true;
    source.BandPassEnabled = true;
    source.HighPass = 2.0;
    source.LowPassQ = 0.3;
    source.HarmonicsByFundamental = true;
    YXMLNode point(u"point");
    StoreDynamics(source, point);
    ASSERT_NE(Attribute(point, "Dynamics.Enabled"), nullptr);
    // Switches are stored as 8-bit integers, while the mode and the shape are stored as text.
    EXPECT_EQ(Attribute(point, "Dynamics.Enabled")->GetType(), YVariantType::Int8);
    EXPECT_FALSE(Attribute(point, "Dynamics.Enabled")->GetBool());
    EXPECT_NE(Attribute(point, "Dynamics.RMSLength"), nullptr);
    EXPECT_EQ(Attribute(point, "Dynamics.PeakHold"), nullptr);
    EXPECT_EQ(Attribute(point, "Dynamics.Mode")->GetString(), YString(u"Entire spectrum"));
    EXPECT_EQ(Attribute(point, "Dynamics.SideChain"), nullptr);

    YBandDynamics loaded;
    LoadDynamics(loaded, point);
    EXPECT_FALSE(loaded.Enabled);
    EXPECT_EQ(loaded.Depth, -7.5);
    EXPECT_EQ(loaded.Attack, 0.02);
    EXPECT_EQ(loaded.Release, 0.4);
    EXPECT_EQ(loaded.RMSLength, 0.002 + 1e-9);
    EXPECT_EQ(loaded.PeakHold, 0.002);
    EXPECT_EQ(loaded.Threshold, 0.5);
    EXPECT_EQ(loaded.LevelGain, 3.0);
    EXPECT_EQ(loaded.LinkChannels, 0.25);
    EXPECT_EQ(loaded.DetectorDelay, 0.0005);
    EXPECT_EQ(loaded.Transient, 0.3);
    EXPECT_EQ(loaded.Mode, kDetectorEntireSpectrum);
    EXPECT_EQ(loaded.Shape, kDynamicsShapeLogarithmic);
    EXPECT_TRUE(loaded.InputMeasurement);
    EXPECT_FALSE(loaded.SideChain);
    EXPECT_TRUE(loaded.BandPassEnabled);
    EXPECT_EQ(loaded.HighPass, 2.0);
    EXPECT_EQ(loaded.LowPassQ, 0.3);
    EXPECT_EQ(loaded.HighPassQ, kQ);
    EXPECT_TRUE(loaded.HarmonicsByFundamental);
}

// A damaged or foreign document loads every number inside the range of the parameter that edits
// it, on both sides; a band's own numbers (width, harmonics) as well.
TEST(YBandDynamicsStoreTest, LoadedNumbersAreHeldToTheirParametersRanges)
{
    struct Case
    {
        const char* key;
        // A pointer to the field lets one loop check every row; it is applied to the loaded object
        // in the comparison.
        double YBandDynamics::*field;
        double low;
        double high;
    };
    const Case cases[] = {
        {"Dynamics.Depth", &YBandDynamics::Depth, -24.0, 24.0},
        {"Dynamics.Attack", &YBandDynamics::Attack, 0.0, 1.0},
        {"Dynamics.Release", &YBandDynamics::Release, 0.0, 10.0},
        {"Dynamics.RMSLength", &YBandDynamics::RMSLength, 0.0, 1.0},
        {"Dynamics.PeakHold", &YBandDynamics::PeakHold, 0.0, 1.0},
        {"Dynamics.Threshold", &YBandDynamics::Threshold, 0.0, 1.0},
        {"Dynamics.LevelGain", &YBandDynamics::LevelGain, -24.0, 24.0},
        {"Dynamics.LinkChannels", &YBandDynamics::LinkChannels, 0.0, 1.0},
        {"Dynamics.DetectorDelay", &YBandDynamics::DetectorDelay, 0.0, 1.0},
        {"Dynamics.Transient", &YBandDynamics::Transient, 0.0, 1.0},
        {"Dynamics.HighPass", &YBandDynamics::HighPass, 1.3010299956639813, 4.301029995663981},
        {"Dynamics.LowPass", &YBandDynamics::LowPass, 1.3010299956639813, 4.301029995663981},
        {"Dynamics.HighPassQ", &YBandDynamics::HighPassQ, 0.0, 1.0},
        {"Dynamics.LowPassQ", &YBandDynamics::LowPassQ, 0.0, 1.0},
    };
    for (const Case& c : cases)
    {
        // Both values lie far outside every range in the table, so each row is tested at its lower
        // and its upper end. The result must be exactly the limit, not a default.
        for (const double stored : {-1e6, 1e6})
        {
            SCOPED_TRACE(testing::Message() << c.key << " = " << stored);
            YXMLNode point(u"point");
            point.SetAttribute(YHashedName(c.key), YVariant(stored));
            YBandDynamics loaded;
            LoadDynamics(loaded, point);
            EXPECT_EQ(loaded.*c.field, stored < 0.0 ? c.low : c.high);
        }
    }

    // The same band loads both documents, so the second pass also starts from values that the
    // first one clamped.
    YEqualizerBand band(YEqualizerConfiguration::Dynamic);
    for (const double q : {-50.0, 100.0})
    {
        YXMLNode point(u"point");
        point.SetAttribute(YHashedName("q"), YVariant(q));
        point.SetAttribute(YHashedName("Harmonics.Depth"), YVariant(q));
        point.SetAttribute(YHashedName("Harmonics.Semitones"), YVariant(q));
        YStoreContext loading(0, &point);
        band.Store(loading);
        SCOPED_TRACE(q);
        // The width is checked only against its range, since it is stored under the key q; the
        // harmonics are checked against their exact limits.
        EXPECT_GE(band.Width, 0.0);
        EXPECT_LE(band.Width, 1.0);
        EXPECT_EQ(band.Harmonics.Depth, q < 0.0 ? -1.0 : 1.0);
        EXPECT_EQ(band.Harmonics.Semitones, q < 0.0 ? 1.0 : 48.0);
    }
}

TEST(YBandDynamicsStoreTest, EnumerationAndSwitchTextsFallBack)
{
    struct Case
    {
        const char* key;
        const char16_t* text;
        int32_t mode;
        int32_t shape;
    };
    // Names match without regard to case. An empty or unknown shape falls back to 1, squared,
    // although an absent shape loads as 0, linear. For the mode, both situations give 0. In each
    // row the setting without a key shows its value for an absent key.
    const Case cases[] = {
        {"Dynamics.Shape", u"", 0, 1},
        {"Dynamics.Shape", u"Cubic", 0, 1},
        {"Dynamics.Shape", u"logarithmic", 0, 2},
        {"Dynamics.Mode", u"", 0, 0},
        {"Dynamics.Mode", u"Sideways", 0, 0},
        {"Dynamics.Mode", u"entire SPECTRUM", 2, 0},
        {"Dynamics.Mode", u"Filtered", 1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        YXMLNode point(u"point");
        point.SetAttribute(YHashedName(c.key), YVariant(c.text));
        YBandDynamics dynamics;
        LoadDynamics(dynamics, point);
        EXPECT_EQ(dynamics.Mode, c.mode);
        EXPECT_EQ(dynamics.Shape, c.shape);
    }

    struct SwitchCase
    {
        const char16_t* text;
        bool on;
    };
    // Among these texts only the digit 1 turns the switch on; the word true leaves it off.
    const SwitchCase switches[] = {{u"1", true}, {u"0", false}, {u"true", false}};
    for (const SwitchCase& s : switches)
    {
        YXMLNode point(u"point");
        point.SetAttribute(YHashedName("Dynamics.SideChain"), YVariant(s.text));
        YBandDynamics dynamics;
        LoadDynamics(dynamics, point);
        EXPECT_EQ(dynamics.SideChain, s.on);
    }
}

TEST(YBandDynamicsStoreTest, GainShapeGroupIsVisitedOnlyWhileEnabled)
{
    YBandDynamics dynamics;
    // Both values differ from their defaults, so it is the disabled switch alone that keeps them
    // out of the element.
    dynamics.GainShapeShift = 0.2;
    dynamics.GainShapeScale = 0.5;
    YXMLNode off(u"point");
    StoreDynamics(dynamics, off);
    EXPECT_EQ(Attribute(off, "Dynamics.GainShapeShift"), nullptr);
    EXPECT_EQ(Attribute(off, "Dynamics.GainShapeScale"), nullptr);
    EXPECT_EQ(off.FindSubItem(u"DynamicGainShape"), nullptr);

    dynamics.GainShapeEnabled = true;
    // With shift and scale at their defaults their attributes stay away, but the curve's child is
    // written all the same.
    dynamics.GainShapeShift = 0.0;
    dynamics.GainShapeScale = 1.0;
    YXMLNode on(u"point");
    StoreDynamics(dynamics, on);
    EXPECT_NE(on.FindSubItem(u"DynamicGainShape"), nullptr);
    EXPECT_EQ(Attribute(on, "Dynamics.GainShapeShift"), nullptr);

    // Switched on without a curve: the line from 0 to 1, and the empty child is added.
    YXMLNode bare(u"point");
    bare.SetAttribute(YHashedName("Dynamics.GainShapeEnabled"), YVariant(int8_t(1)));
    YBandDynamics loaded;
    // A flat curve at 0.3 is put in first, so the line from 0 to 1 found below must have come from
    // loading.
    loaded.DynamicGainShape.Reset(0.3, 0.3);
    LoadDynamics(loaded, bare);
    EXPECT_TRUE(loaded.GainShapeEnabled);
    ASSERT_EQ(loaded.DynamicGainShape.GetPointCount(), 2);
    EXPECT_EQ(loaded.DynamicGainShape.GetPoint(0)->y, 0.0);
    EXPECT_EQ(loaded.DynamicGainShape.GetPoint(1)->y, 1.0);
    // Loading can therefore change the document: the child was not there before the call.
    EXPECT_NE(bare.FindSubItem(u"DynamicGainShape"), nullptr);

    // Switch missing: shift, scale and curve stay.
    YBandDynamics kept;
    kept.GainShapeShift = 0.2;
    kept.DynamicGainShape.Reset(0.3, 0.3);
    YXMLNode none(u"point");
    LoadDynamics(kept, none);
    // This is an exception to the rule that absent keys load as defaults: with the switch off, the
    // group is not visited at all.
    EXPECT_EQ(kept.GainShapeShift, 0.2);
    EXPECT_EQ(kept.DynamicGainShape.GetPoint(0)->y, 0.3);

    // A stored curve reads back.
    YBandDynamics curved;
    curved.GainShapeEnabled = true;
    curved.GainShapeScale = 0.5;
    curved.DynamicGainShape.Reset(0.25, 0.75);
    YXMLNode stored(u"point");
    StoreDynamics(curved, stored);
    YBandDynamics reread;
    LoadDynamics(reread, stored);
    // The curve is stored in the child and the scale as an attribute, so both have to come back.
    EXPECT_EQ(reread.GainShapeScale, 0.5);
    ASSERT_EQ(reread.DynamicGainShape.GetPointCount(), 2);
    EXPECT_DOUBLE_EQ(reread.DynamicGainShape.GetPoint(0)->y, 0.25);
    EXPECT_DOUBLE_EQ(reread.DynamicGainShape.GetPoint(1)->y, 0.75);
}

TEST(YBandDynamicsStoreTest, LinkGridCellsUseDistinctNames)
{
    YBandDynamics dynamics;
    dynamics.LinkGridEnabled = true;
    (*dynamics.LinkGrid[0])[1] = 0.5f;
    YXMLNode point(u"point");
    StoreDynamics(dynamics, point);
    // The name joins row and column. Only cells that differ from 1 are written, so (0, 1) gets a
    // key while (0, 0) and (1, 0) do not.
    ASSERT_NE(Attribute(point, "LinkGrid01"), nullptr);
    EXPECT_EQ(Attribute(point, "LinkGrid01")->GetType(), YVariantType::Float);
    EXPECT_EQ(Attribute(point, "LinkGrid01")->GetFloat(), 0.5f);
    EXPECT_EQ(Attribute(point, "LinkGrid10"), nullptr);
    EXPECT_EQ(Attribute(point, "LinkGrid00"), nullptr);

    YBandDynamics loaded;
    (*loaded.LinkGrid[1])[1] = 0.1f;
    // Loading rewrites the cells in the grid: (1, 1) held 0.1 but has no key, so it goes back to
    // 1.
    LoadDynamics(loaded, point);
    EXPECT_EQ((*loaded.LinkGrid[0])[0], 1.0f);
    EXPECT_EQ((*loaded.LinkGrid[0])[1], 0.5f);
    EXPECT_EQ((*loaded.LinkGrid[1])[0], 1.0f);
    EXPECT_EQ((*loaded.LinkGrid[1])[1], 1.0f);

    // Grid off: cells are neither written nor loaded.
    YBandDynamics off;
    (*off.LinkGrid[0])[1] = 0.5f;
    YXMLNode offPoint(u"point");
    StoreDynamics(off, offPoint);
    EXPECT_EQ(Attribute(offPoint, "LinkGrid01"), nullptr);
    LoadDynamics(off, point);
    EXPECT_EQ((*off.LinkGrid[0])[1], 0.5f);

    // From 12 x 12 on the joined names would repeat (row 1 column 10 and row 11 column 0).
    YBandDynamics large;
    large.LinkGridEnabled = true;
    large.SizeLinkGrid(12);
    (*large.LinkGrid[1])[10] = 0.25f;
    (*large.LinkGrid[11])[0] = 0.75f;
    YXMLNode largePoint(u"point");
    StoreDynamics(large, largePoint);
    // Both changed cells would share the name LinkGrid110, so a grid of this size puts an
    // underscore between row and column.
    EXPECT_EQ(Attribute(largePoint, "LinkGrid110"), nullptr);
    ASSERT_NE(Attribute(largePoint, "LinkGrid1_10"), nullptr);
    ASSERT_NE(Attribute(largePoint, "LinkGrid11_0"), nullptr);
    YBandDynamics largeLoaded;
    // The grid must have its size before loading, because cells are read into the grid as it
    // stands and the document does not enlarge it.
    largeLoaded.SizeLinkGrid(12);
    largeLoaded.LinkGridEnabled = true;
    LoadDynamics(largeLoaded, largePoint);
    EXPECT_EQ((*largeLoaded.LinkGrid[1])[10], 0.25f);
    EXPECT_EQ((*largeLoaded.LinkGrid[11])[0], 0.75f);
    // Row 10, column 1 was never changed, so neither of the similar names may end up in it.
    EXPECT_EQ((*largeLoaded.LinkGrid[10])[1], 1.0f);

    // A key for a cell the grid lacks is ignored; a damaged cell loads as 1.
    YXMLNode extra(u"point");
    extra.SetAttribute(YHashedName("Dynamics.LinkGridEnabled"), YVariant(int8_t(1)));
    // This names row 2, column 5, outside the 2 x 2 grid. The key is passed over and the grid is
    // not resized.
    extra.SetAttribute(YHashedName("LinkGrid25"), YVariant(0.5f));
    extra.SetAttribute(YHashedName("LinkGrid11"), YVariant(u"nan"));
    YBandDynamics small;
    LoadDynamics(small, extra);
    EXPECT_EQ(small.LinkGrid.Count(), 2);
    EXPECT_EQ((*small.LinkGrid[1])[1], 1.0f);
}

TEST(YBandDynamicsStoreTest, DefaultQIsTheComparisonPoint)
{
    YBandDynamics dynamics;
    // The difference of 5e-11 is within the tolerance, so this Q counts as the default of 0.5,
    // whereas 0.6 is written. The comparison uses the argument and not a fixed constant.
    dynamics.HighPassQ = 0.5 + 5e-11;
    dynamics.LowPassQ = 0.6;
    YXMLNode point(u"point");
    StoreDynamics(dynamics, point, 0.5);
    EXPECT_EQ(Attribute(point, "Dynamics.HighPassQ"), nullptr);
    EXPECT_NE(Attribute(point, "Dynamics.LowPassQ"), nullptr);
}

TEST(YBandDynamicsStoreTest, DynamicBandStoresItsDynamicsAfterItsOwnKeys)
{
    YEqualizerBand band(YEqualizerConfiguration::Dynamic);
    band.Dynamics.Depth = -6.0;
    YXMLNode point(u"point");
    YStoreContext storing(YStoreContext::kStoring, &point);
    band.Store(storing);
    ASSERT_NE(Attribute(point, "Dynamics.Depth"), nullptr);

    YEqualizerBand loaded(YEqualizerConfiguration::Dynamic);
    YStoreContext loading(0, &point);
    loaded.Store(loading);
    EXPECT_EQ(loaded.Dynamics.Depth, -6.0);
    // Loading also brings the applied depth up to date, so no separate SyncApplied call is needed
    // here.
    EXPECT_EQ(loaded.AppliedDynamicsDepth, -6.0);
    // The squared shape returns only because storing wrote it explicitly; an absent key would have
    // loaded as linear.
    EXPECT_EQ(loaded.Dynamics.Shape, kDynamicsShapeSquared);

    // The plain configuration has no dynamics keys.
    YEqualizerBand plain;
    plain.Dynamics.Depth = -6.0;
    YXMLNode plainPoint(u"point");
    YStoreContext plainStoring(YStoreContext::kStoring, &plainPoint);
    plain.Store(plainStoring);
    EXPECT_EQ(Attribute(plainPoint, "Dynamics.Depth"), nullptr);
    EXPECT_EQ(Attribute(plainPoint, "Dynamics.Shape"), nullptr);
}

} // namespace
} // namespace corvale
