/*
 * Checks that the analyzer's settings survive the trip into an XML node and back. One Store method
 * serves both directions, and the flag in its context decides whether it writes or reads. Single
 * settings become attributes of the node, while curves, colours, envelopes and the zoom range go
 * into named children. The tests either store an analyzer and inspect the node, or build a node by
 * hand, load it and inspect the members. Much of the format is sparse, so what a missing key loads
 * as is tested as closely as what gets written.
 */
#include "dsp/analysis/YSpectrumAnalyzer.h"
#include "io/store/YStoreContext.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace corvale
{
namespace spectrum_analyzer_store_test
{
namespace
{

// Storing can also change the analyzer, which is why it is taken by non-const reference: a fresh
// one without input or side-chain has its Source set to 0 on the way.
void Store(YSpectrumAnalyzer& analyzer, YXMLNode& node)
{
    YStoreContext context(YStoreContext::kStoring, &node);
    analyzer.Store(context);
}

// A context flag of 0 makes the same Store method read. The node is not const because a load can
// add to it: after loading an empty node, the envelope children exist in it.
void Load(YSpectrumAnalyzer& analyzer, YXMLNode& node)
{
    YStoreContext context(0, &node);
    analyzer.Store(context);
}

// Returns null for a key that was not written, which is how the tests tell "left out" from
// "written with the default value". The pointer refers to the value inside the node's attribute,
// so use it while the node lives.
const YVariant* Attribute(const YXMLNode& node, const char* key)
{
    YXMLAttribute* attribute = node.FindAttribute(YHashedName(key));
    return attribute != nullptr ? &attribute->GetValue() : nullptr;
}

// Gives a missing key the text "(none)", so a comparison fails with a readable message. Each
// character is cut to a char, which is enough for the ASCII names and hex colours compared here.
std::string Text(const YXMLNode& node, const char* key)
{
    const YVariant* value = Attribute(node, key);
    if (value == nullptr)
        return "(none)";
    const YString text = value->GetString();
    std::string out;
    for (int32_t i = 0; i < text.GetLength(); ++i)
        out += char(text[i]);
    return out;
}

// Walks the attribute list from first to last, so comparing the result checks the order of the
// keys as well as their presence. Reordering the writes in the analyzer would fail these tests.
std::vector<std::string> Names(const YXMLNode& node)
{
    std::vector<std::string> names;
    for (YXMLAttribute* a = node.GetFirstAttribute(); a != nullptr; a = a->GetNext())
    {
        std::string name;
        const YShortString& text = a->GetName().GetName();
        for (int32_t i = 0; i < text.GetLength(); ++i)
            name += char(text[i]);
        names.push_back(name);
    }
    return names;
}

// Null when there is no such child. Tests use that to prove that a part was left out.
YXMLNode* Child(const YXMLNode& node, const char* name)
{
    return node.FindSubItem(YTextRef::FromBytes(name));
}

// A setting is written when its constructed value differs from what a load assumes for a missing
// key. Smoothness is constructed as 0.05 but loads as 0.01 when absent, so even an untouched
// analyzer has to write it.
TEST(YSpectrumAnalyzerStoreTest, AFreshAnalyzerStoresItsConstructedDifferences)
{
    auto analyzer = std::make_unique<YSpectrumAnalyzer>();
    YXMLNode node;
    Store(*analyzer, node);
    const std::vector<std::string> expected = {"Source",   "Smoothness", "RainbowEnabled",
                                               "WindowType", "AxisColor", "GridColor"};
    EXPECT_EQ(Names(node), expected);
    // The node holds 1 although the member is 0 afterwards, so the value written is the one from
    // before the source rule was applied.
    EXPECT_EQ(Attribute(node, "Source")->GetInt(), 1);
    EXPECT_EQ(analyzer->Source, 0); // no input or side-chain: Source 0 from then on
    EXPECT_DOUBLE_EQ(Attribute(node, "Smoothness")->GetDouble(), 0.05);
    EXPECT_EQ(Text(node, "WindowType"), "Hann");
    EXPECT_EQ(Text(node, "AxisColor"), "00000000");
    YXMLNode* curve = Child(node, "AP0");
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(Names(*curve), (std::vector<std::string>{"Enabled", "Peaks", "ShowColorValues"}));
    // The next test shows what such gaps load as, for example curve 2 and the sonogram off.
    for (const char* name : {"AP1", "AP2", "AP3", "Comparison", "Sonogram", "Colors", "Zoom"})
        EXPECT_EQ(Child(node, name), nullptr) << name;
    // The two envelopes are written even when nobody has touched them, unlike the children above.
    EXPECT_NE(Child(node, "SmoothnessEnv"), nullptr);
    EXPECT_NE(Child(node, "Prefiltering"), nullptr);
}

// Members are first moved away from their load defaults. A load that skipped a missing key would
// leave those values in place and fail here, so loading into a used analyzer must act as a reset.
TEST(YSpectrumAnalyzerStoreTest, AnEmptyElementLoadsEveryDefault)
{
    auto analyzer = std::make_unique<YSpectrumAnalyzer>();
    // With no capability flags the source rule would turn the default Source of 3 into 0.
    analyzer->Capabilities = YSpectrumAnalyzer::AnalyzerHasInput;
    analyzer->Enabled = false;
    analyzer->Smoothness = 0.4;
    analyzer->WindowType = 8;
    analyzer->AnalyzerChannelMode = 0;
    analyzer->CurveEnabled[0] = false;
    analyzer->CurveEnabled[2] = true;
    analyzer->CurveDisplay[1].Line = 0.2f;
    analyzer->Colors[3] = 0xFF123456u;
    analyzer->SonogramEnabled = true;
    YXMLNode node;
    Load(*analyzer, node);
    EXPECT_TRUE(analyzer->Enabled);
    EXPECT_EQ(analyzer->Source, 3);
    // This is the load default, not the constructed 0.05.
    EXPECT_DOUBLE_EQ(analyzer->Smoothness, 0.01);
    EXPECT_FALSE(analyzer->RainbowEnabled);
    EXPECT_EQ(analyzer->WindowType, 2);
    EXPECT_EQ(analyzer->AnalyzerChannelMode, 2);
    EXPECT_TRUE(analyzer->CurveEnabled[0]);
    EXPECT_FALSE(analyzer->CurveEnabled[2]);
    EXPECT_EQ(analyzer->CurveDisplay[1].Line, 1.0f);
    EXPECT_FALSE(analyzer->CurveDisplay[0].Peaks);
    EXPECT_FALSE(analyzer->SonogramEnabled);
    EXPECT_EQ(std::memcmp(analyzer->Colors, SonogramDefaultColors, sizeof(analyzer->Colors)), 0);
    EXPECT_EQ(analyzer->GetSmoothing().SmoothnessEnv.GetPointCount(), 2);
    // The load itself has added the envelope children to the node. The curve, sonogram and colour
    // children checked below are not created by reading.
    EXPECT_NE(Child(node, "SmoothnessEnv"), nullptr);
    EXPECT_NE(Child(node, "Prefiltering"), nullptr);
    for (const char* name : {"AP0", "AP1", "Sonogram", "Colors"})
        EXPECT_EQ(Child(node, name), nullptr) << name;
    // The loaded smoothness (0.01 of 1024 points) is applied at once.
    EXPECT_EQ(analyzer->GetSmoothing().GetFilterCount(), 1);
}

// Values are chosen to differ from what a missing key gives, such as OverlapPow 3 against 2 and
// AnalyzerChannelMode 3 against 2. A key lost in either direction then shows up in the second
// analyzer.
TEST(YSpectrumAnalyzerStoreTest, EveryKeyRoundTrips)
{
    auto source = std::make_unique<YSpectrumAnalyzer>();
    YSpectrumAnalyzer& a = *source;
    // Both flags are set so that the source rule leaves Source 5 alone.
    a.Capabilities = YSpectrumAnalyzer::AnalyzerHasInput | YSpectrumAnalyzer::AnalyzerHasSidechain;
    a.Enabled = false;
    a.Source = 5;
    a.Slope = 4.5;
    a.Gain = -3.0;
    a.Deharmonize = 0.25;
    a.Decay = 0.5;
    a.AnalyzerChannelMode = 3;
    a.Normalize = false;
    a.NormalizeAbove0 = false;
    a.Freeze = true;
    a.SuperResolution = true;
    a.ViewType = 2;
    a.Alpha = 0.5f;
    a.AverageLength = 1.5;
    a.Smoothness = 0.2;
    a.MinSmoothness = 0.5;
    a.TimeResolution = 0.25;
    a.PeakDetection = 0.75;
    a.PeakDetectionThreshold = -20.0;
    a.MaximizedSmoothing = true;
    a.LogAveraging = false;
    a.EnableWhenHidden = true;
    a.UsePeakMax = false;
    a.RainbowAlpha = 0.25f;
    a.ResolutiondB = -90;
    a.FFTSizePow = 14;
    a.OverlapPow = 3;
    a.WindowType = 7;
    a.AxisColor = 0x80112233u;
    a.GridColor = 0xFF445566u;
    a.Depth = 0.5;
    // Gives the envelope two points with the values 3 and -6. The check after the load reads the
    // second one.
    a.Prefiltering.Reset(3.0, -6.0);
    a.Zoom.MinX = 0.25;
    a.Zoom.LY = true;
    a.CurveEnabled[1] = true;
    a.CurveDisplay[1].Fill = 0.5f;
    a.CurveDisplay[1].LineWidth = 3;
    a.CurveDisplay[1].ShowColorValuesFill = true;
    a.CurveDisplay[1].Color0 = 0xFF010203u;
    a.ComparisonEnable = true;
    // A ramp gives every point its own value, so a shifted or resampled curve could not pass the
    // byte comparison below.
    for (int32_t i = 0; i < 1024; ++i)
        a.ComparisonCurve[i] = 0.001f * float(i);
    // Entry 4 is the display record of the comparison curve and is kept in the "Comparison" child.
    // The entries before it belong to the children "AP0" to "AP3".
    a.CurveDisplay[4].Color1 = 0x40FFFFFFu;
    a.SonogramEnabled = true;
    a.SonogramAlpha = 0.5f;
    a.Colors[4] = 0xFF00FF00u;
    YXMLNode node;
    Store(a, node);

    auto target = std::make_unique<YSpectrumAnalyzer>();
    YSpectrumAnalyzer& b = *target;
    // The flags are copied by hand before the load because the source rule looks at the loading
    // analyzer's own flags. Without them Source would come back as 0.
    b.Capabilities = a.Capabilities;
    Load(b, node);
    EXPECT_EQ(b.Enabled, a.Enabled);
    EXPECT_EQ(b.Source, 5);
    EXPECT_EQ(b.Slope, a.Slope);
    EXPECT_EQ(b.Gain, a.Gain);
    EXPECT_EQ(b.Deharmonize, a.Deharmonize);
    EXPECT_EQ(b.Decay, a.Decay);
    EXPECT_EQ(b.AnalyzerChannelMode, 3);
    EXPECT_FALSE(b.Normalize);
    EXPECT_FALSE(b.NormalizeAbove0);
    EXPECT_TRUE(b.Freeze);
    EXPECT_TRUE(b.SuperResolution);
    EXPECT_EQ(b.ViewType, 2);
    EXPECT_EQ(b.Alpha, 0.5f);
    EXPECT_EQ(b.AverageLength, 1.5);
    // Compared without a tolerance: 0.2 has no exact binary form, so any rounding on the way
    // through the node would be noticed.
    EXPECT_EQ(b.Smoothness, 0.2);
    EXPECT_EQ(b.MinSmoothness, 0.5);
    EXPECT_EQ(b.TimeResolution, 0.25);
    EXPECT_EQ(b.PeakDetection, 0.75);
    EXPECT_EQ(b.PeakDetectionThreshold, -20.0);
    EXPECT_TRUE(b.MaximizedSmoothing);
    EXPECT_FALSE(b.LogAveraging);
    EXPECT_TRUE(b.EnableWhenHidden);
    EXPECT_FALSE(b.UsePeakMax);
    // Never set above: the constructed value is true while a missing key loads as false, so this
    // passes because the key was written.
    EXPECT_TRUE(b.RainbowEnabled);
    EXPECT_EQ(b.RainbowAlpha, 0.25f);
    EXPECT_EQ(b.ResolutiondB, -90);
    EXPECT_EQ(b.FFTSizePow, 14);
    EXPECT_EQ(b.OverlapPow, 3);
    EXPECT_EQ(b.WindowType, 7);
    EXPECT_EQ(b.AxisColor, 0x80112233u);
    EXPECT_EQ(b.GridColor, 0xFF445566u);
    EXPECT_EQ(b.Depth, 0.5);
    ASSERT_EQ(b.Prefiltering.GetPointCount(), 2);
    EXPECT_DOUBLE_EQ(b.Prefiltering.GetPoint(1)->y, -6.0);
    EXPECT_EQ(b.Zoom.MinX, 0.25);
    EXPECT_TRUE(b.Zoom.LY);
    EXPECT_TRUE(b.CurveEnabled[0]);
    EXPECT_TRUE(b.CurveEnabled[1]);
    EXPECT_EQ(b.CurveDisplay[1].Fill, 0.5f);
    EXPECT_EQ(b.CurveDisplay[1].LineWidth, 3);
    EXPECT_TRUE(b.CurveDisplay[1].ShowColorValuesFill);
    EXPECT_EQ(b.CurveDisplay[1].Color0, 0xFF010203u);
    // Color1 was not touched in the source analyzer. Changing Color0 alone must leave its
    // neighbour at the record's own default.
    EXPECT_EQ(b.CurveDisplay[1].Color1, 0xFF1B7F00u);
    EXPECT_TRUE(b.ComparisonEnable);
    EXPECT_EQ(std::memcmp(b.ComparisonCurve, a.ComparisonCurve, sizeof(a.ComparisonCurve)), 0);
    EXPECT_EQ(b.CurveDisplay[4].Color1, 0x40FFFFFFu);
    EXPECT_EQ(b.CurveDisplay[4].Fill, 0.3f);
    EXPECT_TRUE(b.SonogramEnabled);
    EXPECT_EQ(b.SonogramAlpha, 0.5f);
    EXPECT_EQ(std::memcmp(b.Colors, a.Colors, sizeof(a.Colors)), 0);

    // Storing the loaded analyzer writes the same document again.
    YXMLNode again;
    Store(b, again);
    EXPECT_EQ(Names(again), Names(node));
    // The comparison value: 4,096 bytes, uncompressed.
    const YVariant& value = Child(node, "Comparison")->GetValue();
    // Stops the test here if there is no buffer, since the next line reads through the pointer.
    // The expected size is 1024 points of 4 bytes.
    ASSERT_NE(value.GetBuffer(), nullptr);
    EXPECT_EQ(value.GetBuffer()->size, 4096);
    EXPECT_FALSE(value.IsStoredCompressed());
}

// Each row adds one key to a node that already has FFTSizePow 10. FFTSize is a plain sample count
// turned into a power of two, rounded down: 1000 lies between 512 and 1024 and gives 9, while 1, 0
// and -8 give 0. Overlap works alike, 8 giving 3. An unknown window name such as "Tukey" falls
// back to 2, the value a missing key gives.
TEST(YSpectrumAnalyzerStoreTest, NamesLegacyKeysAndTheSourceRuleLoadAsDocumented)
{
    struct Case
    {
        const char* key;
        YVariant value;
        int32_t windowType;
        // Used by the FFTSize rows alone; the other rows expect the 10 from the node.
        int32_t fftPow;
        int32_t overlapPow;
    };
    const Case cases[] = {
        {"WindowType", YVariant("kaiser"), 8, 12, 2},     {"WindowType", YVariant("Tukey"), 2, 12, 2},
        {"WindowType", YVariant(""), 2, 12, 2},           {"FFTSize", YVariant(int32_t(1000)), 2, 9, 2},
        {"FFTSize", YVariant(int32_t(4096)), 2, 12, 2},   {"FFTSize", YVariant(int32_t(1)), 2, 0, 2},
        {"FFTSize", YVariant(int32_t(0)), 2, 0, 2},       {"FFTSize", YVariant(int32_t(-8)), 2, 0, 2},
        {"Overlap", YVariant(int32_t(8)), 2, 12, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        YXMLNode node;
        // In the FFTSize rows both keys are present, which shows that the older key wins over this
        // one.
        node.SetAttribute(YHashedName("FFTSizePow"), YVariant(int32_t(10)));
        node.SetAttribute(YHashedName(c.key), c.value);
        auto analyzer = std::make_unique<YSpectrumAnalyzer>();
        Load(*analyzer, node);
        EXPECT_EQ(analyzer->WindowType, c.windowType);
        EXPECT_EQ(analyzer->FFTSizePow, std::string(c.key) == "FFTSize" ? c.fftPow : 10);
        EXPECT_EQ(analyzer->OverlapPow, c.overlapPow);
    }
    YXMLNode node;
    // The two keys contradict each other on purpose: ShowComparison at 1 turns the comparison on
    // although ComparisonEnable says 0.
    node.SetAttribute(YHashedName("ShowComparison"), YVariant(int8_t(1)));
    node.SetAttribute(YHashedName("ComparisonEnable"), YVariant(int8_t(0)));
    node.SetAttribute(YHashedName("AnalyzerChannelMode"), YVariant("LEFT AND RIGHT"));
    node.SetAttribute(YHashedName("Source"), YVariant(int32_t(4)));
    auto analyzer = std::make_unique<YSpectrumAnalyzer>();
    Load(*analyzer, node);
    EXPECT_TRUE(analyzer->ComparisonEnable);
    EXPECT_EQ(analyzer->AnalyzerChannelMode, 3);
    EXPECT_EQ(analyzer->Source, 0); // no input or side-chain
    analyzer->Capabilities = YSpectrumAnalyzer::AnalyzerHasSidechain;
    // The same node is loaded again after the flags change. Source comes out as 4 this time, so
    // the first load corrected the member to 0 without writing that back into the node.
    Load(*analyzer, node);
    EXPECT_EQ(analyzer->Source, 4);

    // Alpha against the owner's default.
    for (const auto& [alpha, written] : {std::pair{0.75f, true}, {0.3f, false}})
    {
        auto owned = std::make_unique<YSpectrumAnalyzer>();
        // With this default an Alpha of 0.3 leaves no key, while 0.75 is written.
        owned->DefaultAlpha = 0.3f;
        owned->Alpha = alpha;
        YXMLNode stored;
        Store(*owned, stored);
        EXPECT_EQ(Attribute(stored, "Alpha") != nullptr, written) << alpha;
    }
}

// The stored value may hold any number of floats, and the load spreads them over the 1024 points.
// Point i takes the value at position i * (count - 1) / 1023. For 2048 bytes that is 512 values,
// and point 512 reads 1 + 511 * 512 / 1023, about 256.75.
TEST(YSpectrumAnalyzerStoreTest, ComparisonValuesStretchShrinkOrStay)
{
    struct Case
    {
        int32_t bytes;
        // False when the bytes do not hold even one whole float, in which case the curve must stay
        // as it was.
        bool changes;
    };
    for (const Case& c : {Case{2048, true}, {6000, true}, {4098, true}, {3, false}, {0, false}})
    {
        SCOPED_TRACE(c.bytes);
        std::vector<uint8_t> bytes(size_t(c.bytes));
        // Whole floats only: 4098 bytes give 1024 values and two left-over bytes that must be
        // ignored, and 3 bytes give none.
        const int32_t count = c.bytes / 4;
        for (int32_t i = 0; i < count; ++i)
        {
            // The value is its own position plus one, so a loaded point tells directly which
            // stored position it was read from.
            const float v = float(i + 1);
            std::memcpy(bytes.data() + 4 * i, &v, 4);
        }
        YXMLNode node;
        node.SetAttribute(YHashedName("ComparisonEnable"), YVariant(int8_t(1)));
        YXMLNode* comparison = node.AddSubItem(YTextRef::FromBytes("Comparison"));
        if (c.bytes > 0)
            comparison->GetValue().SetData(bytes.data(), c.bytes, false);
        auto analyzer = std::make_unique<YSpectrumAnalyzer>();
        // A marker that neither the ramp, which starts at 1, nor silence at 0 can produce, so an
        // untouched point is recognisable.
        analyzer->ComparisonCurve[0] = -5.0f;
        analyzer->ComparisonCurve[1023] = -5.0f;
        Load(*analyzer, node);
        if (!c.changes)
        {
            EXPECT_EQ(analyzer->ComparisonCurve[0], -5.0f);
            continue;
        }
        // The first and last values land on points 0 and 1023.
        EXPECT_FLOAT_EQ(analyzer->ComparisonCurve[0], 1.0f);
        EXPECT_FLOAT_EQ(analyzer->ComparisonCurve[1023], float(count));
        // The tolerance is one percent of the ramp, 5.12 for 512 values and 15 for 1500, so this
        // checks the position read and not the exact interpolation.
        EXPECT_NEAR(analyzer->ComparisonCurve[512], 1.0f + (count - 1) * 512.0f / 1023.0f, 0.01f * count);
    }
    // Values that are not finite load as silence; with the comparison off nothing of it loads.
    YXMLNode node;
    node.SetAttribute(YHashedName("ComparisonEnable"), YVariant(int8_t(1)));
    YXMLNode* comparison = node.AddSubItem(YTextRef::FromBytes("Comparison"));
    std::vector<float> values(1024, std::nanf(""));
    comparison->GetValue().SetData(values.data(), 4096, false);
    comparison->SetAttribute(YHashedName("LineWidth"), YVariant(int32_t(5)));
    auto analyzer = std::make_unique<YSpectrumAnalyzer>();
    Load(*analyzer, node);
    EXPECT_EQ(analyzer->ComparisonCurve[7], 0.0f);
    // Attributes on the "Comparison" child go to display record 4, and they load even though the
    // curve values themselves were unusable.
    EXPECT_EQ(analyzer->CurveDisplay[4].LineWidth, 5);
    node.SetAttribute(YHashedName("ComparisonEnable"), YVariant(int8_t(0)));
    auto off = std::make_unique<YSpectrumAnalyzer>();
    // Off means left alone, not cleared: the 9 has to survive, and the line width stays at 2
    // instead of taking the 5 from the node.
    off->ComparisonCurve[7] = 9.0f;
    Load(*off, node);
    EXPECT_EQ(off->ComparisonCurve[7], 9.0f);
    EXPECT_EQ(off->CurveDisplay[4].LineWidth, 2);
}

TEST(YSpectrumAnalyzerStoreTest, CurveDisplaysColoursAndTheZoomRangeStoreSparsely)
{
    YAnalyzerCurveDisplay record;
    record.SetColors(0xFF000F25u, 0xFF00347Fu);
    // Moved off the default given by SetColors, so that the return to it on loading a node without
    // "Color1" can be seen.
    record.Color1 = 0x11223344u;
    struct Case
    {
        const char* color0;
        uint32_t expected;
    };
    // Colour text is red, green, blue and an optional alpha, while the number keeps alpha in its
    // top byte. "FF0000" therefore becomes 0xFFFF0000 with full alpha, and "FF000080" becomes
    // 0x80FF0000. Text that is not hexadecimal, like "00GG", loads as opaque black.
    for (const Case& c : {Case{"FF0000", 0xFFFF0000u}, {"FF000080", 0x80FF0000u}, {"", 0xFF000000u},
                          {"00GG", 0xFF000000u}})
    {
        YXMLNode node;
        node.SetAttribute(YHashedName("Color0"), YVariant(c.color0));
        YStoreContext loading(0, &node);
        record.Store(loading);
        EXPECT_EQ(record.Color0, c.expected) << c.color0;
        EXPECT_EQ(record.Color1, 0xFF00347Fu); // absent: the default
    }
    // The comparison record of a fresh analyzer writes "Fill" 0.3 and "LineWidth" 2.
    auto analyzer = std::make_unique<YSpectrumAnalyzer>();
    YXMLNode comparison;
    YStoreContext storing(YStoreContext::kStoring, &comparison);
    analyzer->CurveDisplay[4].Store(storing);
    EXPECT_EQ(Names(comparison), (std::vector<std::string>{"Fill", "LineWidth"}));
    // Only the start is compared because 0.3 as a float is slightly off and its text may carry
    // further digits.
    EXPECT_EQ(Text(comparison, "Fill").substr(0, 3), "0.3");

    // Sonogram colours: all five written; a child with one colour changes that one alone.
    uint32_t colors[5] = {1, 2, 3, 4, 5};
    YXMLNode written;
    YStoreContext store(YStoreContext::kStoring, &written);
    StoreSonogramColors(colors, store);
    EXPECT_EQ(written.GetAttributeCount(), 5);
    // The number 1 has blue 01 and alpha 00, and alpha is written last, hence "00000100".
    EXPECT_EQ(Text(written, "Color0"), "00000100");
    YXMLNode partial;
    partial.SetAttribute(YHashedName("Color2"), YVariant("FFFFFFFF"));
    YStoreContext load(0, &partial);
    // A missing colour keeps its present value here, unlike in a curve record, where it returns to
    // the default.
    StoreSonogramColors(colors, load);
    EXPECT_EQ(colors[1], 2u);
    EXPECT_EQ(colors[2], 0xFFFFFFFFu);

    // The zoom range: defaults leave no child; a maximum below its minimum is lifted above it.
    YGraphRange range;
    YXMLNode parent;
    YStoreContext keep(YStoreContext::kStoring, &parent);
    range.Store(keep, "Zoom");
    EXPECT_EQ(Child(parent, "Zoom"), nullptr);
    // The range reads from a child of the given node, not from the node itself, so the name passed
    // to Store must match this one.
    YXMLNode* zoom = parent.AddSubItem(YTextRef::FromBytes("Zoom"));
    zoom->SetAttribute(YHashedName("MinX"), YVariant(0.5));
    zoom->SetAttribute(YHashedName("MaxX"), YVariant(0.2));
    zoom->SetAttribute(YHashedName("MinY"), YVariant(3.0));
    YStoreContext read(0, &parent);
    range.Store(read, "Zoom");
    // The maximum of 0.2 lies below the minimum of 0.5 and is lifted to 1e-10 above it, so the
    // range keeps a width above zero.
    EXPECT_DOUBLE_EQ(range.MaxX, 0.5 + 1e-10);
    // A minimum of 3 is cut to just under 1. That leaves room for the gap: MaxY, absent from the
    // node, ends 1e-10 higher, which comes to 1.
    EXPECT_DOUBLE_EQ(range.MinY, 0.9999999999);
    EXPECT_DOUBLE_EQ(range.MaxY, 0.9999999999 + 1e-10);
}

} // namespace
} // namespace spectrum_analyzer_store_test
} // namespace corvale
