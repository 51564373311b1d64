/*
 * Stores a choice as an option index and converts it to names and to positions on [0, 1]. The base
 * class does the arithmetic and asks the derived class for the option count and names; lists read
 * an exchangeable table, enumerations a fixed name index. Write stores its index unchecked and
 * marks the holder changed, while Validate and ClampIndex bring an index back inside the list.
 * With no options yet, Validate takes any index to 0, so a list needs its count before its value.
 */
#include "plugin/properties/YListProperty.h"

#include "io/xml/YXMLNode.h"
#include "plugin/properties/YRangedProperty.h"

#include <cmath>
#include <limits>

namespace corvale
{

// --- Index properties ---

void YIndexProperty::SetStoredText(const YString& text)
{
    // Validation runs even when SetText refuses the text, so an index left outside a shortened
    // list is still corrected.
    SetText(text);
    Validate();
}

bool YIndexProperty::ResetToDefault()
{
    const bool changed = Get() != defaultIndex;
    Write(defaultIndex);
    Validate();
    return changed;
}

int32_t YIndexProperty::ClampIndex(int32_t index) const noexcept
{
    const int32_t count = GetOptionCount();
    if (count <= 0 || index < 0)
        return 0;
    return index >= count ? count - 1 : index;
}

void YIndexProperty::Validate()
{
    const int32_t index = Get();
    const int32_t valid = ClampIndex(index);
    if (valid != index)
        Write(valid);
}

bool YIndexProperty::Step(int32_t count, int32_t)
{
    const int32_t before = Get();
    // The sum is taken in 64 bits and may leave the list: index 1 of 3 options with count 5 writes
    // 6, which Validate takes to 2.
    Write(int32_t(std::clamp<int64_t>(int64_t(before) + count, INT32_MIN, INT32_MAX)));
    Validate();
    return Get() != before;
}

bool YIndexProperty::FineStep(int32_t count)
{
    const int32_t before = Get();
    if (count != 0)
    {
        // A quarter of the count, but at least one option: 3 moves by 1, -9 by -2.
        const int64_t magnitude = std::max<int64_t>(std::abs(int64_t(count)) / 4, 1);
        Write(int32_t(std::clamp<int64_t>(int64_t(before) + (count < 0 ? -magnitude : magnitude), INT32_MIN,
                                          INT32_MAX)));
    }
    holder.changed = true;
    Validate();
    return Get() != before;
}

int32_t YIndexProperty::IndexAt(double normalized) const noexcept
{
    const int32_t count = GetOptionCount();
    // Each option covers an equal share of [0, 1]: with four options 0.3 gives rint(0.7) = 1, and
    // 1.0 gives rint(3.5) = 4, cut to 3 below.
    const double index = std::rint(double(count) * normalized - 0.5);
    // The negated test also catches NaN, which must not reach the integer conversion.
    if (!(index > 0.0))
        return 0;
    return index >= double(count) ? std::max(count - 1, 0) : int32_t(index);
}

double YIndexProperty::PositionOf(int32_t index) const noexcept
{
    const int32_t count = GetOptionCount();
    if (count < 2 || index < 0)
        return 0.0;
    // The first option sits at 0 and the last at 1, so index 1 of four is at 1/3, which IndexAt
    // takes back to 1.
    return double(std::min(index, count - 1)) / double(count - 1);
}

double YIndexProperty::GetNormalized() const { return PositionOf(ClampIndex(Get())); }

bool YIndexProperty::SetNormalized(double normalized)
{
    const int32_t index = IndexAt(normalized);
    const bool changed = index != Get();
    Write(index);
    Validate();
    return changed;
}

YString YIndexProperty::GetStepCaption(int32_t index) const { return GetOptionName(ClampIndex(index)); }

bool YIndexProperty::SetStep(int32_t index)
{
    const int32_t valid = ClampIndex(index);
    const bool changed = valid != Get();
    Write(valid);
    return changed;
}

// --- Lists ---

void YListProperty::SetOptions(const char* const* const* ownerTable, int32_t count) noexcept
{
    table = ownerTable != nullptr ? ownerTable : &ownTable;
    SetOptionCount(count);
}

void YListProperty::SetOptions(const char* const* names, int32_t count) noexcept
{
    ownTable = names;
    table = &ownTable;
    SetOptionCount(count);
}

void YListProperty::LoadDefinition(YXMLNode& element)
{
    YString id;
    if (property_text::ReadDefinitionText(element, "id", id))
        SetKey(id);
}

YString YListProperty::GetOptionName(int32_t index) const
{
    // Read afresh on each call, since the owner may have swapped the table behind its pointer.
    const char* const* names = *table;
    if (names == nullptr || index < 0 || index >= optionCount || names[index] == nullptr)
        return {};
    return YString(names[index]);
}

int32_t YListProperty::FindOption(const YString& text) const
{
    const char* const* names = *table;
    if (names == nullptr)
        return -1;
    for (int32_t i = 0; i < optionCount; ++i)
    {
        if (names[i] != nullptr && CompareNoCase(text.GetRef(), YTextRef(names[i])) == 0)
            return i;
    }
    return -1;
}

bool YListProperty::SetText(const YString& text)
{
    const int32_t found = FindOption(text);
    if (found < 0)
        return false;
    const int32_t before = Get();
    Write(found);
    Validate();
    return Get() != before;
}

double YListProperty::ParseNormalized(const YString& text) const
{
    const int32_t found = FindOption(text);
    return found >= 0 ? PositionOf(found) : std::numeric_limits<double>::quiet_NaN();
}

// --- Enumerations ---

YEnumProperty::YEnumProperty(const YNameIndexBase& index, int32_t fallbackIndex)
    : nameIndex(index), fallback(fallbackIndex)
{
    defaultIndex = fallbackIndex;
    // Nothing is validated here, so the fallback has to be an index of the table.
    Write(fallbackIndex);
}

int32_t YEnumProperty::Lookup(const YString& text) const
{
    if (text.IsEmpty())
        return fallback;
    const int32_t found = nameIndex.Find(text);
    return found >= 0 ? found : fallback;
}

YString YEnumProperty::GetOptionName(int32_t index) const
{
    if (index < 0 || index >= nameIndex.GetCount())
        return {};
    return YString(nameIndex.GetName(index));
}

bool YEnumProperty::SetText(const YString& text)
{
    const int32_t before = Get();
    Write(Lookup(text));
    return Get() != before;
}

void YEnumProperty::LoadDefinition(YXMLNode& element)
{
    YString text;
    if (property_text::ReadDefinitionText(element, "id", text))
        SetKey(text);
    // The default is read first so that a value can override it: default "Low" with value "High"
    // starts at High and resets to Low, while a value alone becomes the default too.
    const bool hasDefault = property_text::ReadDefinitionText(element, "default", text);
    if (hasDefault)
    {
        defaultIndex = Lookup(text);
        Write(defaultIndex);
    }
    if (property_text::ReadDefinitionText(element, "value", text))
    {
        Write(Lookup(text));
        if (!hasDefault)
            defaultIndex = Get();
    }
    Validate();
}

namespace
{

const char* const kPitchDetectionModeNames[] = {"Robust", "Spectrum", "Loudest frequency"};
constinit const YNameIndex kPitchDetectionModeIndex(kPitchDetectionModeNames);

const char* const kSampleDetectionModeNames[] = {"Quick", "Accurate by detection", "Accurate by pitch"};
constinit const YNameIndex kSampleDetectionModeIndex(kSampleDetectionModeNames);

const char* const kThreadPriorityNames[] = {"Idle", "Lowest", "Low", "Normal", "High", "Highest", "Critical"};
constinit const YNameIndex kThreadPriorityIndex(kThreadPriorityNames);

} // namespace

YPitchDetectionModeProperty::YPitchDetectionModeProperty() : YEnumProperty(kPitchDetectionModeIndex, 0) {}

// Index 2 is "Accurate by pitch", so reordering the name table would change the default.
YSampleDetectionModeProperty::YSampleDetectionModeProperty() : YEnumProperty(kSampleDetectionModeIndex, 2) {}

YThreadPriorityProperty::YThreadPriorityProperty() : YEnumProperty(kThreadPriorityIndex, 3) {}

} // namespace corvale
