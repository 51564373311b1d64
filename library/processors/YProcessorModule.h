#pragma once

#include "core/strings/YString.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/parameters/YParameter.h"
#include "plugin/parameters/YPropertyParameter.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace corvale
{

// The base of the single-band processor modules that the modular host creates by name (utility,
// volume and panorama, mixer, ratio, bit-crusher and the others): a complete plug-in whose
// parameters, stored state and audio operation are its own. It adds what every module shares:
// the embedded flag, the deferred set-up request that parameter changes raise, and the wake-up
// of the host when a latency or delay parameter moves.
//
// Threads: construction and DefineParameters on the creating (GUI) thread; RunDeferredSetup and
// the audio operation on the audio thread under the processing lock; RequestDeferredSetup from
// any thread.
class YProcessorModule : public YAudioPlugin
{
public:
    explicit YProcessorModule(const YPluginCreateInfo& record);

    // Whether the module runs embedded in a host (no multiparameters, modulators, settings
    // version or parameter locks of its own). The factories set it before initialisation.
    bool IsEmbedded() const noexcept { return IsEmbeddedPlugin(*this); }
    static bool IsEmbeddedPlugin(const YAudioPlugin& plugin) noexcept
    {
        return (plugin.options.pluginFlags & YPluginOptions::kProcessorModule) != 0;
    }
    static void SetEmbedded(YAudioPlugin& plugin, bool on) noexcept
    {
        if (on)
            plugin.options.pluginFlags |= YPluginOptions::kProcessorModule;
        else
            plugin.options.pluginFlags &= uint8_t(~YPluginOptions::kProcessorModule);
    }

    // Whether the plug-in this module is attached to (the multiband module whose band it is) has
    // the type identifier; false for a module without a parent. The parent attaches its bands
    // before they define their parameters.
    bool IsBandOfMultiband(const char* typeIdentifier) const;

    // Asks for the deferred set-up before the next block (a drawn shape changed, a text was
    // edited). Any thread; never waits.
    void RequestDeferredSetup() noexcept { MarkSettingsChanged(); }

    // Turns a set-up request raised since the last block (a parameter that asks for the set-up
    // was applied, or RequestDeferredSetup) into the plug-in's pending deferred set-up, then
    // runs it when one is pending. Audio thread, before the module's audio operation.
    void RunDeferredSetup() override;

    // Whether a parameter's change asks for the deferred set-up (on for a new parameter).
    static void SetRequestsSetup(YParameter& parameter, bool on) noexcept;
    static bool RequestsSetup(const YParameter& parameter) noexcept
    {
        return (parameter.Flags & YParameter::kMarksOwnerChanged) != 0;
    }

protected:
    // The sources of an audio operation that reads its inputs once: the inputs themselves when
    // every processed channel has one, else the outputs, holding a copy of each present input
    // channel and silence for each missing one. Audio thread; allocates nothing.
    const float* const* ResolveInputs(float** inputs, float** outputs, int32_t n) const noexcept;
    // A change of the parameter (one that alters the module's latency or delay) raises the
    // plug-in's activity event, SetupChangeRequested with the value 1: the module, and the host
    // it relays to, check the latency again a quarter second later; and the host is woken, so
    // that it does not sleep on silence while the change works through. Subscribed at
    // definition time (GUI thread); the change may come on any thread and never waits.
    void RaiseActivityOnChange(YParameter& parameter);
    // Stores an alternative type identifier that settings and presets stored under it are
    // accepted by as well (identifier texts 3 and 4); after SetPluginType.
    void SetAlternativeIdentifier(const YString& identifier);

    // Gives the parameters ramps of one fixed length, the plug-in's edit ramp time (see
    // YPropertyParameter::SetRampSpan), so that a change sounds the same whatever block sizes
    // the host and the sub-block grid cut the audio into. From SetupProcessing.
    void UseFixedLengthRamps(std::initializer_list<YPropertyParameter*> parameters);
    // Runs body(inputs, outputs, m) over the block in pieces cut where one of those ramps ends,
    // so that each piece ramps linearly; the pointer arrays are moved on to each piece and back
    // after. Audio thread; allocates nothing.
    template <typename Body>
    void ForEachRampPiece(float** inputs, float** outputs, int32_t n, Body&& body)
    {
        int32_t advanced = 0;
        while (true)
        {
            int32_t piece = n - advanced;
            for (const YPropertyParameter* parameter : fixedLengthRamps)
            {
                const int32_t left = parameter->GetRampSamplesLeft();
                if (left > 0)
                    piece = std::min(piece, left);
            }
            body(inputs, outputs, piece);
            if (advanced + piece >= n)
                break;
            MovePointers(inputs, outputs, piece);
            advanced += piece;
        }
        if (advanced > 0)
            MovePointers(inputs, outputs, -advanced);
    }

private:
    void MovePointers(float** inputs, float** outputs, int32_t offset) const noexcept;
    std::vector<YPropertyParameter*> fixedLengthRamps;
};

} // namespace corvale
