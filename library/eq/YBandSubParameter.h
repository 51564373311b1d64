#pragma once

#include "plugin/parameters/YPropertyParameter.h"

#include <type_traits>

namespace corvale
{

class YEqualizerModel;

// Sets the equalizer's needsUpdate, so that its next Process rebuilds the sections, and lets it
// ask for the records the new settings need (AskForRoom); nothing for null. Any thread.
void MarkEqualizerChanged(YEqualizerModel* equalizer) noexcept;
// Every band of the equalizer's list takes its targets into its applied fields; nothing for null
// or an empty list.
void SyncEqualizerBands(YEqualizerModel* equalizer) noexcept;

// The band variant of a parameter kind: the kind unchanged, plus the equalizer whose band it
// edits. Every change through it marks the equalizer changed, and taking the value over at once
// (SyncAppliedValue) brings the applied fields of all bands up to their targets. The apply step
// runs on the audio thread during parameter interpolation; it allocates nothing.
template <typename Base>
class YBandSubParameter : public Base
{
public:
    void ApplyNormalizedValue(double normalized) override
    {
        Base::ApplyNormalizedValue(normalized);
        MarkEqualizerChanged(Equalizer);
    }
    // Marks the equalizer even when the value stays: the caller asked for a rebuild.
    bool SetNormalizedValue(double normalized) override
    {
        const bool changed = Base::SetNormalizedValue(normalized);
        MarkEqualizerChanged(Equalizer);
        return changed;
    }
    void SyncAppliedValue() override
    {
        Base::SyncAppliedValue();
        SyncEqualizerBands(Equalizer);
    }

    // Number kinds: the value refers to a band field and the applied value to its applied copy (the
    // same field where the band has none). The property is marked changed, the applied value only
    // when its reference moved.
    void BindFields(double& value, double& applied) noexcept
        requires std::is_base_of_v<YPropertyParameter, Base>
    {
        this->property.holder.Bind(&value);
        this->property.holder.changed = true;
        if (this->appliedPointer != &applied)
        {
            this->BindApplied(&applied);
            this->appliedMark = 1;
        }
    }

    YEqualizerModel* Equalizer = nullptr;
};

} // namespace corvale
