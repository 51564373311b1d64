#pragma once

#include "core/maps/YNameIndex.h"
#include "plugin/properties/YProperty.h"

namespace corvale
{

// The index of one option out of a list of names, stored and shown as the option's name and
// mapped evenly onto [0, 1]. The base of the list property and the enumeration family; the law
// is the identity and ValueToNormalized answers 0.
class YIndexProperty : public YValueProperty
{
public:
    // --- YProperty ---
    YString GetStoredText() const override { return FormatValue(); }
    void SetStoredText(const YString& text) override;
    bool ResetToDefault() override;
    bool IsDefault() const override { return Get() == defaultIndex; }

    // --- YValueProperty ---
    const YCharacterFilter& GetInputFilter() const override { return kAnyCharacterFilter; }
    YString FormatValue() const override { return GetOptionName(Get()); }
    void Validate() override;
    bool Step(int32_t count, int32_t shift) override;
    bool FineStep(int32_t count) override;
    double ValueToNormalized(double) const override { return 0.0; }
    double GetNormalized() const override;
    bool SetNormalized(double normalized) override;
    YString FormatNormalized(double normalized) const override { return GetOptionName(IndexAt(normalized)); }
    double GetOriginNormalized() const override { return 0.0; }
    int32_t GetStepCount() const override { return GetOptionCount(); }
    // Indexes outside [0, n - 1] are taken to the nearest end.
    YString GetStepCaption(int32_t index) const override;
    bool SetStep(int32_t index) override;

    // The option count and names.
    virtual int32_t GetOptionCount() const = 0;
    // The name of option i (empty outside the list).
    virtual YString GetOptionName(int32_t index) const = 0;

    int32_t Get() const noexcept { return *holder.pointer; }
    void Write(int32_t index) noexcept
    {
        *holder.pointer = index;
        holder.changed = true;
    }
    // The index SetNormalized chooses for a position: rint(n * u - 0.5) within the list.
    int32_t IndexAt(double normalized) const noexcept;
    // The position of an index (0 when the list has fewer than two options).
    double PositionOf(int32_t index) const noexcept;

    YValueHolder<int32_t> holder;
    int32_t defaultIndex = 0;

protected:
    YIndexProperty() { holder.changed = true; }
    int32_t ClampIndex(int32_t index) const noexcept;
};

// A list whose option names come from a table the owner supplies and may replace (through the
// pointer it hands over) together with the count. Names are compared case- and
// accent-insensitively, searched in order.
class YListProperty : public YIndexProperty
{
public:
    enum : uint8_t
    {
        // The list parameter stores the option's text instead of its index.
        kStoreByText = 0x01,
    };

    YListProperty() = default;
    // Options read through the owner's pointer to its table.
    void SetOptions(const char* const* const* ownerTable, int32_t count) noexcept;
    // Options from a table that outlives the property.
    void SetOptions(const char* const* names, int32_t count) noexcept;
    void SetOptionCount(int32_t count) noexcept { optionCount = count > 0 ? count : 0; }

    void LoadDefinition(YXMLNode& element) override;
    // An unknown text changes nothing and answers false.
    bool SetText(const YString& text) override;
    double ParseNormalized(const YString& text) const override;
    int32_t GetOptionCount() const override { return optionCount; }
    YString GetOptionName(int32_t index) const override;

    // The index of the option named by the text, or -1.
    int32_t FindOption(const YString& text) const;

    uint8_t listFlags = 0;

private:
    int32_t optionCount = 0;
    const char* const* ownTable = nullptr;
    const char* const* const* table = &ownTable;
};

// A fixed, constant option table with its name index, and the option an empty or unknown name
// falls back to (also the default of a new property).
class YEnumProperty : public YIndexProperty
{
public:
    void LoadDefinition(YXMLNode& element) override;
    // An empty or unknown text chooses the fallback; no validation.
    bool SetText(const YString& text) override;
    double ParseNormalized(const YString& text) const override { return PositionOf(Lookup(text)); }
    int32_t GetOptionCount() const override { return nameIndex.GetCount(); }
    YString GetOptionName(int32_t index) const override;

    int32_t GetFallback() const noexcept { return fallback; }
    // The option named by the text, or the fallback.
    int32_t Lookup(const YString& text) const;

protected:
    YEnumProperty(const YNameIndexBase& index, int32_t fallbackIndex);

private:
    const YNameIndexBase& nameIndex;
    int32_t fallback;
};

// The tuner's pitch detection: "Robust", "Spectrum", "Loudest frequency".
class YPitchDetectionModeProperty final : public YEnumProperty
{
public:
    YPitchDetectionModeProperty();
};

// The sample analyzer's detection: "Quick", "Accurate by detection", "Accurate by pitch".
class YSampleDetectionModeProperty final : public YEnumProperty
{
public:
    YSampleDetectionModeProperty();
};

// A thread priority from "Idle" to "Critical"; "Normal" by default.
class YThreadPriorityProperty final : public YEnumProperty
{
public:
    YThreadPriorityProperty();
};

} // namespace corvale
