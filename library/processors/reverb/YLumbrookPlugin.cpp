#include "processors/reverb/YLumbrookPlugin.h"

#include "core/YErrorReporting.h"
#include "platform/signalkit/SignalKit.h"
#include "plugin/modular/YModuleType.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace corvale
{

YAudioPlugin* YLumbrookPlugin::Create(const YPluginCreateInfo& record) { return new YLumbrookPlugin(record); }

void RegisterReverbModule() { SetModuleFactory(YString::Literal(YLumbrookPlugin::kKindId), &YLumbrookPlugin::Create); }

YLumbrookPlugin::YLumbrookPlugin(const YPluginCreateInfo& record) : YProcessorModule(record)
{
    // Provisional ranges and construction values; the definitions give the final ones.
    gain.property.SetRange(-24.0, 24.0);
    gain.property.origin = 0.5;
    volume.property.SetRange(0.0, 2.0);
    volume.property.SetDefault(1.0);
    panorama.property.SetRange(-1.0, 1.0);
    panorama.property.origin = 0.5;
    rightDelay.property.SetRange(-0.1, 0.1);
    exclusiveToggleGuard.exchange(0);

    SetPluginType(YString::Literal("YLumbrook"), YString::Literal("Reverb"));
    options.multiParameterCount = 64;
    multiParameterIndexLimit = std::numeric_limits<int32_t>::max();
    SetChannelCount(2);
    BindBlockSwitches();
}

void YLumbrookPlugin::BindBlockSwitches() noexcept
{
    const auto bind = [](YOnOffParameter& parameter, bool& variable) {
        variable = parameter.IsOn();
        parameter.Bind(&variable);
    };
    const auto bindGenerator = [&](auto& generator, YBlockSwitches::Generator& switches) {
        bind(generator.early, switches.early);
        bind(generator.modulationSwitch, switches.modulation);
        bind(generator.invert, switches.invert);
        bind(generator.highPass, switches.highPass);
        bind(generator.lowPass, switches.lowPass);
    };
    for (int32_t g = 0; g < kEarlyGeneratorCount; ++g)
        bindGenerator(earlyGenerators[g], blockSwitches.early[g]);
    for (int32_t g = 0; g < kLateGeneratorCount; ++g)
        bindGenerator(lateGenerators[g], blockSwitches.late[g]);
    bind(parallel, blockSwitches.parallel);
    bind(gainCompensation, blockSwitches.gainCompensation);
    bind(invert, blockSwitches.invert);
    bind(swapLeftRight, blockSwitches.swapLeftRight);
    bind(mid, blockSwitches.mid);
    bind(side, blockSwitches.side);
}

YLumbrookPlugin::~YLumbrookPlugin() = default;

void YLumbrookPlugin::TouchProcessingState(int32_t samples) const noexcept
{
    YProcessorModule::TouchProcessingState(samples);
    // The block scratch the first block writes before it reads, and the global predelays.
    const size_t floats = size_t(std::clamp(samples, 0, kMaxBlockSamples));
    for (const YArray<float*, 2>* buffers : {&mixBuffers, &generatorBuffers, &processedBuffers})
        for (const float* buffer : *buffers)
            platform::TouchBytes(buffer, sizeof(float) * floats);
    platform::TouchBytes(ringChunk, sizeof(float) * floats);
    platform::TouchBytes(modulationOffsets.Data(),
                         sizeof(double) * std::min(floats, size_t(modulationOffsets.Count())));
    for (const YChannelDelay& line : predelayLines)
        line.Touch(samples);
    for (const YReverbEarlyGenerator& generator : earlyGenerators)
        generator.Touch(samples);
    for (const YReverbLateGenerator& generator : lateGenerators)
        generator.Touch(samples);
}

void YLumbrookPlugin::SetupProcessing()
{
    YProcessorModule::SetupProcessing();
    const int32_t channels = GetChannelCount() > 0 ? GetChannelCount() : 0;
    modulationSpan = int32_t(GetProcessingSampleRate() * 0.005);

    // One random state for all generators, in a fixed order, so that every set-up draws the same.
    uint64_t seed = kSetupSeed;
    for (YReverbEarlyGenerator& generator : earlyGenerators)
        generator.Setup(channels, modulationSpan, seed);
    SetupLateGenerators(seed);

    // The equalizers, the mid/side one for at most two channels; their analyzers take the
    // parameter lock while they set themselves up and while they are fed. Only an open editor
    // shows an analyzer (the feeds run only then, unless it runs hidden): one that no view has
    // asked for yet is set up when the first does.
    const double rate = GetProcessingSampleRate();
    for (int32_t index = 0; index < 2; ++index)
    {
        YReverbEqualizer& stage = equalizers[index];
        // Rendering offline, more stage records are added inside the block, where no deadline
        // applies, so that the render does not depend on a worker's timing.
        stage.equalizer.SetGrowInPlace(IsRenderingOffline());
        stage.equalizer.Setup(index == 0 ? channels : std::min(channels, 2), rate);
        stage.analyzer.ExternalLock = &GetParameterLock();
        stage.analyzer.SetupWhenShown(rate);
    }
    // The dynamics channels; the meters take the editor's lock, which the block only tries.
    dynamics.SetupChannels(channels, rate, &GetParameterLock(), &GetEditorLock(), IsRenderingOffline());

    predelayLines.SetCount(channels);
    for (int32_t c = 0; c < predelayLines.Count(); ++c)
        predelayLines[c].Empty();
    // A fresh line that keeps its storage for the same reserve again (see YDelayLine::Clear).
    rightDelayLine.Clear();
    PrepareBlockProcessing();
}

struct YLumbrookPlugin::YLateTreesAhead final : YSetupStorageSource::Storage
{
    YLateTreeAhead trees[kLateGeneratorCount];

    void Build() noexcept override
    {
        for (YLateTreeAhead& tree : trees)
            tree.Build();
    }
};

std::unique_ptr<YSetupStorageSource::Storage> YLumbrookPlugin::PlanSetupStorage(double processingRate, int32_t channels)
{
    if (!HasMissedSetup())
        return nullptr;
    auto storage = std::make_unique<YLateTreesAhead>();
    bool any = false;
    for (int32_t i = 0; i < kLateGeneratorCount; ++i)
    {
        lateGenerators[i].PlanTreeAhead(processingRate, std::max(channels, 0), storage->trees[i]);
        any = any || storage->trees[i].planned;
    }
    if (!any)
        return nullptr;
    return storage;
}

void YLumbrookPlugin::AdoptSetupStorage(std::unique_ptr<Storage> storage) noexcept { setupStorage = std::move(storage); }

void YLumbrookPlugin::SetupLateGenerators(uint64_t& seed)
{
    const double rate = GetProcessingSampleRate();
    const int32_t channels = GetChannelCount() > 0 ? GetChannelCount() : 0;
    // What was built ahead serves this set-up only.
    const std::unique_ptr<Storage> storage = std::move(setupStorage);
    auto* ahead = dynamic_cast<YLateTreesAhead*>(storage.get());
    // A failed text or expression stays with its generator (status text, no tree); the other
    // generators and the rest of the set-up go on.
    for (int32_t i = 0; i < kLateGeneratorCount; ++i)
        lateGenerators[i].Setup(modulationSpan, seed, rate, channels, ahead != nullptr ? &ahead->trees[i] : nullptr);
    NoteLateStatus();
}

void YLumbrookPlugin::DeferredSetup()
{
    const double rate = GetProcessingSampleRate();
    const int32_t channels = GetChannelCount() > 0 ? GetChannelCount() : 0;
    bool buildPending = false;
    for (YReverbLateGenerator& generator : lateGenerators)
    {
        generator.Update(rate, channels);
        buildPending = buildPending || generator.NeedsUpdate();
    }
    // A tree built on the scheduler is swapped in, and a replaced one let go, by a later pass.
    if (buildPending)
        RequestDeferredSetup();
    NoteLateStatus();
    // A longer look-ahead waiting for a spare line is applied by a later pass.
    if (!dynamics.Configure(rate, &GetParameterLock()))
        RequestDeferredSetup();
    // The audio thread never waits for the global critical section: the post is skipped when
    // someone holds it, and the next deferred set-up posts again.
    if (definitionsDone)
        ReverbChanged.PostOnceWithoutWaiting(&GetGlobalEventQueue(), {nullptr, this, 0});
}

void YLumbrookPlugin::WaitForLateBuilds() const
{
    for (const YReverbLateGenerator& generator : lateGenerators)
        generator.WaitForBuild();
}

void YLumbrookPlugin::NoteLateStatus() noexcept
{
    for (YReverbLateGenerator& generator : lateGenerators)
    {
        if (generator.GetStatus().HasNew())
        {
            lateStatusChanged.store(true, std::memory_order_release);
            return;
        }
    }
}

void YLumbrookPlugin::SetupGUI()
{
    YAudioPlugin::SetupGUI();
    UpdateTapsGraphs();
}

void YLumbrookPlugin::ProcessUpdate()
{
    GuardedCall("YLumbrookPlugin::ProcessUpdate", [&] {
        YAudioPlugin::ProcessUpdate();
        // The equalizers' analyzers repaint their views while they run.
        if (IsEditorShown())
            for (YReverbEqualizer& stage : equalizers)
                InvalidateAnalyzerViews(stage.analyzer);
        if (lateStatusChanged.exchange(false, std::memory_order_acq_rel))
            UpdateLateStatus();
    });
}

void YLumbrookPlugin::UpdateLateStatus()
{
    for (YReverbLateGenerator& generator : lateGenerators)
    {
        YLateStatus& status = generator.GetStatus();
        // Without a status line the text waits until one is attached.
        YLateStatusDisplay* display = generator.statusDisplay;
        if (display == nullptr)
            continue;
        YString text;
        if (!status.TakeNew(text))
            continue;
        // The error quotes algorithm text: it is escaped so that it cannot open a tag.
        display->ShowStatus(FormatLateStatusMarkup(text));
    }
}

int32_t YLumbrookPlugin::GetSleepDelaySamples() const
{
    double seconds = predelay.property.Get();
    for (const YReverbLateGenerator& generator : lateGenerators)
    {
        if (generator.head.active != 0)
            seconds += generator.predelay.property.Get();
    }
    const double samples = std::ceil(seconds * GetProcessingSampleRate());
    if (!(samples > 0.0))
        return 0;
    return samples >= double(std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max()
                                                                   : int32_t(samples);
}

} // namespace corvale
