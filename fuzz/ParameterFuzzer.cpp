// Loads a fuzzed document into value properties and parameters of every kind: definitions
// (LoadDefinition) and stored settings (Store), on every element of the tree. Whatever the
// document holds, every value must end finite and inside its range, and every text query must
// answer without an error.

#include "core/YException.h"
#include "core/maps/YHashedName.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLNode.h"
#include "plugin/midi/YArpTempoParameter.h"
#include "plugin/parameters/YIntegerParameter.h"
#include "plugin/parameters/YListParameter.h"
#include "plugin/parameters/YParameterOwner.h"
#include "plugin/parameters/YPropertyParameter.h"
#include "plugin/parameters/YSwitchParameter.h"
#include "plugin/parameters/YToggleParameter.h"

#include "FuzzSupport.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace corvale;

namespace
{

// Caps the elements visited per input. LoadProperties and LoadParameters build a fresh set of
// objects for each element, so a document with thousands of elements would otherwise make one run
// very slow.
constexpr int32_t kMaxElements = 64;

using fuzz::Check;

// T is deduced from the property's YRangedProperty base, and values are compared as doubles, so
// one body serves the integer, bool and double properties.
template <typename T>
void CheckRanged(YRangedProperty<T>& property)
{
    const double value = double(property.Get());
    Check(std::isfinite(value));
    // A fuzzed definition may set minimum above maximum, so the bounds are ordered first: with
    // minimum 16 and maximum 1, a value from 1 to 16 passes.
    Check(value >= double(std::min(property.minimum, property.maximum)));
    Check(value <= double(std::max(property.minimum, property.maximum)));
    Check(std::isfinite(property.GetNormalized()));
    Check(std::isfinite(property.ValueToNormalized(value)));
    // A non-finite result is excused only where the width of the range overflows a double. With
    // -1e308 and 1e308 both ends are finite, but their difference is infinite, so no position can
    // be scaled by it.
    for (double position : {0.0, 0.5, 1.0})
        Check(std::isfinite(double(property.NormalizedToValue(position))) || !std::isfinite(double(property.maximum) - double(property.minimum)));
    // The results are dropped because these calls only have to return. No handler surrounds them,
    // so an exception here ends the run.
    property.GetText();
    property.FormatNormalized(0.25);
    property.ParseNormalized(property.GetText());
}

// With three options the index must be 0 to 2. With no options the upper bound is held at 0
// instead of -1, so an empty list must report index 0.
void CheckIndex(YIndexProperty& property)
{
    const int32_t count = property.GetOptionCount();
    Check(property.Get() >= 0);
    Check(property.Get() <= std::max(count - 1, 0));
    Check(std::isfinite(property.GetNormalized()));
    property.GetText();
}

// Both SetOptions calls pass the length 3 separately, so it has to change together with this
// array.
const char* const kOptions[] = {"Hall", "Room", "Plate"};

// Loads one element into a new instance of each property kind, whatever the element's name, so a
// definition meant for an integer also reaches the list and the logarithmic kinds. Nothing carries
// over from one element to the next.
void LoadProperties(YXMLNode& element)
{
    YIntegerProperty integer;
    YPowerOfTwoProperty power;
    YMIDINoteProperty note;
    YBoolProperty truth;
    YNumberProperty number;
    YPercentProperty percent;
    YTimeOffProperty time;
    YSquareTimeOffProperty squareTime;
    YGainProperty gain;
    YRatioProperty ratio;
    YNumberMaxTextProperty maxText;
    YLogNumberOffProperty frequency;
    YLogNumberMaxTextProperty maxFrequency;
    YArpTempoProperty tempo;
    YListProperty list;
    list.SetOptions(kOptions, 3);
    YThreadPriorityProperty priority;

    // Without kStoring in the flags, Store reads from the element instead of writing to it.
    YStoreContext loading(0, &element);
    YValueProperty* all[] = {&integer, &power, &note, &truth, &number, &percent, &time, &squareTime, &gain,
                             &ratio, &maxText, &frequency, &maxFrequency, &tempo, &list, &priority};
    // The definition comes first, so the stored value meets the fuzzed range. SetText gets the
    // element's name as arbitrary text, and the steps then push the value both ways, so the checks
    // below see edited values too.
    for (YValueProperty* property : all)
    {
        property->LoadDefinition(element);
        property->Store(loading);
        property->SetText(element.GetName());
        property->Step(3, 40);
        property->FineStep(-5);
    }
    CheckRanged(integer);
    CheckRanged(power);
    CheckRanged(note);
    CheckRanged(truth);
    // A braced list in a range-for needs one element type, hence the casts to the common base.
    for (YRangedProperty<double>* property : {static_cast<YRangedProperty<double>*>(&number), static_cast<YRangedProperty<double>*>(&percent),
                                              static_cast<YRangedProperty<double>*>(&time), static_cast<YRangedProperty<double>*>(&squareTime),
                                              static_cast<YRangedProperty<double>*>(&gain), static_cast<YRangedProperty<double>*>(&ratio),
                                              static_cast<YRangedProperty<double>*>(&maxText), static_cast<YRangedProperty<double>*>(&frequency),
                                              static_cast<YRangedProperty<double>*>(&maxFrequency), static_cast<YRangedProperty<double>*>(&tempo)})
        CheckRanged(*property);
    CheckIndex(list);
    CheckIndex(priority);
}

// Setting the default to the minimum starts the parameter on the edge of its range, such as -60
// for "Level".
template <typename Parameter>
void DefineNumber(Parameter& parameter, YParameterOwner& owner, const char* shortName, double minimum, double maximum)
{
    parameter.property.SetRange(minimum, maximum);
    parameter.property.SetDefault(minimum);
    parameter.Setup(&owner, shortName, shortName, "");
}

// Feeds the parameter's own normalized value back through ApplyNormalizedValue, and the applied
// value must still be finite after that round trip.
template <typename Parameter>
void CheckNumberParameter(Parameter& parameter)
{
    CheckRanged(parameter.property);
    Check(std::isfinite(parameter.GetApplied()));
    Check(std::isfinite(parameter.GetNormalizedValue()));
    Check(std::isfinite(parameter.GetAppliedNormalizedValue()));
    parameter.ApplyNormalizedValue(parameter.GetNormalizedValue());
    Check(std::isfinite(parameter.GetApplied()));
    parameter.GetValueText();
    parameter.NormalizedToText(0.5);
}

// Here the code fixes the ranges and the document supplies only stored settings. The short names
// recur in the keys built by WriteSeeds, so rename them in both places.
void LoadParameters(YXMLNode& element)
{
    // Declared before the parameters that receive its address, so it is destroyed after them.
    YParameterOwner owner;
    YIntegerParameter integer;
    integer.property.SetRange(1, 32);
    integer.Setup(&owner, "Taps", "Taps", "", 8);
    YListParameter list;
    list.property.SetOptions(kOptions, 3);
    list.Setup(&owner, "Mode", "Mode", "", 1);
    YToggleParameter toggle;
    toggle.Setup(&owner, "Freeze", "Freeze", "", false, 0, 0);
    YSwitchParameter panel;
    panel.Setup(&owner, "Early", "Early", "", false, true);
    panel.panelFlags |= YSwitchParameter::kCollapsible;
    YDecibelParameter level;
    DefineNumber(level, owner, "Level", -60.0, 12.0);
    YGainParameter gain;
    DefineNumber(gain, owner, "Gain", 0.0, 2.0);
    YTimeOffParameter attack;
    DefineNumber(attack, owner, "Attack", 0.0, 1.0);
    YLogFrequencyOffLog10Parameter cut;
    DefineNumber(cut, owner, "Cut", 20.0, 20000.0);
    YRatioParameter ratio;
    DefineNumber(ratio, owner, "Ratio", 0.5, 20.0);
    YArpTempoParameter tempo;
    DefineNumber(tempo, owner, "Tempo", 10.0, 3200.0);

    YStoreContext loading(0, &element);
    // The settings are loaded twice from the same element, first through the owner and then
    // parameter by parameter, so both paths run before the checks.
    owner.StoreParameters(loading);
    for (YParameter* parameter : owner.GetOwnedParameters())
        parameter->Store(loading, true);

    CheckRanged(integer.property);
    CheckIndex(list.property);
    CheckNumberParameter(level);
    CheckNumberParameter(gain);
    CheckNumberParameter(attack);
    CheckNumberParameter(cut);
    CheckNumberParameter(ratio);
    CheckNumberParameter(tempo);
    // The toggle and the panel have no check of their own above; they are examined only through
    // the owner's list.
    for (YParameter* parameter : owner.GetOwnedParameters())
    {
        Check(std::isfinite(parameter->GetNormalizedValue()));
        Check(std::isfinite(parameter->GetDefaultNormalizedValue()));
        parameter->TextToNormalized(element.GetName());
    }
    double start = 0.0;
    double step = 0.0;
    level.GetGainRamp(64, start, step, 1.0);
    Check(std::isfinite(start) && std::isfinite(step));
    gain.GetGainRamp(64, start, step, 1.0);
    Check(std::isfinite(start) && std::isfinite(step));
}

// Walks the tree parent first. The budget is shared by reference across all branches, so it limits
// the total and also the recursion depth: starting at 64, a root with 100 children is visited
// along with its first 63.
void Visit(YXMLNode& element, int32_t& budget)
{
    if (budget-- <= 0)
        return;
    LoadProperties(element);
    LoadParameters(element);
    for (YXMLNode* child = element.GetFirstSubItem(); child != nullptr && budget > 0; child = child->GetNext())
        Visit(*child, budget);
}

// Seeds: a stored state with the key-format marker and values of every kind, an older state, and
// definitions of numeric, logarithmic and enumeration properties.
void WriteSeeds(fuzz::SeedWriter& writer)
{
    YXMLNode state("Plugin");
    state.SetAttribute(YHashedName("#"), YVariant(int8_t(1)));
    state.SetAttribute(YHashedName("#Taps"), YVariant(int32_t(12)));
    state.SetAttribute(YHashedName("#Mode"), YVariant("Plate"));
    state.SetAttribute(YHashedName("#Freeze"), YVariant(int8_t(1)));
    state.SetAttribute(YHashedName("#Level"), YVariant(-6.5));
    state.SetAttribute(YHashedName("#Cut"), YVariant(3.0));
    state.SetAttribute(YHashedName("#EarlyCollapse"), YVariant(int8_t(1)));
    state.SetAttribute(YHashedName("value"), YVariant("0.25"));
    // This child has no "#" marker, and its keys and the lower-case "room" differ in form from the
    // root's.
    YXMLNode* older = state.AddSubItem("Older");
    older->SetAttribute(YHashedName("parameterModeEnum"), YVariant("room"));
    older->SetAttribute(YHashedName("parameterRatio"), YVariant(4.0));
    // The definitions hold their numbers as text, unlike the typed values of the stored state.
    YXMLNode* integer = state.AddSubItem("int");
    integer->SetAttribute(YHashedName("id"), YVariant("Voices"));
    integer->SetAttribute(YHashedName("min"), YVariant("1"));
    integer->SetAttribute(YHashedName("max"), YVariant("16"));
    integer->SetAttribute(YHashedName("value"), YVariant("4"));
    integer->SetAttribute(YHashedName("inc"), YVariant("2"));
    integer->SetAttribute(YHashedName("format"), YVariant("{0} voices"));
    YXMLNode* frequency = state.AddSubItem("freq");
    frequency->SetAttribute(YHashedName("min"), YVariant("20"));
    frequency->SetAttribute(YHashedName("max"), YVariant("20000"));
    frequency->SetAttribute(YHashedName("default"), YVariant("1000"));
    YXMLNode* priority = state.AddSubItem("threadpriority");
    priority->SetAttribute(YHashedName("default"), YVariant("High"));
    priority->SetAttribute(YHashedName("value"), YVariant("idle"));
    for (bool compress : {false, true})
    {
        YMemoryStream output;
        YXMLNode::SaveYBX(state, output, compress);
        writer.Add(output.GetData(), size_t(output.GetSize()));
    }
    const YString text = YXMLNode::SaveToText(state);
    const std::u16string units = text.ToU16String();
    std::string bytes;
    // Keeps the low byte of each UTF-16 unit, so 'P' (0x0050) becomes 0x50. Units above 0xFF would
    // be cut, but the names and values set above are ASCII.
    for (char16_t unit : units)
        bytes.push_back(char(unit & 0xFF));
    writer.Add(bytes);
}

} // namespace

CORVALE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::PoolKeeper();
    YMemoryStream input;
    input.AttachBuffer(static_cast<const void*>(data), static_cast<int64_t>(size));
    YXMLNode root("root");
    try
    {
        // Only the load may raise YException, which means the bytes are no document, and the input
        // ends there. Visit stays outside the try block so that an exception from a property or
        // parameter is not swallowed.
        YXMLNode::LoadFromStream(root, input);
    }
    catch (const YException&)
    {
        return 0;
    }
    int32_t budget = kMaxElements;
    Visit(root, budget);
    return 0;
}
