/*
 * Maps an integer to and from its normalised position, draws random values and stores or loads the
 * bound value. PositionOf and SetNormalizedValue are each other's inverse up to rounding, and both
 * accept a range whose minimum lies above its maximum. Arithmetic on the range is done in double
 * or 64 bits, since the span of two 32-bit ends can exceed 32 bits.
 */
#include "plugin/parameters/YIntegerParameter.h"

#include "core/maps/YHashedName.h"
#include "core/numbers/YRandomGenerator.h"
#include "io/xml/YXMLNode.h"

#include <cmath>

namespace corvale
{

void YIntegerParameter::Setup(YParameterOwner* owner, const YString& name, const YString& shortName,
                              const YTinyString& description, int32_t value)
{
    Initialize(owner, name, shortName, description);
    Flags |= kImmediate;
    // Keeps the top bit, sets 0x20 and drops the other bits, so flags set before Setup are lost
    // unless they are one of these two.
    property.flags = uint8_t((property.flags & 0x80) | 0x20);
    property.defaultValue = value;
    property.Write(value);
}

double YIntegerParameter::PositionOf(int32_t value) const noexcept
{
    const double range = double(property.maximum) - double(property.minimum);
    // A range of one value would divide by zero. Otherwise 3 in 1 to 5 gives 2 / 4 = 0.5.
    if (range == 0.0)
        return 1.0;
    return std::clamp((double(value) - double(property.minimum)) / range, 0.0, 1.0);
}

bool YIntegerParameter::SetNormalizedValue(double normalized)
{
    const double low = property.minimum;
    const double high = property.maximum;
    double target = low + (high - low) * normalized;
    // NaN has to leave here: the clamp would let it through, and its conversion to an integer is
    // undefined.
    if (std::isnan(target))
        return false;
    // Clamped before the conversion, so the result fits 32 bits. The ends are sorted because clamp
    // needs the lower one first. Over 0 to 5 a position of 0.5 gives 2.5 and rounds to 2; over 0
    // to 3 it gives 1.5 and also rounds to 2.
    target = std::nearbyint(std::clamp(target, std::min(low, high), std::max(low, high)));
    const int32_t value = int32_t(target);
    if (value == property.Get())
        return false;
    property.Write(value);
    PostChangedLater();
    return true;
}

void YIntegerParameter::Randomize()
{
    if ((property.flags & YIntegerProperty::kRandomizable) == 0)
        return;
    // Counts both ends. A reversed range gives zero or less and is left alone, which also keeps
    // the remainder below from dividing by zero.
    const int64_t span = int64_t(property.maximum) - int64_t(property.minimum) + 1;
    if (span <= 0)
        return;
    const uint64_t draw = YRandomGenerator::DrawUInt32();
    // For 1 to 6 the span is 6, so a draw of 14 leaves 2 and gives 3. Unlike SetNormalizedValue,
    // this does not call PostChangedLater.
    property.Write(int32_t(int64_t(property.minimum) + int64_t(draw % uint64_t(span))));
}

void YIntegerParameter::Store(YStoreContext& context, bool sectionMode)
{
    if (!TakesPartInStore(context))
        return;
    if (context.IsStoring())
    {
        const int32_t value = property.Get();
        // The default is left out outside section mode, and loading restores it from the missing
        // attribute.
        if (!sectionMode && value == property.defaultValue)
            return;
        context.node->SetAttribute(YHashedName(GetStoreKey(true, sectionMode)), YVariant(value));
        return;
    }
    const YHashedName key(GetStoreKey(context.IsNewFormat(), sectionMode));
    const YXMLAttribute* attribute = context.node->FindAttribute(key);
    int32_t value = attribute != nullptr ? attribute->GetValue().GetInt() : property.defaultValue;
    value = std::clamp(value, std::min(property.minimum, property.maximum), std::max(property.minimum, property.maximum));
    // Set even when the loaded value equals the current one, in which case the write is skipped.
    property.holder.changed = true;
    if (value != property.Get())
        property.Write(value);
}

void YIntegerParameter::StoreValue(YStoreContext& context, const YString& key, int32_t defaultValue)
{
    if (context.node == nullptr)
        return;
    if (context.IsStoring())
    {
        if (property.Get() != defaultValue)
            context.node->SetAttribute(YHashedName(key), YVariant(property.Get()));
        return;
    }
    const YXMLAttribute* attribute = context.node->FindAttribute(YHashedName(key));
    property.Write(attribute != nullptr ? attribute->GetValue().GetInt() : defaultValue);
}

} // namespace corvale
