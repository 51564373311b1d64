#pragma once

#include "plugin/parameters/YPropertyParameter.h"

#include <atomic>
#include <cstdint>

namespace corvale
{

class YAudioPluginBase;
class YLinkSettingParameter;

// The property of a link setting: a delegating number whose delegate and lock are those of its
// owning parameter, so the parameter and its property read the target the same way.
class YLinkSettingProperty : public YDelegatingNumberProperty
{
public:
    YParameter* GetLinkedParameter() const override;
    YLockable* GetLock() const override;

    YLinkSettingParameter* owner = nullptr;
};

// A link's "Value" or "MaxValue" (and the matching settings of MIDI controllers): a number in the
// target parameter's normalised range whose texts are the target's own (a link to a gain shows
// decibels), percentages while the target index names no parameter of the plug-in's table. Texts
// are made and parsed under the text lock, because the target index and the table can change
// while links are rebuilt on another thread. GUI and host threads.
class YLinkSettingParameter : public YPropertyParameterOf<YLinkSettingProperty>
{
public:
    YLinkSettingParameter() noexcept { property.owner = this; }

    // The plug-in whose table holds the target, the link's target index and the lock held while
    // a text is made or parsed (null holds nothing).
    void BindTarget(YAudioPluginBase* targetPlugin, const std::atomic<int32_t>* index) noexcept
    {
        plugin = targetPlugin;
        targetIndex = index;
    }
    void SetTextLock(YLockable* lock) noexcept { textLock = lock; }

    // The target parameter when plug-in and index are set and the index names a record of the
    // table; none otherwise.
    YParameter* GetTextSource() const noexcept;
    YLockable* GetTextLock() const noexcept { return textLock; }

    YString GetValueText() const override { return property.FormatValue(); }
    YString NormalizedToText(double normalized) const override { return property.FormatNormalized(normalized); }
    double TextToNormalized(const YString& text) const override { return property.ParseNormalized(text); }

private:
    YLockable* textLock = nullptr;
    YAudioPluginBase* plugin = nullptr;
    const std::atomic<int32_t>* targetIndex = nullptr;
};

} // namespace corvale
