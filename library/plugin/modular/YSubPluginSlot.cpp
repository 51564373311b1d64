/*
 * Builds, replaces and stores the effect of one slot, and turns blocks of audio into meter
 * movement. Both Initialize forms end in InitializeWith, which creates the new plug-in before it
 * touches the slot. The host, the effect and the change notice set there are what the later calls
 * rely on; without an effect the feeds return early. MeasureInput and MeasureOutput first settle
 * the samples counted by SkipMeters, then pass the block's peak on. The meters belong to the slot,
 * but the effect's own meter functions move them.
 */
#include "plugin/modular/YSubPluginSlot.h"

#include "core/YErrorReporting.h"
#include "io/store/YStoreContext.h"
#include "io/store/YStoreKeys.h"
#include "io/xml/YXMLNode.h"
#include "plugin/modular/YAudioPluginWithFX.h"
#include "plugin/configuration/YPluginOptions.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

// The largest absolute sample of the channels that have a buffer; 0 for an empty block.
double PeakOf(const float* const* buffers, int32_t n, int32_t channels) noexcept
{
    float peak = 0.0f;
    if (n <= 0)
        return 0.0;
    for (int32_t channel = 0; channel < channels; ++channel)
    {
        const float* samples = buffers[channel];
        if (samples == nullptr)
            continue;
        // std::max keeps its first argument when the comparison fails, so a NaN sample leaves the
        // peak as it was.
        for (int32_t i = 0; i < n; ++i)
            peak = std::max(peak, std::fabs(samples[i]));
    }
    return double(peak);
}

void SetupMeter(YNumberParameter& meter, const char* name)
{
    meter.Setup(nullptr, YString(name), YString::Literal("~"), YTinyString());
}

} // namespace

YSubPluginSlot::YSubPluginSlot()
{
    // The linear meters read 0 to 1 and start full; the set-up keeps that range.
    for (YNumberParameter* meter : {&inputLevel, &outputLevel, &detectorLevel})
    {
        meter->property.SetRange(0.0, 1.0);
        meter->property.SetDefault(1.0);
    }
}

YSubPluginSlot::~YSubPluginSlot()
{
    // The notices stop before the shutdown, so one fired during it does not reach a slot that is
    // being destroyed.
    UnsubscribeAll();
    if (effect != nullptr)
        GuardedCall("YSubPluginSlot::~YSubPluginSlot", [&] { effect->Shutdown(); });
    effect.reset();
}

void YSubPluginSlot::Initialize(YAudioPluginWithFX& owner, const YModuleType& type, const YString& newInstanceId,
                                bool append)
{
    // The lambda may hold the type by reference, because InitializeWith calls it before returning
    // and does not keep it.
    InitializeWith(owner, type.id, newInstanceId, type.name,
                   [&type](const YPluginCreateInfo& record) { return type.CreatePlugin(record); }, append);
}

void YSubPluginSlot::Initialize(YAudioPluginWithFX& owner, const YString& newKindId, const YString& newInstanceId,
                                const YString& newKindName, YModuleFactory factory, bool append)
{
    InitializeWith(owner, newKindId, newInstanceId, newKindName,
                   [&](const YPluginCreateInfo& record) -> YAudioPlugin* {
                       // The test sits inside the lambda so that a missing factory throws at the
                       // first step of InitializeWith, while the slot still holds its old effect
                       // and ids.
                       if (factory == nullptr)
                           throw YException(YString() + "Module not found: " + newKindName, 0);
                       return factory(record);
                   },
                   append);
}

template <typename Create>
void YSubPluginSlot::InitializeWith(YAudioPluginWithFX& owner, const YString& newKindId, const YString& newInstanceId,
                                    const YString& newKindName, Create&& create, bool append)
{
    // Creation comes first and can throw. Until it has succeeded, the ids, the subscription and
    // the effect in place are untouched, which gives the caller an all-or-nothing replacement.
    std::unique_ptr<YAudioPlugin> created(create(owner.GetCreationRecord()));
    if (created == nullptr)
        throw YException(YString() + "Module not found: " + newKindName, 0);

    host = &owner;
    kindId = newKindId;
    instanceId = newInstanceId;
    kindName = newKindName;
    nameChanged = false;

    UnsubscribeAll();
    if (effect != nullptr)
        GuardedCall("YSubPluginSlot::Initialize", [&] { effect->Shutdown(); });
    effect = std::move(created);
    owner.AttachChildPlugin(*effect, (owner.fxOptions & YAudioPluginWithFX::kRelayEffectSetupChanges) != 0);
    // Replacing the effect of a slot that is already in the host's list needs append false, or
    // AppendSlot is called for it a second time.
    if (append)
        owner.AppendSlot(this);
    // The host's consent to sleep asks the effect: a new one is a change of what it reads.
    NoteSleepInputChanged();

    // In a passive host the dB and reduction meters get no range here, and RegisterMeters leaves
    // the meters out as well.
    if (!owner.IsPassive())
    {
        SetupMeter(inputLevel, "Meters - In");
        inputDecibels.property.SetRange(kMeterFloorDecibels, 0.0);
        inputDecibels.property.SetDefault(kMeterFloorDecibels);
        SetupMeter(inputDecibels, "Meters - In dB");
        SetupMeter(outputLevel, "Meters - Out");
        outputDecibels.property.SetRange(kMeterFloorDecibels, 0.0);
        outputDecibels.property.SetDefault(kMeterFloorDecibels);
        SetupMeter(outputDecibels, "Meters - Out dB");
        gainReduction.property.SetRange(kGainReductionFloorDecibels, 0.0);
        // At rest this meter stands at the top of its range, 0 dB, and moves down towards -40 dB;
        // the two level meters in dB rest at their floor of -80 dB.
        gainReduction.property.SetDefault(0.0);
        SetupMeter(gainReduction, "Meters - Gain reduction");
        SetupMeter(detectorLevel, "Meters - Level detector");
    }

    // The handler keeps a bare pointer to the slot, so the subscription has to end before the slot
    // does.
    YSubPluginSlot* self = this;
    effect->Notification.Subscribe(this, [self](const YPluginEventPayload&) { self->OnPluginChanged(); });
}

bool YSubPluginSlot::IsSetupDeferred() const noexcept { return effect != nullptr && effect->HasMissedSetup(); }

void YSubPluginSlot::Setup()
{
    if (host != nullptr && effect != nullptr)
        host->SetupChildPlugin(*effect, true);
}

void YSubPluginSlot::RegisterMeters(YAudioPluginWithFX& owner, const YString& prefix)
{
    if (owner.IsPassive() || !owner.AreMetersEnabled())
        return;
    owner.AddParameter(&inputLevel, prefix);
    owner.AddParameter(&inputDecibels, prefix);
    owner.AddParameter(&outputLevel, prefix);
    owner.AddParameter(&outputDecibels, prefix);
    // The flags are read from the effect held at this moment, so the slot is filled first. An
    // empty slot enters the four level meters and neither of the optional ones.
    const uint8_t flags = effect != nullptr ? effect->options.pluginFlags : 0;
    if ((flags & YPluginOptions::kGainReductionData) != 0)
        owner.AddParameter(&gainReduction, prefix);
    if ((flags & YPluginOptions::kLevelData) != 0)
        owner.AddParameter(&detectorLevel, prefix);
}

bool YSubPluginSlot::IsActive() const
{
    return effect != nullptr && (effect->options.pluginFlags & YPluginOptions::kInheritedPluginFlag) == 0;
}

void YSubPluginSlot::OnPluginChanged()
{
    nameChanged = true;
    if (host != nullptr)
        host->RepaintEditor();
}

void YSubPluginSlot::Store(YStoreContext& context)
{
    YXMLNode* element = context.node;
    if (element == nullptr)
        return;
    if (context.IsLoading())
    {
        // A missing attribute clears the mark on loading, which is why storing writes it only when
        // it is set.
        const YXMLAttribute* renamed = element->FindAttribute("Renamed");
        nameChanged = renamed != nullptr && renamed->value.GetBool();
    }
    else if (nameChanged)
    {
        element->SetAttribute("Renamed", YVariant(int8_t(1)));
    }
    if (effect == nullptr)
        return;
    // The child node is made on loading too: the effect then loads from an empty node, and
    // DeleteIfEmpty takes that node away again.
    YXMLNode* settings = element->GetOrAddSubItem(YTextRef("PluginSettings"));
    YStoreContext child = context.ChildContext(settings);
    effect->StoreInto(child);
    DeleteIfEmpty(settings);
}

void YSubPluginSlot::FeedLevelMeters(YNumberParameter& linear, YNumberParameter& decibels,
                                     const float* const* buffers, int32_t n, int32_t channels) noexcept
{
    if (buffers == nullptr || buffers[0] == nullptr || host == nullptr || !host->AreMetersEnabled() ||
        effect == nullptr)
        return;
    NoteFed();
    const double peak = PeakOf(buffers, n, channels < 1 ? 1 : channels);
    // The square root spreads quiet levels: a peak of 0.25 feeds 0.5 here and about -12 dB to the
    // other meter. The floor of 1e-10 there keeps the logarithm finite at -200 dB, far below the
    // meter's range.
    effect->SetMeterFalling(linear, std::sqrt(std::max(0.0, peak)), uint32_t(std::max(n, 0)));
    // 20 log10 as the natural logarithm times 20 / ln 10.
    effect->SetMeterLinearFall(decibels, 8.685889638065037 * std::log(std::max(peak, 1e-10)),
                               uint32_t(std::max(n, 0)));
}

void YSubPluginSlot::NoteFed() noexcept
{
    if (host != nullptr)
        host->NoteMetersFed();
}

// One call settles the input and the output pair together and zeroes the count, so when
// MeasureInput has run, the call from MeasureOutput finds nothing left. Without an effect the
// count is kept.
void YSubPluginSlot::CatchUpSkippedMeters() noexcept
{
    if (skippedMeterSamples <= 0 || effect == nullptr)
        return;
    NoteFed();
    // The fall the unmeasured stretch would have given, as a silent block of its length.
    const uint32_t skipped = uint32_t(skippedMeterSamples);
    skippedMeterSamples = 0;
    for (YNumberParameter* linear : {&inputLevel, &outputLevel})
        effect->SetMeterFalling(*linear, 0.0, skipped);
    for (YNumberParameter* decibels : {&inputDecibels, &outputDecibels})
        effect->SetMeterLinearFall(*decibels, kMeterFloorDecibels, skipped);
}

void YSubPluginSlot::MeasureInput(const float* const* buffers, int32_t n, int32_t channels) noexcept
{
    CatchUpSkippedMeters();
    FeedLevelMeters(inputLevel, inputDecibels, buffers, n, channels);
}

void YSubPluginSlot::MeasureOutput(const float* const* buffers, int32_t n, int32_t channels) noexcept
{
    CatchUpSkippedMeters();
    FeedLevelMeters(outputLevel, outputDecibels, buffers, n, channels);
}

void YSubPluginSlot::FeedGainReduction(const float* const* gains, int32_t n, int32_t channels) noexcept
{
    if (effect == nullptr)
        return;
    NoteFed();
    // Starting at 1 means that gains above 1 do not show, and that an empty block reports no
    // reduction.
    float smallest = 1.0f;
    if (gains != nullptr && n > 0)
    {
        for (int32_t channel = 0; channel < channels; ++channel)
        {
            const float* samples = gains[channel];
            if (samples == nullptr)
                continue;
            for (int32_t i = 0; i < n; ++i)
                smallest = std::min(smallest, samples[i]);
        }
    }
    effect->SetMeterReduction(gainReduction, double(smallest), uint32_t(std::max(n, 0)));
}

void YSubPluginSlot::FeedDetectorLevel(const float* const* levels, int32_t n, int32_t channels) noexcept
{
    if (effect == nullptr)
        return;
    NoteFed();
    // The level goes in as it is, without the square root of the level meters; missing levels feed
    // 0.
    const double level = levels != nullptr ? PeakOf(levels, n, channels) : 0.0;
    effect->SetMeterFalling(detectorLevel, level, uint32_t(std::max(n, 0)));
}

} // namespace corvale
