/*
 * Loads and stores equalizer bands and lists of bands as XML nodes, and converts between band
 * width and Q and from x to frequency. Each store function serves both directions, with the
 * context deciding which one runs. The helpers for integers, width, type and switches leave
 * default values out, so changing a default also changes what documents without that key load as.
 * A list gives each band a child node and lets the band store itself there. Position limits belong
 * to the list, so after a load it clamps the bands and then brings their applied copies back in
 * line.
 */
#include "eq/YEqualizerBand.h"

#include "core/maps/YHashedName.h"
#include "io/store/YStoreContext.h"
#include "io/store/YStoreKeys.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLAttribute.h"
#include "io/xml/YXMLNode.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

// A name's position is the band's type number, while documents hold the name. The two tables
// number shared names differently: "LowShelf" is 2 here and 6 in the dynamic table. Renaming an
// entry makes stored bands of that type load as type 0.
constexpr const char* kPlainTypeNames[] = {"Peak",     "PeakAnalog", "LowShelf",  "HighShelf", "LowPass",
                                           "HighPass", "LowPass6",   "HighPass6", "BandPass",  "Notch"};
constexpr const char* kDynamicTypeNames[] = {"Peak",     "PeakAnalog", "BandShelfHO", "BandShelfOrderHO",
                                             "LowShelfHO", "HighShelfHO", "LowShelf", "HighShelf",
                                             "LowSlope", "HighSlope", "BandPass", "Notch",
                                             "LowPass",  "HighPass",  "AllPass"};
// constinit makes the compiler reject these tables unless they are initialised at compile time, so
// they do not depend on the order of static initialisation.
constinit const YNameIndex kPlainTypeIndex(kPlainTypeNames);
constinit const YNameIndex kDynamicTypeIndex(kDynamicTypeNames);

constexpr double kLn10 = 2.302585092994046;
// Stored Q of the default width is 20 minus this; "q" is written when the band's differs.
constexpr double kDefaultQOffset = 19.292893218813454;
constexpr double kInverseQScale = 0.050125313283208024;  // 1 / 19.95
constexpr double kInverseQOffset = 1.0025062656641606;   // 20 / 19.95

double FourthRoot(double x) noexcept
{
    return std::sqrt(std::sqrt(x));
}

void StoreInt(YStoreContext& context, const char* key, int32_t& field, int32_t defaultValue)
{
    if (context.IsStoring())
    {
        if (field != defaultValue)
            context.node->SetAttribute(YHashedName(key), YVariant(field));
    }
    else
    {
        const YVariant* value = FindStoredValue(context.node, key);
        field = value != nullptr ? value->GetInt() : defaultValue;
    }
}

// Width is stored as Q under "q". A width of 0.0625 has the fourth root 0.5, so root is 9.975 and
// 10.025 is written; loading that value gives 0.0625 again.
void StoreWidth(YStoreContext& context, double& width)
{
    if (context.IsStoring())
    {
        // This is the width-dependent part of QualityFromWidth. Comparing it with a tolerance
        // keeps rounding in the two square roots from writing a default width.
        const double root = 19.95 * FourthRoot(width);
        if (std::abs(kDefaultQOffset - root) > 1e-5)
            context.node->SetAttribute(YHashedName("q"), YVariant(20.0 - root));
        return;
    }
    const YVariant* value = FindStoredValue(context.node, "q");
    // NAN stands for a missing key, so the single test below sends both a missing and a non-finite
    // stored value to the default width.
    const double q = value != nullptr ? value->GetDouble() : NAN;
    if (!std::isfinite(q))
    {
        width = kDefaultBandWidth;
        return;
    }
    // A width is its own normalised position: a Q beyond the parameter's range loads at its end.
    width = std::clamp(WidthFromQuality(q), 0.0, 1.0);
}

// Stores the type by name, from the table of the band's own configuration. Type 0 is never
// written, and a missing, empty or unknown name loads as 0; "AllPass", for example, is type 14 in
// a dynamic band but unknown to a plain one.
void StoreType(YStoreContext& context, int32_t& type, YEqualizerConfiguration configuration)
{
    const YNameIndexBase& names = GetBandTypeNames(configuration);
    if (context.IsStoring())
    {
        // A type outside the table has no name; it stores as the default.
        if (type > 0 && type < names.GetCount())
            context.node->SetAttribute(YHashedName("type"), YVariant(names.GetName(type)));
        return;
    }
    const YVariant* value = FindStoredValue(context.node, "type");
    if (value == nullptr)
    {
        type = 0;
        return;
    }
    const YString text = value->GetString();
    const int32_t found = text.IsEmpty() ? 0 : names.Find(text);
    type = found >= 0 ? found : 0;
}

void StoreHarmonicSwitches(YStoreContext& context, bool* items)
{
    YXMLNode* element = context.node;
    if (context.IsStoring())
    {
        // The element has to exist before the switches can be written into it. If every switch is
        // on, nothing is written, and an element left empty is removed again below.
        YXMLNode* child = element->GetOrAddSubItem(u"Harmonics");
        YStoreContext childContext = context.ChildContext(child);
        StoreFlagArray(childContext, items, "Item", 0, true);
        if (child->GetAttributeCount() == 0 && child->GetSubItemCount() == 0)
            element->RemoveSubItem(child);
        return;
    }
    YXMLNode* child = element->FindSubItem(u"Harmonics");
    if (child == nullptr)
        return;
    // An element without content sets every switch to its default, on, and is then removed, so
    // loading can change the document tree.
    YStoreContext childContext = context.ChildContext(child);
    StoreFlagArray(childContext, items, "Item", 0, true);
    if (child->GetAttributeCount() == 0 && child->GetSubItemCount() == 0)
        element->RemoveSubItem(child);
}

} // namespace

const YNameIndexBase& GetBandTypeNames(YEqualizerConfiguration configuration) noexcept
{
    if (configuration == YEqualizerConfiguration::Dynamic)
        return kDynamicTypeIndex;
    return kPlainTypeIndex;
}

int32_t GetBandTypeCount(YEqualizerConfiguration configuration) noexcept
{
    return GetBandTypeNames(configuration).GetCount();
}

// Width 0 gives Q 20 and width 1 gives Q 0.05. The fourth root makes Q fall fastest near width 0.
double QualityFromWidth(double width) noexcept
{
    return 20.0 - 19.95 * FourthRoot(width);
}

// Inverse of QualityFromWidth for Q from 0.05 to 20: d is (q - 20) / 19.95, and its fourth power
// is the width. A smaller Q is cut to width 1: q = 0 gives d of about -1.0025 and a power of about
// 1.01.
double WidthFromQuality(double q) noexcept
{
    const double d = q * kInverseQScale - kInverseQOffset;
    const double squared = d * d;
    return std::max(0.0, std::min(1.0, squared * squared));
}

// x is the decimal logarithm of the frequency: 2 gives 100 and 3 gives 1000.
double FrequencyFromX(double x) noexcept
{
    return std::exp(x * kLn10);
}

YEqualizerBand::YEqualizerBand(YEqualizerConfiguration bandConfiguration) : configuration(bandConfiguration)
{
    // GetDefaultOrder reads configuration, which the initialiser list has already set.
    Order = GetDefaultOrder();
    std::fill(std::begin(HarmonicItems), std::end(HarmonicItems), true);
    SyncApplied();
}

YEqualizerBand::~YEqualizerBand() = default;

// The constructor, Reset and Store share this value. Store omits an order equal to it, so changing
// it alters the order of stored bands that lack the key.
int32_t YEqualizerBand::GetDefaultOrder() const noexcept
{
    return configuration == YEqualizerConfiguration::Dynamic ? 5 : 0;
}

// X, Y and Enabled keep their values; the remaining settings return to their defaults, the
// dynamics only in a dynamic band.
void YEqualizerBand::Reset()
{
    Width = kDefaultBandWidth;
    type = 0;
    Order = GetDefaultOrder();
    Harmonics = YBandHarmonics();
    std::fill(std::begin(HarmonicItems), std::end(HarmonicItems), true);
    L = true;
    R = true;
    Mute = false;
    if (configuration == YEqualizerConfiguration::Dynamic)
        Dynamics.Reset(kDefaultBandWidth);
    SyncApplied();
}

// Must follow any direct change of the targets that should count as already applied, as it does
// after construction, a reset and a load.
void YEqualizerBand::SyncApplied() noexcept
{
    AppliedX = X;
    AppliedY = Y;
    AppliedWidth = Width;
    AppliedDynamicsDepth = Dynamics.Depth;
}

// X and Y are not limited here because the band does not know its list's limits; ClampBands
// applies them after a list load. The dynamics are read and written only in a dynamic band.
void YEqualizerBand::Store(YStoreContext& context)
{
    StoreSparseDouble(context, "X", X, 0.0);
    StoreSparseDouble(context, "Y", Y, 0.0);
    StoreSparseFlag(context, "Enabled", Enabled, true);
    StoreWidth(context, Width);
    StoreType(context, type, configuration);
    StoreInt(context, "Order", Order, GetDefaultOrder());
    StoreSparseDouble(context, "Harmonics.Depth", Harmonics.Depth, 0.0);
    StoreInt(context, "Harmonics.MaxCount", Harmonics.MaxCount, 16);
    StoreSparseDouble(context, "Harmonics.Semitones", Harmonics.Semitones, 12.0);
    StoreSparseFlag(context, "Harmonics.Linear", Harmonics.Linear, false);
    StoreSparseFlag(context, "L", L, true);
    StoreSparseFlag(context, "R", R, true);
    StoreSparseFlag(context, "Mute", Mute, false);
    StoreHarmonicSwitches(context, HarmonicItems);
    if (configuration == YEqualizerConfiguration::Dynamic)
        Dynamics.Store(context, kDefaultBandWidth);
    if (context.IsLoading())
    {
        // The ranges of the band's "Harmonics" and "Harmonics semitones" parameters.
        Harmonics.Depth = std::clamp(Harmonics.Depth, -1.0, 1.0);
        Harmonics.Semitones = std::clamp(Harmonics.Semitones, 1.0, 48.0);
        SyncApplied();
    }
}

// Keys are the prefix plus a running number, so "Item" with first number 0 gives Item0, Item1 and
// so on. The flags array must hold at least kHarmonicSwitchCount entries.
void StoreFlagArray(YStoreContext& context, bool* flags, const char* prefix, int32_t firstNumber,
                    bool defaultValue)
{
    YXMLNode* element = context.node;
    for (int32_t i = 0; i < kHarmonicSwitchCount; ++i)
    {
        YString key(prefix);
        key.Append(YString::FromInteger(firstNumber + i));
        const YHashedName name(key);
        if (context.IsStoring())
        {
            if (flags[i] != defaultValue)
                element->SetAttribute(name, YVariant(int8_t(flags[i] ? 1 : 0)));
            continue;
        }
        // A child of the key's name holds the switch in its "value"; one without it, like a
        // missing key, loads the default.
        YString text;
        bool found = false;
        // A child takes precedence: once it exists, an attribute of the same name is not looked
        // at.
        if (YXMLNode* child = element->FindSubItem(key))
        {
            if (YXMLAttribute* value = child->FindAttribute(YHashedName("value")))
            {
                text = value->GetValue().GetString();
                found = true;
            }
        }
        else if (YXMLAttribute* attribute = element->FindAttribute(name))
        {
            text = attribute->GetValue().GetString();
            found = true;
        }
        // Only the first character counts: "1" is on, while "0", "0.7" and an empty text are off.
        flags[i] = found ? (!text.IsEmpty() && text[0] != u'0') : defaultValue;
    }
}

// Moves only the targets, so callers have to sync the applied values afterwards. The argument
// order matters for NaN: std::min returns its first argument when the comparison fails, which
// turns a NaN into XMax.
void YEqualizerBandList::ClampBands() noexcept
{
    for (YEqualizerBand* band : Bands)
    {
        band->X = std::max(XMin, std::min(XMax, band->X));
        band->Y = std::max(YMin, std::min(YMax, band->Y));
    }
}

// Storing first removes all children of the node, whatever their name. Loading fills existing
// bands in document order, never adds one, and returns how many it filled; when storing the result
// is 0.
int32_t StoreBandListFixed(YStoreContext& context, YEqualizerBandList& list, const char* elementName)
{
    YXMLNode* element = context.node;
    if (context.IsStoring())
    {
        element->FreeSubItems();
        for (YEqualizerBand* band : list.Bands)
        {
            YStoreContext childContext = context.ChildContext(element->AddSubItem(elementName));
            band->Store(childContext);
        }
        return 0;
    }
    int32_t loaded = 0;
    YXMLSubItemIterator children(*element, elementName);
    // Testing the count first keeps list[loaded] in range when the document has more elements than
    // the list has bands.
    while (loaded < list.Count() && children.Next())
    {
        YStoreContext childContext = context.ChildContext(children.GetCurrent());
        list[loaded]->Store(childContext);
        ++loaded;
    }
    return loaded;
}

// Storing appends to the children the node already has. Loading adds one band per element, after
// the existing bands unless clear is set, and leaves clamping to the caller.
void StoreBandList(YStoreContext& context, YEqualizerBandList& list, const char* elementName, bool clear)
{
    YXMLNode* element = context.node;
    if (context.IsStoring())
    {
        for (YEqualizerBand* band : list.Bands)
        {
            YStoreContext childContext = context.ChildContext(element->AddSubItem(elementName));
            band->Store(childContext);
        }
        return;
    }
    if (clear)
        list.Bands.Clear();
    YXMLSubItemIterator children(*element, elementName);
    while (children.Next())
    {
        // The new band needs the list's configuration before it loads, because that selects its
        // type names and default order.
        YEqualizerBand* band = list.Bands.Add(new YEqualizerBand(list.GetConfiguration()));
        YStoreContext childContext = context.ChildContext(children.GetCurrent());
        band->Store(childContext);
    }
}

void YEqualizerBandList::StoreFixed(YStoreContext& context)
{
    const int32_t loaded = StoreBandListFixed(context, *this, "point");
    // Without this return, the 0 that storing yields would make the loop below disable every band.
    if (context.IsStoring())
        return;
    // With 8 bands and 3 stored points, bands 3 to 7 are switched off but keep their other
    // settings.
    for (int32_t i = loaded; i < Count(); ++i)
        Bands[i]->Enabled = false;
    ClampBands();
    // The clamp moved targets after the band loads synced them.
    for (int32_t i = 0; i < loaded; ++i)
        Bands[i]->SyncApplied();
}

// Loading replaces the whole list, so the band count follows the document. The second sync is
// needed because clamping can move X and Y after each band has synced itself.
void YEqualizerBandList::Store(YStoreContext& context)
{
    StoreBandList(context, *this, "point", true);
    if (context.IsLoading())
    {
        ClampBands();
        for (YEqualizerBand* band : Bands)
            band->SyncApplied();
    }
}

} // namespace corvale
