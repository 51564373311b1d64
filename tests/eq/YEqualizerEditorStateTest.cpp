/*
 * Tests the high-pass and low-pass filters of the integrated equalizer and the editor state it
 * keeps in XML. A fixture builds a five-band dynamic equalizer with its parameters. A parameter
 * change marks it through needsUpdate, and Process then works out which pass filters act and how
 * many sections they have. StoreEditorState writes bands, areas and pass-filter settings or reads
 * them back, depending on the context flag. The load tests feed it hand-made nodes to fix what
 * missing, unknown and out-of-range values turn into.
 */
#include "eq/YIntegratedEqualizer.h"

#include "core/maps/YHashedName.h"
#include "eq/YBandParameter.h"
#include "io/store/YStoreContext.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLAttribute.h"
#include "io/xml/YXMLNode.h"
#include "plugin/parameters/YParameterOwner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace equalizer_editor_state_test
{

using namespace corvale;

namespace
{

// The frequency range as base-10 logarithms: kL is 20 Hz and kH is 20000 Hz, exactly three decades
// apart.
constexpr double kL = 1.3010299956639813;
constexpr double kH = 4.301029995663981;
constexpr double kRate = 48000.0;

// Each UTF-16 unit is cut down to one char, so the result is right for ASCII text only, which is
// what the tests compare.
std::string Text(const YString& text)
{
    const std::u16string units = text.ToU16String();
    return std::string(units.begin(), units.end());
}

// A reverb-like equalizer: 5 dynamic bands with their parameters and both pass filters.
struct PassEqualizer
{
    explicit PassEqualizer(bool withPassFilters = true)
    {
        // bandCount must be set before SetBandCount, which reads it to create the bands.
        equalizer.bandCount = 5;
        equalizer.bandParameters.DefineParameters(equalizer, YString::Literal("Equalizer"));
        equalizer.SetBandCount(false);
        // The four pass-filter parameters are created only here. A fixture built with false has
        // none, so a test must not reach through their pointers or call Apply with them.
        if (withPassFilters)
        {
            equalizer.DefineHighPassParameters(&owner, YString::Literal("EQ"));
            equalizer.DefineLowPassParameters(&owner, YString::Literal("EQ"));
        }
        equalizer.Setup(2, kRate);
    }

    // Moves a pass-filter parameter as automation does, then rebuilds.
    void Apply(YParameter& parameter, double normalized)
    {
        parameter.SetNormalizedValue(normalized);
        // Applying a value sets needsUpdate, so it has to come before Process, which then works
        // with the new value.
        parameter.ApplyNormalizedValue(normalized);
        equalizer.Process();
    }

    // Declared before the equalizer and therefore destroyed after it: the pass-filter parameters
    // point to this owner, and its list points back to them.
    YParameterOwner owner;
    YIntegratedEqualizer equalizer{YEqualizerConfiguration::Dynamic};
};

// Maps hertz to 0 to 1 on a logarithmic scale, the form the frequency parameters take. 20 gives 0,
// 20000 gives 1 and 200 gives (2.30103 - 1.30103) / 3 = 1/3. The divisor 3.0 is kH - kL.
double Normalized(double hertz) { return (std::log10(hertz) - kL) / 3.0; }

// Returns null when there is no such child, so a test has to check the result before following it.
YXMLNode* Child(YXMLNode& node, const char16_t* name) { return node.FindSubItem(name); }

bool Has(YXMLNode& node, const char* key) { return node.FindAttribute(YHashedName(key)) != nullptr; }

std::string Attribute(YXMLNode& node, const char* key)
{
    const YXMLAttribute* attribute = node.FindAttribute(YHashedName(key));
    return attribute != nullptr ? Text(attribute->GetValue().GetString()) : std::string("<none>");
}

void Store(YIntegratedEqualizer& equalizer, YXMLNode& node)
{
    YStoreContext context(YStoreContext::kStoring, &node);
    equalizer.StoreEditorState(context);
}

void Load(YIntegratedEqualizer& equalizer, YXMLNode& node)
{
    // The flag is the only difference from Store: with 0 the equalizer is filled from the node.
    YStoreContext context(0, &node);
    equalizer.StoreEditorState(context);
}

} // namespace

// A new high-pass rests at the bottom of its range and a new low-pass at the top, and both
// positions read "Off". The slopes already stand at 12, so it is the frequency, not the slope,
// that keeps the filters off.
TEST(YPassFilterParametersTest, NewEqualizerShowsOffAndTwelveDecibelSlopes)
{
    PassEqualizer e;
    YIntegratedEqualizer& equalizer = e.equalizer;
    EXPECT_EQ(Text(equalizer.highPassFrequency->GetValueText()), "Off");
    EXPECT_EQ(Text(equalizer.lowPassFrequency->GetValueText()), "Off");
    EXPECT_EQ(Text(equalizer.highPassFrequency->NormalizedToText(0.0)), "Off");
    EXPECT_EQ(Text(equalizer.lowPassFrequency->NormalizedToText(1.0)), "Off");
    EXPECT_EQ(Text(equalizer.highPassType->GetValueText()), "HP 12");
    EXPECT_EQ(Text(equalizer.lowPassType->GetValueText()), "LP 12");
    equalizer.Process();
    EXPECT_FALSE(equalizer.highPassEnabled);
    EXPECT_FALSE(equalizer.lowPassEnabled);

    // Names, short names, help texts, flags and tags.
    struct Case
    {
        YParameter* parameter;
        const char* name;
        const char* shortName;
        bool typeParameter;
    };
    const Case cases[] = {
        {equalizer.highPassFrequency.get(), "High-pass", "High-passEQ", false},
        {equalizer.highPassType.get(), "High-pass type", "HPTypeEQ", true},
        {equalizer.lowPassFrequency.get(), "Low-pass", "Low-passEQ", false},
        {equalizer.lowPassType.get(), "Low-pass type", "LPTypeEQ", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Text(YString(c.parameter->Name)), c.name);
        EXPECT_EQ(Text(YString(c.parameter->ShortName)), c.shortName);
        // With position 0, rfind can match only at the very start, so this checks the opening of
        // the description and ignores the rest.
        EXPECT_EQ(Text(YString(c.parameter->Description)).rfind(std::string("<name>") + c.name + "</name>", 0), 0u);
        EXPECT_EQ(c.parameter->Flags & (0x80u | YParameter::kMarksOwnerChanged), 0u);
        // Frequencies are smoothed and carry kStored. Slopes take effect at once and do not carry
        // it; the editor state saves them by name.
        EXPECT_EQ((c.parameter->Flags & YParameter::kSmoothed) != 0, !c.typeParameter);
        EXPECT_EQ((c.parameter->Flags & YParameter::kImmediate) != 0, c.typeParameter);
        EXPECT_EQ((c.parameter->Flags & YParameter::kStored) != 0, !c.typeParameter);
        EXPECT_EQ(c.parameter->AddNumber, c.typeParameter ? 140200u : 0u);
        EXPECT_EQ(c.parameter->Owner, &e.owner);
    }
    // Only the pass-filter parameters are in this list, because the band parameters were defined
    // without this owner.
    EXPECT_EQ(e.owner.GetOwnedParameters().Count(), 4);
    // The origin of each frequency is its "Off" position, hence the opposite ends.
    EXPECT_EQ(equalizer.highPassFrequency->property.GetOriginNormalized(), 0.0);
    EXPECT_EQ(equalizer.lowPassFrequency->property.GetOriginNormalized(), 1.0);
    // Twelve options have indices 0 to 11, and 1.0 selects the last.
    EXPECT_EQ(Text(equalizer.lowPassType->NormalizedToText(1.0)), "LP 120");
    EXPECT_EQ(equalizer.highPassType->property.GetOptionCount(), 12);
}

TEST(YPassFilterParametersTest, FiltersActOnlyInsideTheirRanges)
{
    struct Case
    {
        const char* label;
        double highPassHz;
        int32_t highPassType;
        double lowPassHz;
        double rate;
        bool highPass;
        bool lowPass;
        const char* highPassText;
    };
    // 20.5 Hz and 19999.5 Hz are too close to the ends to switch a filter on. At a rate of 22050
    // the limit is 0.499 * 22050 = 11002.95 Hz, so 15000 Hz turns both filters off. At 48000 it is
    // 23952 Hz, beyond the top of the range, and plays no part in the other rows.
    const Case cases[] = {
        {"just above the bottom", 20.5, 2, 20000.0, kRate, false, false, nullptr},
        {"low-pass just below the top", 20.0, 2, 19999.5, kRate, false, false, nullptr},
        {"both inside", 100.0, 3, 5000.0, kRate, true, true, nullptr},
        {"above 0.499 x rate", 15000.0, 2, 15000.0, 22050.0, false, false, nullptr},
        {"slope off", 100.0, 0, 20000.0, kRate, true, false, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        PassEqualizer e;
        YIntegratedEqualizer& equalizer = e.equalizer;
        // Replaces the fixture's rate. It has to come before Apply, since Process compares the
        // frequencies with the rate.
        equalizer.Setup(2, c.rate);
        // Option k of twelve lies at k / 11, so type 3 is 3/11. The slope needs no Apply of its
        // own: the calls below run Process, which picks it up.
        equalizer.highPassType->SetNormalizedValue(c.highPassType / 11.0);
        e.Apply(*equalizer.highPassFrequency, Normalized(c.highPassHz));
        e.Apply(*equalizer.lowPassFrequency, Normalized(c.lowPassHz));
        EXPECT_EQ(equalizer.highPassEnabled, c.highPass);
        EXPECT_EQ(equalizer.lowPassEnabled, c.lowPass);
        // Text and filter can disagree: at 20.5 Hz the filter is off, yet the text shows a
        // frequency. Only the ends of the range read "Off", and the limits 20.1 and 19999.9 keep
        // them out of this check.
        if (c.highPassHz > 20.1)
        {
            EXPECT_NE(Text(equalizer.highPassFrequency->GetValueText()), "Off");
        }
        if (c.lowPassHz < 19999.9)
        {
            EXPECT_NE(Text(equalizer.lowPassFrequency->GetValueText()), "Off");
        }
        // Slope 0 leaves the filter enabled but without sections. Type 3, "HP 24", gives two.
        if (c.highPass && c.highPassType == 0)
        {
            EXPECT_EQ(equalizer.highPassSections.GetCount(), 0);
        }
        if (c.highPass && c.highPassType == 3)
        {
            EXPECT_EQ(equalizer.highPassSections.GetCount(), 2);
        }
    }
}

TEST(YPassFilterParametersTest, ChangesMarkTheEqualizerAndDefiningAgainReplaces)
{
    PassEqualizer e;
    YIntegratedEqualizer& equalizer = e.equalizer;
    for (YParameter* parameter : {static_cast<YParameter*>(equalizer.highPassFrequency.get()),
                                  static_cast<YParameter*>(equalizer.lowPassType.get())})
    {
        // Cleared for each parameter, so that each must set the flag itself.
        equalizer.needsUpdate = false;
        parameter->ApplyNormalizedValue(0.5);
        EXPECT_TRUE(equalizer.needsUpdate);
    }

    // Kept only as an address to compare. The redefinition below replaces the parameter, so this
    // pointer must not be followed afterwards.
    const YParameter* oldFrequency = equalizer.highPassFrequency.get();
    // Only the high-pass pair is defined again. The owner still has four parameters because the
    // two old ones leave its list as the new ones join.
    equalizer.DefineHighPassParameters(&e.owner, YString::Literal("EQMS"));
    EXPECT_NE(equalizer.highPassFrequency.get(), oldFrequency);
    EXPECT_EQ(Text(YString(equalizer.highPassType->ShortName)), "HPTypeEQMS");
    // The owner's list holds the new parameters only.
    const YArray<YParameter*>& owned = e.owner.GetOwnedParameters();
    ASSERT_EQ(owned.Count(), 4);
    EXPECT_EQ(owned.IndexOf(const_cast<YParameter*>(oldFrequency)), -1);
    EXPECT_GE(owned.IndexOf(static_cast<YParameter*>(equalizer.highPassFrequency.get())), 0);
    // The filter reads the new parameters.
    e.Apply(*equalizer.highPassFrequency, Normalized(200.0));
    EXPECT_TRUE(equalizer.highPassEnabled);
    // Checks that the new slope parameter also reports its changes to the equalizer, not just the
    // first set.
    equalizer.needsUpdate = false;
    equalizer.highPassType->ApplyNormalizedValue(0.0);
    EXPECT_TRUE(equalizer.needsUpdate);
}

// Slopes are written even at their default, while a frequency at "Off" gets no key. Nothing is
// lost, because a missing frequency loads as "Off".
TEST(YEqualizerEditorStateTest, NewEqualizerStoresGraphAreasAndSlopesOnly)
{
    PassEqualizer e;
    YXMLNode node(u"Eq");
    Store(e.equalizer, node);
    ASSERT_NE(Child(node, u"Graph"), nullptr);
    EXPECT_EQ(Child(node, u"Graph")->GetSubItemCount(), 5);
    EXPECT_NE(Child(node, u"Areas"), nullptr);
    EXPECT_EQ(Attribute(node, "HighPassType"), "HP 12");
    EXPECT_EQ(Attribute(node, "LowPassType"), "LP 12");
    for (const char* key : {"AutoListenEnabled", "HighPassF", "LowPassF"})
        EXPECT_FALSE(Has(node, key)) << key;

    // Without pass-filter parameters none of their keys is written.
    PassEqualizer bare(false);
    YXMLNode bareNode(u"Eq");
    Store(bare.equalizer, bareNode);
    for (const char* key : {"HighPassType", "LowPassType", "HighPassF", "LowPassF"})
        EXPECT_FALSE(Has(bareNode, key)) << key;
}

TEST(YEqualizerEditorStateTest, StoredStateLoadsBackIntoAnotherEqualizer)
{
    PassEqualizer source;
    YIntegratedEqualizer& from = source.equalizer;
    from.autoListenEnabled = true;
    // The five-band layout turns on band 2 only, so finding band 1 on in the target proves that it
    // was loaded.
    from.bands[1]->Enabled = true;
    from.bands[1]->X = 3.5;
    from.bands[1]->Y = -7.0;
    from.bands[1]->Dynamics.Depth = 6.0;
    // Write takes the property's own unit: the logarithm of the frequency, so 2.0 is 100 Hz and
    // 4.0 is 10000 Hz, and for a slope the option index.
    from.highPassFrequency->property.Write(2.0);
    from.lowPassFrequency->property.Write(4.0);
    from.lowPassType->property.Write(5);
    YXMLNode node(u"Eq");
    Store(from, node);
    // Put straight into the stored tree, so that the value has to pass through the target's load
    // and reappear when the target stores its own state.
    Child(node, u"Areas")->SetAttribute(YHashedName("RowHeight"), YVariant(int32_t(30)));

    PassEqualizer target;
    YIntegratedEqualizer& to = target.equalizer;
    // Cleared first, so the flag checked below must have been set by the load.
    to.needsUpdate = false;
    Load(to, node);
    EXPECT_TRUE(to.autoListenEnabled);
    EXPECT_TRUE(to.bands[1]->Enabled);
    EXPECT_DOUBLE_EQ(to.bands[1]->X, 3.5);
    EXPECT_DOUBLE_EQ(to.highPassFrequency->property.Get(), 2.0);
    EXPECT_DOUBLE_EQ(to.lowPassFrequency->property.Get(), 4.0);
    EXPECT_EQ(to.lowPassType->property.Get(), 5);
    EXPECT_TRUE(to.needsUpdate);
    // Every applied value is its target, the pass filters' included: the load acts at once.
    for (const YEqualizerBand* band : to.bands.Bands)
    {
        EXPECT_EQ(band->AppliedX, band->X);
        EXPECT_EQ(band->AppliedY, band->Y);
        EXPECT_EQ(band->AppliedWidth, band->Width);
        EXPECT_EQ(band->AppliedDynamicsDepth, band->Dynamics.Depth);
    }
    EXPECT_DOUBLE_EQ(to.highPassFrequency->GetAppliedValue(), 2.0);
    to.Process();
    EXPECT_TRUE(to.highPassEnabled);
    EXPECT_TRUE(to.lowPassEnabled);
    // Option 5 gives four sections, against two for option 3.
    EXPECT_EQ(to.lowPassSections.GetCount(), 4);

    // The areas come back as they were stored.
    YXMLNode again(u"Eq");
    Store(to, again);
    ASSERT_NE(Child(again, u"Areas"), nullptr);
    EXPECT_EQ(Attribute(*Child(again, u"Areas"), "RowHeight"), "30");
}

TEST(YEqualizerEditorStateTest, LoadingFillsGapsWithDefaults)
{
    struct Case
    {
        const char* label;
        const char* highPassType; // null: no attribute
        int32_t expectedHighPassType;
    };
    // A missing attribute leaves the slope at the 6 written below, but a name that is not
    // recognised falls back to option 2, "HP 12". Case is ignored, so "hp 24" is option 3. "LP 48"
    // belongs to the low-pass and is unknown to the high-pass.
    const Case cases[] = {
        {"absent keeps the slope", nullptr, 6},
        {"any case", "hp 24", 3},
        {"unknown name", "HP 7", 2},
        {"empty name", "", 2},
        {"low-pass name", "LP 48", 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        PassEqualizer e;
        YIntegratedEqualizer& equalizer = e.equalizer;
        equalizer.highPassType->property.Write(6);
        // 3.0 is 1000 Hz, so the filter is on before the load. A missing frequency resets it to
        // "Off", unlike a missing slope, which keeps its value.
        equalizer.highPassFrequency->property.Write(3.0);
        // All bands start on, so bands 2 to 4 can only be off through the load. The two points
        // carry no attributes, and a point without them loads as an enabled band.
        for (YEqualizerBand* band : equalizer.bands.Bands)
            band->Enabled = true;

        YXMLNode node(u"Eq");
        YXMLNode* graph = node.GetOrAddSubItem(u"Graph");
        graph->AddSubItem(u"point");
        graph->AddSubItem(u"point");
        if (c.highPassType != nullptr)
            node.SetAttribute(YHashedName("HighPassType"), YVariant(YString(c.highPassType)));
        Load(equalizer, node);

        EXPECT_EQ(equalizer.highPassType->property.Get(), c.expectedHighPassType);
        // No "HighPassF": the high-pass is off.
        EXPECT_DOUBLE_EQ(equalizer.highPassFrequency->property.Get(), kL);
        EXPECT_EQ(Text(equalizer.highPassFrequency->GetValueText()), "Off");
        EXPECT_EQ(equalizer.lowPassType->property.Get(), 2);
        // Bands without a stored point are off.
        EXPECT_TRUE(equalizer.bands[0]->Enabled);
        EXPECT_TRUE(equalizer.bands[1]->Enabled);
        for (int32_t i = 2; i < 5; ++i)
            EXPECT_FALSE(equalizer.bands[i]->Enabled);
        // The loaded tree is left as it was.
        EXPECT_EQ(node.FindSubItem(u"Areas"), nullptr);
    }
}

TEST(YEqualizerEditorStateTest, StoredFrequenciesAreLimitedToTheirRanges)
{
    struct Case
    {
        const char* stored;
        double highPass;
        double lowPass;
    };
    // Finite values are limited to the nearer end, so "9" puts even the high-pass at 20000 Hz. NaN
    // and infinity are not limited: each filter returns to its own "Off" end, kL for the high-pass
    // and kH for the low-pass.
    const Case cases[] = {
        {"9", kH, kH}, {"-3", kL, kL}, {"nan", kL, kH}, {"inf", kL, kH}, {"2.5", 2.5, 2.5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stored);
        PassEqualizer e;
        YXMLNode node(u"Eq");
        node.SetAttribute(YHashedName("HighPassF"), YVariant(YString(c.stored)));
        node.SetAttribute(YHashedName("LowPassF"), YVariant(YString(c.stored)));
        Load(e.equalizer, node);
        EXPECT_DOUBLE_EQ(e.equalizer.highPassFrequency->property.Get(), c.highPass);
        EXPECT_DOUBLE_EQ(e.equalizer.lowPassFrequency->property.Get(), c.lowPass);
        e.equalizer.Process();
        // A frequency that was not finite would show up here, in a coefficient worked out from it.
        EXPECT_TRUE(std::isfinite(e.equalizer.highPassSections[0].b0));
    }
}

TEST(YEqualizerEditorStateTest, LoadedDetectorDelaysStayInsideTheParameterRange)
{
    // A damaged document once asked the detector delay lines for gigabytes.
    struct Case
    {
        const char* stored;
        double seconds;
    };
    // The delay is held between 0 and 1 second: 500000 loads as 1, -2 as 0, and 0.25 is kept.
    for (const Case& c : {Case{"500000", 1.0}, Case{"-2", 0.0}, Case{"0.25", 0.25}})
    {
        SCOPED_TRACE(c.stored);
        PassEqualizer e;
        YXMLNode node(u"Eq");
        YXMLNode* point = node.GetOrAddSubItem(u"Graph")->AddSubItem(u"point");
        point->SetAttribute(YHashedName("Dynamics.DetectorDelay"), YVariant(YString(c.stored)));
        Load(e.equalizer, node);
        EXPECT_DOUBLE_EQ(e.equalizer.bands[0]->Dynamics.DetectorDelay, c.seconds);
        // The band and its parameter must hold the same delay, so limiting just one of them would
        // fail here.
        EXPECT_DOUBLE_EQ(e.equalizer.bands[0]->Dynamics.DetectorDelay,
                         e.equalizer.bandParameters[0]->detectorDelay.property.Get());
    }
}

} // namespace equalizer_editor_state_test
