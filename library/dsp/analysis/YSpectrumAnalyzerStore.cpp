/*
 * Saves an analyzer's settings to an XML node and loads them back, with one Store routine whose
 * calls work in both directions. Envelopes, curves, comparison, sonogram and colours go into child
 * nodes. On a load, legacy keys are read after their successors and replace them, and gaps are
 * filled afterwards, such as an envelope without points or no enabled curve. The comparison curve
 * travels as raw bytes and is stretched to kPoints when its length differs.
 */
#include "dsp/analysis/YSpectrumAnalyzer.h"

#include "dsp/colors/YColor.h"
#include "dsp/delay/YDelayLine.h"
#include "io/streams/YMemoryStream.h"
#include "io/store/YStoreContext.h"
#include "io/store/YStoreKeys.h"
#include "io/streams/YStream.h"
#include "io/xml/YVariant.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

namespace corvale
{

namespace
{

// The position in these tables is the setting's value, while the node holds the text. Reordering
// entries changes what a number means in memory; renaming one makes settings saved under the old
// name load as index 2.
constexpr const char* kChannelModeNames[4] = {"Left", "Right", "Mix", "Left and right"};
constexpr const char* kWindowTypeNames[9] = {"Rectangular", "Hamming", "Hann",     "Blackman", "Cosine",
                                             "Lanczos",     "Bartlett", "Gauss", "Kaiser"};
constexpr int32_t kComparisonBytes = YSpectrumAnalyzer::kPoints * 4;
// The longest comparison value read back (a curve of 16 million points).
constexpr int64_t kMaxComparisonBytes = int64_t(64) << 20;

// A flag that the feeding thread reads.
void StoreAtomicFlag(YStoreContext& context, const char* key, std::atomic<bool>& field, bool defaultValue)
{
    // The helper works on a plain bool, so the atomic flag passes through a local copy.
    bool value = field.load();
    StoreSparseFlag(context, key, value, defaultValue);
    field.store(value);
}

// Replaces a power-of-two setting by a legacy length: the times v halves before it drops below 2.
void LoadLegacyPower(YXMLNode* node, const char* key, int32_t& power)
{
    const YVariant* value = FindStoredValue(node, key);
    if (value == nullptr)
        return;
    // A length of 4096 halves twelve times and gives 12. Lengths between powers round down, so
    // 5000 also gives 12, and anything below 2 gives 0. A missing key leaves the power alone.
    int64_t v = value->GetInt();
    int32_t halvings = 0;
    while (v >= 2)
    {
        v /= 2;
        ++halvings;
    }
    power = halvings;
}

// Stores or loads an enumeration that a store writes by name: channel mode written unless "Mix",
// window type always; an empty or unknown name loads index 2.
void StoreName(YStoreContext& context, const char* key, int32_t& field, const YNameIndexBase& names, bool always)
{
    if (context.IsStoring())
    {
        // An index outside the table is not written. A load that finds no name gives 2, which is
        // why a 2 may be left out.
        if ((always || field != 2) && field >= 0 && field < names.GetCount())
            context.node->SetAttribute(OwnedStoreKey(key), YVariant(names.GetName(field)));
        return;
    }
    const YVariant* value = FindStoredValue(context.node, key);
    const YString text = value != nullptr ? value->GetString() : YString();
    const int32_t found = text.IsEmpty() ? -1 : names.Find(text);
    field = found >= 0 ? found : 2;
}

void StoreAlwaysColor(YStoreContext& context, const char* key, uint32_t& color, uint32_t defaultColor)
{
    if (context.IsStoring())
    {
        context.node->SetAttribute(OwnedStoreKey(key), YVariant(ColorToHex(color)));
        return;
    }
    // A missing attribute gives the default, so a load never keeps the colour that was set before.
    const YVariant* value = FindStoredValue(context.node, key);
    color = value != nullptr ? ColorFromHex(value->GetString()) : defaultColor;
}

YStoreContext Child(YStoreContext& context, const char* name)
{
    // The child is created when absent, on a load too. Callers with optional content therefore
    // remove it again if it stays empty, and a test for a child's presence has to come before this
    // call.
    return context.ChildContext(context.node->GetOrAddSubItem(YString(name)));
}

} // namespace

// Constant initialisation completes before any code runs, so static initialisers in other places
// can use these tables.
constinit const YNameIndex<4> AnalyzerChannelModeIndex(kChannelModeNames);
constinit const YNameIndex<9> WindowTypeIndex(kWindowTypeNames);
const uint32_t SonogramDefaultColors[5] = {0x00000000u, 0xFF143C78u, 0xFFBE6E00u, 0xFFFFBE00u, 0xFFFFFFFFu};

void StretchComparisonCurve(float* values, int32_t count, float* curve)
{
    constexpr int32_t points = YSpectrumAnalyzer::kPoints;
    if (count <= 0)
        return;
    // In this case the buffer must have room for the larger of count and points.
    if (values == curve)
    {
        StretchBufferLinear(curve, count, points);
        return;
    }
    // A shorter input is stretched inside curve, because values need not have room for points
    // floats. A longer one is reduced inside values, which is overwritten, because curve need not
    // hold count floats.
    if (count <= points - 1)
    {
        std::memcpy(curve, values, sizeof(float) * size_t(count));
        StretchBufferLinear(curve, count, points);
        return;
    }
    StretchBufferLinear(values, count, points);
    std::memcpy(curve, values, sizeof(float) * size_t(points));
}

void StoreComparisonCurve(float* curve, YStoreContext& context)
{
    if (context.node == nullptr)
        return;
    YVariant& value = context.node->GetValue();
    if (context.IsStoring())
    {
        // Bytes go out lowest first whatever the machine's own order: 1.0f has the bits 3F800000
        // and becomes 00 00 80 3F.
        uint8_t bytes[kComparisonBytes];
        for (int32_t i = 0; i < YSpectrumAnalyzer::kPoints; ++i)
        {
            uint32_t bits = 0;
            std::memcpy(&bits, &curve[i], 4);
            for (int32_t b = 0; b < 4; ++b)
                bytes[4 * i + b] = uint8_t(bits >> (8 * b));
        }
        value.SetData(bytes, kComparisonBytes, false);
        return;
    }
    if (value.IsEmpty())
        return;
    YMemoryStream stream;
    value.WriteToStream(stream, true, true, kMaxComparisonBytes);
    const int64_t size = stream.GetSize();
    // Data shorter than one float leaves the curve as it was.
    if (size < 4)
        return;
    stream.Seek(0, 0);
    // One to three bytes after the last whole float are ignored. The vector has at least kPoints
    // entries, even for a short curve.
    const int32_t count = int32_t(size / 4);
    std::vector<float> loaded(size_t(std::max(count, YSpectrumAnalyzer::kPoints)));
    for (int32_t i = 0; i < count; ++i)
    {
        uint8_t raw[4];
        if (stream.Read(raw, 4) != 4)
            RaiseStreamReadError();
        const uint32_t bits = uint32_t(raw[0]) | uint32_t(raw[1]) << 8 | uint32_t(raw[2]) << 16 | uint32_t(raw[3]) << 24;
        float v = 0.0f;
        std::memcpy(&v, &bits, 4);
        // The curve is drawn: a value that is not a number (or infinite) reads as silence.
        loaded[size_t(i)] = std::isfinite(v) ? v : 0.0f;
    }
    if (count == YSpectrumAnalyzer::kPoints)
        std::memcpy(curve, loaded.data(), sizeof(float) * size_t(count));
    else
        StretchComparisonCurve(loaded.data(), count, curve);
}

void YSpectrumAnalyzer::Store(YStoreContext& context)
{
    if (context.node == nullptr)
        return;
    const bool loading = context.IsLoading();
    YXMLNode* node = context.node;
    // A load that makes an analyzer run hidden runs a set-up kept back for the first view, with
    // the loaded settings.
    struct SetupAfterLoad
    {
        YSpectrumAnalyzer& analyzer;
        bool loading;
        // Done in a destructor because a load leaves Store through returns in step 14; the check
        // runs whichever one is taken, when EnableWhenHidden already has its loaded value.
        ~SetupAfterLoad()
        {
            if (loading && analyzer.EnableWhenHidden && analyzer.IsSetupPending())
                analyzer.RunPendingSetup();
        }
    } setupAfterLoad{*this, loading};
    // 1.
    StoreSparseFlag(context, "Enabled", Enabled, true);
    // An analyzer with neither a sidechain nor an input ends up with Source 0, whatever the node
    // or the default of 3 says.
    StoreSparseInt(context, "Source", Source, 3);
    if ((Capabilities & (AnalyzerHasSidechain | AnalyzerHasInput)) == 0)
        Source = 0;
    // 2.
    StoreSparseDouble(context, "Slope", Slope, 3.0);
    StoreSparseDouble(context, "Gain", Gain, 0.0);
    StoreSparseDouble(context, "Deharmonize", Deharmonize, 0.0);
    StoreSparseDouble(context, "Decay", Decay, 0.0);
    // 3.
    StoreName(context, "AnalyzerChannelMode", AnalyzerChannelMode, AnalyzerChannelModeIndex, false);
    // 4.
    StoreSparseFlag(context, "Normalize", Normalize, true);
    StoreSparseFlag(context, "NormalizeAbove0", NormalizeAbove0, true);
    StoreAtomicFlag(context, "Freeze", Freeze, false);
    StoreSparseFlag(context, "SuperResolution", SuperResolution, false);
    StoreSparseInt(context, "ViewType", ViewType, 0);
    StoreSparseFloat(context, "Alpha", Alpha, DefaultAlpha);
    StoreSparseDouble(context, "AverageLength", AverageLength, 0.3);
    StoreSparseDouble(context, "Smoothness", Smoothness, 0.01);
    StoreSparseDouble(context, "MinSmoothness", MinSmoothness, 1.0);
    StoreSparseDouble(context, "TimeResolution", TimeResolution, 0.0);
    StoreSparseDouble(context, "PeakDetection", PeakDetection, 0.0);
    StoreSparseDouble(context, "PeakDetectionThreshold", PeakDetectionThreshold, -40.0);
    StoreSparseFlag(context, "MaximizedSmoothing", MaximizedSmoothing, false);
    StoreSparseFlag(context, "LogAveraging", LogAveraging, true);
    StoreAtomicFlag(context, "EnableWhenHidden", EnableWhenHidden, false);
    StoreSparseFlag(context, "UsePeakMax", UsePeakMax, true);
    StoreSparseFlag(context, "RainbowEnabled", RainbowEnabled, false);
    StoreSparseFloat(context, "RainbowAlpha", RainbowAlpha, 0.6f);
    // 5.
    {
        YStoreContext part = Child(context, "SmoothnessEnv");
        Smoothing.SmoothnessEnv.Store(part, true);
        if (Smoothing.SmoothnessEnv.GetPointCount() == 0)
            Smoothing.SmoothnessEnv.Reset(1.0, 0.0);
        // Runs only now, when the smoothness values of step 4 are loaded and an envelope without
        // points has been reset.
        if (loading)
            UpdateSmoothing();
    }
    // 6.
    Zoom.Store(context, "Zoom");
    // 7.
    StoreSparseInt(context, "ResolutiondB", ResolutiondB, -60);
    // The setting is an exponent: 12 corresponds to a legacy FFTSize of 4096. The legacy key is
    // read second, so it wins when both are present.
    StoreSparseInt(context, "FFTSizePow", FFTSizePow, 12);
    if (loading)
        LoadLegacyPower(node, "FFTSize", FFTSizePow);
    // Follows the same pattern, so a legacy Overlap of 4 gives 2.
    StoreSparseInt(context, "OverlapPow", OverlapPow, 2);
    if (loading)
        LoadLegacyPower(node, "Overlap", OverlapPow);
    StoreName(context, "WindowType", WindowType, WindowTypeIndex, true);
    StoreAlwaysColor(context, "AxisColor", AxisColor, 0);
    StoreAlwaysColor(context, "GridColor", GridColor, 0);
    // 8.
    {
        // Depth is kept in this child beside the envelope's data, not in the analyzer's own node.
        YStoreContext part = Child(context, "Prefiltering");
        Prefiltering.Store(part, true);
        if (Prefiltering.GetPointCount() == 0)
            Prefiltering.Reset(0.0, 0.0);
        StoreSparseDouble(part, "Depth", Depth, 1.0);
    }
    // 9.
    for (int32_t i = 0; i < 4; ++i)
    {
        // Builds the child names AP0 to AP3. A child left empty is removed again, which also
        // cleans up those that Child created during a load.
        char name[4] = {'A', 'P', char('0' + i), 0};
        YStoreContext part = Child(context, name);
        StoreSparseFlag(part, "Enabled", CurveEnabled[i], false);
        CurveDisplay[i].Store(part);
        DeleteIfEmpty(part.node);
    }
    // 10.
    if (loading && !CurveEnabled[0] && !CurveEnabled[1] && !CurveEnabled[2] && !CurveEnabled[3])
        CurveEnabled[0] = true;
    // 11.
    StoreSparseFlag(context, "ComparisonEnable", ComparisonEnable, false);
    if (loading)
    {
        // The older key overrides the flag just read. This has to happen before step 12, which
        // reads the curve only when the flag is set.
        if (const YVariant* legacy = FindStoredValue(node, "ShowComparison"))
            ComparisonEnable = legacy->GetBool();
    }
    // 12.
    if (ComparisonEnable)
    {
        // The curve is written and read only while the comparison is on. With it off, a store
        // writes no curve here and a load leaves ComparisonCurve unchanged. Its display record is
        // the fifth, after those of the four curves.
        YStoreContext part = Child(context, "Comparison");
        StoreComparisonCurve(ComparisonCurve, part);
        CurveDisplay[4].Store(part);
    }
    // 13.
    {
        YStoreContext part = Child(context, "Sonogram");
        StoreSparseFlag(part, "Enabled", SonogramEnabled, false);
        StoreSparseFloat(part, "Alpha", SonogramAlpha, 1.0f);
        DeleteIfEmpty(part.node);
    }
    // 14.
    if (loading)
    {
        // Tested before Child, which would create the node and hide its absence. A missing node
        // means the default colours, matching the store below, which writes colours only when they
        // differ from the defaults.
        if (!node->HasSubItem(YString("Colors")))
        {
            std::memcpy(Colors, SonogramDefaultColors, sizeof(Colors));
            return;
        }
        YStoreContext part = Child(context, "Colors");
        StoreSonogramColors(Colors, part);
        return;
    }
    // Plain 32-bit integers have no padding, so comparing the bytes compares exactly the five
    // colours.
    if (std::memcmp(Colors, SonogramDefaultColors, sizeof(Colors)) != 0)
    {
        YStoreContext part = Child(context, "Colors");
        StoreSonogramColors(Colors, part);
    }
}

} // namespace corvale
