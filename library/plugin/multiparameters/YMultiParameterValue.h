#pragma once

#include "plugin/parameters/YPropertyParameter.h"

#include <atomic>
#include <cstdint>

namespace corvale
{

class YMultiParameter;

// The property of a multiparameter's "Value": a number from 0 to 1 whose texts, parsing and
// value popup are the multiparameter's own (percent, the first target's units, bank names, a
// template).
class YMultiParameterValueProperty : public YNumberProperty
{
public:
    YMultiParameterValueProperty();

    // The text of the current value is the text of its normalised position.
    YString FormatValue() const override;
    YString FormatNormalized(double normalized) const override;
    double ParseNormalized(const YString& text) const override;
    // Parses through the multiparameter; a value within 1e-10 of the current one changes nothing
    // (false); otherwise the value is held inside the range and marked changed (true).
    bool SetText(const YString& text) override;
    // The multiparameter's panel for the text entry (YMultiParameter::GetValuePopup).
    YValuePopupRequest GetValuePopup() const override;

    YMultiParameter* multiParameter = nullptr;
};

// A multiparameter's "Value": the one automatable value of a macro control. It keeps two copies
// of the value, both atomic because the audio thread moves them while the GUI and host threads
// read them: the set value, written when the value is set, and the announced value, written when
// the change is announced (applied). Its reported normalised value is quantised to the step count
// it reports. Texts and parsing go through the multiparameter.
class YMultiParameterValue : public YPropertyParameterOf<YMultiParameterValueProperty>
{
public:
    explicit YMultiParameterValue(YMultiParameter* owner) noexcept;

    YMultiParameter* GetMultiParameter() const noexcept { return multiParameter; }

    // The two copies of the value, in the property's units (the range is 0..1).
    double GetSetValue() const noexcept { return setValue.load(std::memory_order_acquire); }
    double GetAnnouncedValue() const noexcept { return announcedValue.load(std::memory_order_acquire); }
    // Writes the value as the multiparameter's own moves do: held inside the range (upper bound
    // first), announced with its applied mark, the property marked changed and the set value
    // replaced when it differs. No event fires. Any thread; allocates nothing.
    void WriteBothValues(double value) noexcept;

    // Setting from hosts, editors and links: false (and nothing else) when the value moves by less
    // than 1e-8; a switch without transition time moves its transition position with the value.
    bool SetNormalizedValue(double normalized) override;
    void ApplyNormalizedValue(double normalized) override;
    // Normalised and, for a step count of 3 or more, quantised to the nearest step.
    double GetNormalizedValue() const override;
    // The value from its set copy, which every move writes (the meter's and the multiparameter's
    // own moves post nothing).
    double GetShownNormalizedValue() const override { return GetNormalizedValue(); }
    int32_t GetStepCount() const override;
    void SyncAppliedValue() override;
    void Validate() override;
    void WriteMeterValue(double value) noexcept override;
    YString NormalizedToText(double normalized) const override;
    double TextToNormalized(const YString& text) const override;
    // The multiparameter's "Name" (with its group) and its help text.
    bool HasCustomHostName() const override;
    YString GetCustomHostName(bool longForm) const override;
    YString GetDescription() const override;
    void Store(YStoreContext& context, bool sectionMode) override;
    void StoreValue(YStoreContext& context, const YString& key, double defaultValue) override;
    using YPropertyParameterOf<YMultiParameterValueProperty>::StoreValue;

    // Takes the plain copies over into the atomic ones after a write that went around them.
    void TakeOverPlainValues() noexcept;

private:
    // Stores one of the two copies and tells the multiparameter when it moved.
    void Publish(std::atomic<double>& copy, double newValue) noexcept;

    YMultiParameter* multiParameter = nullptr;
    std::atomic<double> setValue{0.5};
    std::atomic<double> announcedValue{0.5};
};

} // namespace corvale
