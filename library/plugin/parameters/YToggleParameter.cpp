/*
 * Converts on/off values to and from host numbers, text and XML attributes, with a default that
 * stands in for a missing attribute. A host value is announced only when it flips the state, and
 * YToggleParameter then calls ApplyRoot as well. Its Store puts the storing check in front of the
 * shared StoreValue.
 */
#include "plugin/parameters/YToggleParameter.h"

#include "core/maps/YHashedName.h"
#include "io/xml/YXMLNode.h"

#include <limits>

namespace corvale
{

namespace
{

// A stored switch is on at 0.5 or above, whatever form (integer, number or text) it was kept in:
// the rule SetNormalizedValue applies to host values.
bool OnOffStoredValueIsOn(const YXMLAttribute& attribute) noexcept
{
    return attribute.GetValue().GetDouble() >= 0.5;
}

} // namespace

bool YOnOffParameter::SetNormalizedValue(double normalized)
{
    // A NaN compares false here and so means off.
    const bool on = normalized >= 0.5;
    if (on == IsOn())
        return false;
    Write(on);
    PostChangedLater();
    return true;
}

double YOnOffParameter::TextToNormalized(const YString& text) const
{
    const YTextRef ref = text.GetRef();
    if (CompareNoCase(ref, YTextRef("Off")) == 0)
        return 0.0;
    if (CompareNoCase(ref, YTextRef("On")) == 0)
        return 1.0;
    double number = 0.0;
    if (!text.ReadNumber(number))
        return std::numeric_limits<double>::quiet_NaN();
    // Typed numbers are tested against 0, not 0.5: "0.3" gives 1.0, although a host value of 0.3
    // is off.
    return number != 0.0 ? 1.0 : 0.0;
}

void YOnOffParameter::StoreValue(YStoreContext& context, bool sectionMode)
{
    if (context.IsStoring())
    {
        // Outside section mode a value at its default is left out, since a load restores the
        // default for a missing attribute.
        if (!sectionMode && IsOn() == defaultValue)
            return;
        context.node->SetAttribute(YHashedName(GetStoreKey(true, sectionMode)), YVariant(int8_t(IsOn() ? 1 : 0)));
        return;
    }
    const YXMLAttribute* attribute = context.node->FindAttribute(YHashedName(GetStoreKey(context.IsNewFormat(), sectionMode)));
    // Write sets the changed mark even when the loaded value equals the old one.
    Write(attribute != nullptr ? OnOffStoredValueIsOn(*attribute) : defaultValue);
}

void YOnOffParameter::StoreValue(YStoreContext& context, const YString& key, bool defaultOn)
{
    if (context.node == nullptr)
        return;
    if (context.IsStoring())
    {
        if (IsOn() != defaultOn)
            context.node->SetAttribute(YHashedName(key), YVariant(int8_t(IsOn() ? 1 : 0)));
        return;
    }
    const YXMLAttribute* attribute = context.node->FindAttribute(YHashedName(key));
    // StoreBound, unlike Write, leaves the changed mark alone.
    StoreBound(attribute != nullptr ? OnOffStoredValueIsOn(*attribute) : defaultOn);
}

void YToggleParameter::Setup(YParameterOwner* owner, const YString& name, const YString& shortName,
                             const YTinyString& description, bool on, int32_t toggleSetting, uint8_t mode)
{
    Initialize(owner, name, shortName, description);
    Flags |= kImmediate;
    defaultValue = on;
    Write(on);
    // The low four bits are rebuilt: bit 3 is set, bit 0 copies the mode's lowest bit and bit 2
    // marks mode 0. Mode 0 gives 0x0C, mode 1 gives 0x09 and mode 2 gives 0x08.
    toggleFlags = uint8_t((toggleFlags & 0xF0) | 0x08 | (mode & 1) | (mode == 0 ? 0x04 : 0));
    setting = toggleSetting;
}

bool YToggleParameter::SetNormalizedValue(double normalized)
{
    if (!YOnOffParameter::SetNormalizedValue(normalized))
        return false;
    ApplyRoot();
    return true;
}

void YToggleParameter::Store(YStoreContext& context, bool sectionMode)
{
    if (TakesPartInStore(context))
        StoreValue(context, sectionMode);
}

} // namespace corvale
