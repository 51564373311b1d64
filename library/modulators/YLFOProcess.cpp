// The modulator's block: the LFO phase and value, the selected source, the targets; the envelope's
// triggering by notes, the audio gate and the button. Audio thread: nothing here allocates or
// waits.
#include "core/YErrorReporting.h"
#include "core/numbers/YRandomGenerator.h"
#include "modulators/YLFO.h"
#include "plugin/YPluginSharedRecord.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

// Decibels to natural logarithm (ln 10 / 20), so that exp(dB * factor) is an amplitude: -20 dB
// gives 0.1. The next constant is its reciprocal.
constexpr double kDecibelToLog = 0.11512925464970228;
constexpr double kLogToDecibel = 8.685889638065037;
// The feed channels a block reads at most.
constexpr int32_t kMaxFeedChannels = 64;

// The hash of a random key for a target slot: a value in [0, 1].
double RandomHash(uint64_t key, int32_t slot) noexcept
{
    // The slot shifts the key in steps of 256 with 32-bit wrap-around: slot 0 hashes the key
    // itself, and slot 1 at key 0 equals slot 0 at key 256.
    const uint64_t offset = uint64_t(uint32_t(uint32_t(slot) * 256u));
    const uint64_t h = (key + offset) * 0x7F902C850237D73DULL;
    // Folds the high bits into the low sixteen, which leaves 65536 possible results with both 0
    // and 1 among them.
    return double((h ^ (h >> 19) ^ (h >> 37)) % 65536u) / 65535.0;
}

double Finite(double value, double fallback) noexcept { return std::isfinite(value) ? value : fallback; }

} // namespace

uint32_t YAudioPlugin::YLFO::DrawRandomKey() noexcept
{
    // The key is bits 16 to 47 of the new state. The largest 32-bit value is folded to 0, so
    // ProcessNote's scaled heldRandom stays below 1.
    randomState = YRandomGenerator::Step(randomState);
    const uint32_t drawn = static_cast<uint32_t>(randomState >> 16);
    return drawn == 4294967295u ? 0u : drawn;
}

// Reads the shape with period 1 by linear interpolation over 8192 steps: position 1.25 becomes
// 10240, which wraps to entry 2048. Step 8191 also reads the entry after it, so the table must
// hold 8193 values.
double YAudioPlugin::YLFO::ShapeAt(double position) const noexcept
{
    const float* table = generator.GetTable();
    if (table == nullptr || !std::isfinite(position))
        return 0.0;
    const double y = 8192.0 * position;
    const double whole = std::trunc(y);
    // Keeps the cast to int64_t in range; the negated test also catches an infinity from the
    // multiplication.
    if (!(std::abs(whole) < 9.0e15))
        return double(table[0]);
    const int64_t t = int64_t(whole);
    const int32_t i = int32_t(t - 8192 * (t / 8192));
    // A negative position lands in 0..8191 as well.
    const int32_t index = i < 0 ? i + 8192 : i;
    const float f = float(y - whole);
    const float a = table[index];
    const float b = table[index + 1];
    return double(a + f * (b - a));
}

// Makes one value per block, taken at the phase the block starts with; the phase moves on only
// after the source is evaluated. RandomValue and MoveTargets use plugin without a test of their
// own and rely on the one made here.
void YAudioPlugin::YLFO::Process(const float* const* inputs, int32_t n, int32_t channelCount)
{
    if (plugin == nullptr)
        return;
    n = std::max(n, 0);
    int32_t current = GetMode();

    // A. The LFO phase and value.
    const bool perTarget = current == kRandom && randomizer.eachTargetDifferent;
    const double rate = plugin->GetProcessingSampleRate();
    // Cycles per sample: 2 Hz at 48000 Hz in blocks of 480 moves the phase by 0.02 per block.
    double increment = rate > 0.0 ? frequency.property.Get() / rate : 0.0;
    tempoSync.UpdateLength();
    if (phaseSyncGroup >= 1 && !tempoSync.IsOn())
        plugin->SyncModulatorPhase(phaseSyncGroup - 1, phase, increment, n);
    const YTransportInfo& transport = plugin->GetTransport();
    if (triggerEnabled)
    {
        // Synchronize works on a copy here, so the transport can set the increment but cannot pull
        // a phase that notes have started.
        double copy = phase;
        tempoSync.Synchronize(transport, copy, increment, rate);
        const bool on = midiResetParameter.IsOn();
        // Only the change from off to on takes over the trigger's phase; a parameter that stays on
        // does not hold the phase there block after block.
        if (on && !resetSeen)
            phase = YMIDITrigger::phase;
        resetSeen = on;
    }
    else
    {
        tempoSync.Synchronize(transport, phase, increment, rate);
    }
    // A phase that is not finite would never recover, because each block adds to the previous one.
    if (!std::isfinite(phase))
        phase = 0.0;
    if (!std::isfinite(increment))
        increment = 0.0;
    // A committed shape is rendered off the audio thread (offline inside this block) and played
    // from the block it lands in.
    generator.UpdateFromBlock(plugin->IsRenderingOffline());
    double position;
    // A single shot is clamped, not wrapped. The upper end 1.0 wraps inside ShapeAt to entry 0, so
    // the shape comes to rest at its start; 0.9998779296875 is 8191/8192 and rests on the last
    // step instead.
    if (triggerEnabled && singleShot)
        position = std::clamp(phase, 0.0, singleShotReset ? 1.0 : 0.9998779296875);
    else
        position = phase - std::floor(phase);
    const double v = ShapeAt(position);
    generator.SetDisplayPosition(position);

    // B. Input and detector.
    const int32_t buses = GetInputBusCount();
    double value = 0.0;
    const float* const* analysed = inputs;
    int32_t analysedLength = n;
    int32_t channels = std::max(channelCount, 0);
    const float* feedPointers[kMaxFeedChannels];
    bool done = false;
    if (buses == 0)
    {
        if (current == kEnvelope || current == kPitch)
        {
            // Without audio input these modes have nothing to follow.
            mode.store(kNormal, std::memory_order_relaxed);
            current = kNormal;
            value = v;
            done = true;
        }
    }
    else if (current == kEnvelope || current == kMIDIEnvelope || current == kPitch)
    {
        // Process only raises the flag and goes on without a detector; ProcessUpdate serves the
        // deferred set-up outside the block.
        if (detector == nullptr)
            deferredSetupWanted.store(true, std::memory_order_release);
        if (n >= 1)
        {
            // Skips the first bus's channel pointers, so that the second bus is analysed.
            if (sideChain.IsOn() && buses >= 2 && analysed != nullptr)
                analysed += plugin->GetBusStride();
            YHostSideTable* table = plugin->GetSharedRecord().hostSide.get();
            // A feed, numbered from 1, takes the place of the block's input, the side-chain
            // included. Its length is its own and may differ from n.
            if (feedbackChannel >= 1 && feedbackChannel <= YHostSideTable::kEntryCount && table != nullptr)
            {
                YDisplayFeed& feed = table->feeds[feedbackChannel - 1];
                analysedLength = std::max(feed.collectedSamples, 0);
                // The last bound is the size of feedPointers. The loop then shortens the length to
                // the shortest buffer, so that each channel can be read up to analysedLength.
                channels = std::min({channels, feed.secondCount, int32_t(feed.channels.size()), kMaxFeedChannels});
                channels = std::max(channels, 0);
                for (int32_t c = 0; c < channels; ++c)
                {
                    const YFloatArray& buffer = feed.channels[size_t(c)];
                    feedPointers[c] = buffer.Data();
                    analysedLength = std::min(analysedLength, buffer.Count());
                }
                // With no channel the loop has set no pointer, so the collected length must not
                // stand.
                if (channels == 0)
                    analysedLength = 0;
                analysed = feedPointers;
                // Emptied after the buffers are measured, so that the same samples are not
                // analysed again in the next block.
                feed.collectedSamples = 0;
                feed.secondCount = 0;
            }
        }
        if (analysed == nullptr)
            analysedLength = 0;
    }
    else
    {
        analysedLength = 0;
    }

    // C. The source.
    if (!done)
    {
        switch (current)
        {
        case kNormal:
            value = v;
            break;
        case kEnvelope:
        {
            // Uses the level the previous block left, since the analysis comes later. A level of
            // 0.75 without projection gives 0.5; with v at -1 and lfoModulation at 0.5 the value
            // becomes -0.25.
            const double s = follower.project
                                 ? ShapeAt(followerLevel * follower.intervalSize.property.Get() +
                                           follower.phase.property.Get())
                                 : std::clamp(2.0 * followerLevel - 1.0, -1.0, 1.0);
            value = s + (v - s) * follower.lfoModulation.property.Get();
            // The exchange clears the flag before the settings are gathered, so a change arriving
            // meanwhile raises it again for the next block.
            if (followerChanged.exchange(0, std::memory_order_acq_rel) != 0 && detector != nullptr)
            {
                FillDetectorSettings(detector->settings);
                if (!detector->ApplySettings(DelaySamples()))
                    deferredSetupWanted.store(true, std::memory_order_release);
            }
            if (analysedLength >= 1)
            {
                // The band limits are held as base-ten exponents: 2 becomes 100 and 3 becomes
                // 1000.
                AnalyseInput(analysed, analysedLength, channels, follower.followerMode == YLFOFollower::kDirect,
                             std::pow(10.0, follower.bandpassMin.property.Get()),
                             std::pow(10.0, follower.bandpassMax.property.Get()), follower.bandpassQ.property.Get(),
                             follower.maximize);
                // Fed ahead of the mapping, so the level meter gets followerLevel before it is
                // scaled to the range from levelMin to levelMax.
                FeedFollowerMeters(analysed, analysedLength, channels, value);
            }
            // The level mapping, also when nothing was analysed.
            const double minimum = follower.levelMin.property.Get();
            // At least 1 dB above the minimum, so that l - k and maximum - minimum cannot be zero
            // in the divisions.
            const double maximum = std::max(follower.levelMax.property.Get(), minimum + 1.0);
            const double k = std::exp(minimum * kDecibelToLog);
            const double l = std::exp(maximum * kDecibelToLog);
            const double x = Finite(followerLevel, 0.0);
            switch (follower.followerMode)
            {
            case YLFOFollower::kLinear:
                // With limits of -40 and 0 dB, k is 0.01 and l is 1, so an x of 0.505 gives 0.5.
                followerLevel = std::clamp((x - k) / (l - k), 0.0, 1.0);
                break;
            case YLFOFollower::kSquared:
                followerLevel = std::sqrt(std::clamp((x - k) / (l - k), 0.0, 1.0));
                break;
            case YLFOFollower::kLogarithmic:
                // Clamping x to k first keeps zero away from the logarithm. With limits of -40 and
                // 0 dB, an x of 0.1 is -20 dB and gives 0.5.
                followerLevel =
                    std::clamp((kLogToDecibel * std::log(std::clamp(x, k, l)) - minimum) / (maximum - minimum), 0.0, 1.0);
                break;
            case YLFOFollower::kDirect:
                followerLevel = std::clamp((x + k) / (l + k), 0.0, 1.0);
                break;
            default:
                break;
            }
            followerLevel = Finite(followerLevel, 0.0);
            break;
        }
        case kMIDIEnvelope:
        {
            YADSR& adsr = envelope.adsr;
            if (adsr.rebuildRequest.exchange(false, std::memory_order_acq_rel))
                adsr.Update(true);
            if (detectorChanged.exchange(0, std::memory_order_acq_rel) != 0)
            {
                adsr.Update(true);
                if (detector != nullptr)
                {
                    FillDetectorSettings(detector->settings);
                    if (!detector->ApplySettings(0))
                        deferredSetupWanted.store(true, std::memory_order_release);
                }
            }
            if (n >= 1)
            {
                if (buses > 0 && envelope.triggerKind == YLFOEnvelope::kAudioTrigger)
                {
                    const double on = std::exp(envelope.thresholdOn.property.Get() * kDecibelToLog);
                    const double off = std::exp(envelope.thresholdOff.property.Get() * kDecibelToLog);
                    float* levels =
                        analysedLength >= 1
                            ? AnalyseInput(analysed, analysedLength, channels, false,
                                           std::pow(10.0, envelope.bandpassMin.property.Get()),
                                           std::pow(10.0, envelope.bandpassMax.property.Get()),
                                           envelope.bandpassQ.property.Get(), false)
                            : nullptr;
                    // Without levels the gate stays as it was. With thresholds of -20 and -40 dB,
                    // a level of 0.05 neither opens a closed gate nor closes an open one.
                    const bool wasOpen = envelope.gateOrNotes > 0;
                    bool open = wasOpen;
                    if (levels != nullptr)
                    {
                        const int32_t count = std::min(analysedLength, detector->GetLevelCapacity());
                        // Stops at the first crossing, so the gate changes at most once per block.
                        for (int32_t i = 0; i < count; ++i)
                        {
                            if (!open && double(levels[i]) > on)
                            {
                                open = true;
                                break;
                            }
                            if (open && double(levels[i]) < off)
                            {
                                open = false;
                                break;
                            }
                        }
                    }
                    // Must follow the gate loop: FeedEnvelopeLevels may replace the levels by
                    // their square roots in place, and 0.05 would become 0.22 and pass a threshold
                    // of 0.1.
                    if (levels != nullptr)
                        FeedEnvelopeLevels(levels, std::min(analysedLength, detector->GetLevelCapacity()), n);
                    if (open != wasOpen)
                        OnGateChange(open);
                    // ProcessNote uses the same field as a count of notes when the trigger is not
                    // audio.
                    envelope.gateOrNotes = open ? 1 : 0;
                }
                else
                {
                    FeedEnvelopeLevels(nullptr, 0, n);
                }
            }
            // The button's edges.
            const bool t = envelope.trigger.IsOn();
            if (t != envelope.triggerMemory)
                RunAction(t ? envelope.actionOn : envelope.actionOff, 0);
            envelope.triggerMemory = t;
            // A transport without a positive tempo leaves the last one in force.
            adsr.SetTempo(transport.tempo > 0.0 ? transport.tempo : adsr.GetTempo());
            // Looked at again so that a request raised since the first check is met before the
            // voice is stepped, not a block later.
            if (adsr.rebuildRequest.exchange(false, std::memory_order_acq_rel))
                adsr.Update(true);
            // Stepped after the gate and the button, so that an action they ran counts in this
            // block.
            const double e = std::clamp(Finite(adsr.StepVoice(envelope.voice, double(n)), 0.0), 0.0, 1.0);
            envelopeLevel = e;
            const double s = envelope.project
                                 ? ShapeAt(e * envelope.intervalSize.property.Get() + envelope.phase.property.Get())
                                 : std::clamp(2.0 * e - 1.0, -1.0, 1.0);
            value = s + (v - s) * envelope.lfoModulation.property.Get();
            if (n >= 1)
                FeedEnvelopeMeters(buses > 0 ? analysed : nullptr, std::min(analysedLength, n), n, channels, value);
            break;
        }
        case kRandom:
            // One slot per link up to kMaxRandomSlots; MoveTargets lets further links share them
            // by remainder.
            value = RandomValue(perTarget ? std::min(GetLinkCount(), kMaxRandomSlots) : 1, v, n);
            break;
        case kPitch:
        {
            const double b = DetectPitch(analysed, analysedLength, false);
            value = b + (v - b) * pitch.lfoModulation.property.Get();
            break;
        }
        default:
            value = 0.0;
            break;
        }
    }

    // D. Advance.
    phase += double(n) * increment;
    if (!std::isfinite(phase))
        phase = 0.0;

    // E. Targets.
    lastValue = Finite(value, 0.0);
    MoveTargets(lastValue, perTarget);
}

// Fills randomSlots, which MoveTargets reads when each target has its own value, and returns slot
// 0 for the case of one shared value.
double YAudioPlugin::YLFO::RandomValue(int32_t slots, double v, int32_t n) noexcept
{
    slots = std::clamp(slots, 1, kMaxRandomSlots);
    std::fill(std::begin(randomSlots), std::end(randomSlots), heldRandom);
    const double rate = plugin->GetProcessingSampleRate();
    if (randomizer.mode == YLFORandomizer::kChangeOnNote)
    {
        if (randomizer.eachTargetDifferent && slots >= 2)
        {
            // The held value becomes an integer key for the other slots, so they change together
            // with it at the next note. Slot 0 keeps the held value itself.
            const int64_t w = int64_t(std::nearbyint(heldRandom * 2147483647.0));
            for (int32_t j = 1; j < slots; ++j)
                randomSlots[j] = RandomHash(uint64_t(w), j);
        }
    }
    else
    {
        double q;
        double exponent;
        const YTransportInfo& transport = plugin->GetTransport();
        if (randomizer.syncToLFO)
        {
            // At speed 0 the exponent is 1, which makes two cells per LFO cycle: phase 0.75 gives
            // y = 1.5, thus cell 1 and f = 0.5.
            q = phase;
            exponent = randomizer.speed.property.Get() + 1.0;
        }
        else
        {
            exponent = randomizer.speed.property.Get();
            // While the host plays, its position picks the cell, so without trueRandom the same
            // place with the same speed gives the same values again.
            if (transport.musicalPosition >= 0.0 && transport.IsPlaying())
            {
                q = transport.musicalPosition;
            }
            else
            {
                // Read before it advances. The free clock gains 2 per second: 48000 samples at
                // 48000 Hz add 2.
                q = std::max(randomClock, 0.0);
                if (rate > 0.0)
                    randomClock += double(n) / (0.5 * rate);
            }
        }
        const double y = Finite(q * std::exp2(exponent), 0.0);
        const double floorY = std::floor(y);
        // Bounded first, because casting a negative or too large double to uint64_t is undefined;
        // such a y falls back to cell 0.
        const uint64_t cell = y >= 0.0 && y < 1.8e19 ? uint64_t(y) : 0u;
        const double f = y - floorY;
        uint64_t keys[4];
        if (!trueRandom)
        {
            // Neighbouring cells share three keys: cell 7 uses 7 to 10 and cell 8 uses 8 to 11, so
            // a smooth curve joins up at the border.
            for (int32_t i = 0; i < 4; ++i)
                keys[i] = cell + uint64_t(i);
        }
        else
        {
            // Any change of cell shifts the history by one key, even a jump over several cells, so
            // a block draws at most one.
            if (cell != lastRandomCell)
            {
                lastRandomCell = cell;
                randomHistory[0] = randomHistory[1];
                randomHistory[1] = randomHistory[2];
                randomHistory[2] = randomHistory[3];
                randomHistory[3] = DrawRandomKey();
            }
            for (int32_t i = 0; i < 4; ++i)
                keys[i] = randomHistory[i];
        }
        const double smoothness = randomizer.smoothness.property.Get();
        for (int32_t j = 0; j < slots; ++j)
        {
            const double y0 = RandomHash(keys[0], j);
            const double y1 = RandomHash(keys[1], j);
            const double y2 = RandomHash(keys[2], j);
            const double y3 = RandomHash(keys[3], j);
            if (randomizer.mode == YLFORandomizer::kSmooth)
            {
                const double linear = y1 + f * (y2 - y1);
                // A cubic that passes through y1 at f = 0 and y2 at f = 1, with y0 and y3 shaping
                // the slopes. Smoothness blends from the straight line (0) to this curve (1).
                const double curve = y1 + f * 0.5 * (y2 - y0) + f * f * (y0 - 2.5 * y1 + 2.0 * y2 - 0.5 * y3) +
                                     f * f * f * 0.5 * (y3 - y0 + 3.0 * (y1 - y2));
                // The cubic can swing outside the range of its keys. Dips below 0 are cut here;
                // peaks above 1 are limited later, when the slot is not projected.
                randomSlots[j] = std::max(linear + smoothness * (curve - linear), 0.0);
            }
            else
            {
                double slot = y0;
                if (std::abs(smoothness - 1.0) >= 1e-10)
                {
                    // In this mode smoothness sets the number of levels, at least 2: 0.05 gives 5
                    // levels and steps = 4, so 0.6 is rounded to 0.5. At 1 the value stays
                    // unrounded.
                    const double steps = double(std::max(std::nearbyint(100.0 * smoothness), 2.0) - 1.0);
                    slot = std::nearbyint(slot * steps) / steps;
                }
                randomSlots[j] = slot;
            }
        }
    }
    const double lfoShare = randomizer.lfoModulation.property.Get();
    for (int32_t j = 0; j < slots; ++j)
    {
        const double s = randomizer.project
                             ? ShapeAt(randomSlots[j] * randomizer.intervalSize.property.Get() +
                                       randomizer.phase.property.Get())
                             : std::min(2.0 * randomSlots[j] - 1.0, 1.0);
        // Slots leave here on the scale of the LFO value, since MoveTargets maps -1..1 back to
        // 0..1.
        randomSlots[j] = Finite(s + (v - s) * lfoShare, 0.0);
    }
    return randomSlots[0];
}

void YAudioPlugin::YLFO::MoveTargets(double value, bool perTarget) noexcept
{
    // The link lock is only tried: while the GUI edits the links, the targets move next block.
    if (!linkLock.Lock(false, true, false))
        return;
    const int32_t count = plugin->GetParameterCount();
    const YParameterLink* first = links.Count() > 0 ? links[0] : nullptr;
    // Links that cannot be served are passed over with continue; a return inside the loop would
    // skip the Unlock at the end.
    for (int32_t i = 0; i < links.Count(); ++i)
    {
        YParameterLink& link = *links[i];
        if (!link.assigned)
            continue;
        const double x = perTarget ? randomSlots[i % kMaxRandomSlots] : value;
        const double w = link.ApplyShape(0.5 * x + 0.5);
        // A link may borrow the first link's range, whether or not that one is assigned, but its
        // shape and inversion remain its own.
        const YParameterLink& ranged = (i > 0 && link.useFirstRange && first != nullptr) ? *first : link;
        const double target = YParameterLink::MapRange(w, ranged.rangeMode, ranged.GetValue(), ranged.GetRange(),
                                                       ranged.GetMaxValue(), link.invert);
        const int32_t index = link.GetTargetIndex();
        if (index < 0 || index >= count)
            continue;
        YParameter* parameter = plugin->GetParameter(index);
        // The value is applied only when SetNormalizedValue returns true.
        if (parameter != nullptr && parameter->SetNormalizedValue(target))
            parameter->ApplyNormalizedValue(target);
    }
    linkLock.Unlock(true);
}

void YAudioPlugin::YLFO::ProcessUpdate()
{
    GuardedCall("YAudioPlugin::YLFO::ProcessUpdate", [&] {
        follower.meters.Update();
        envelope.meters.Update();
        // Takes up the request Process raises when it finds no detector or ApplySettings returns
        // false.
        if (IsDeferredSetupWanted())
            ServeDeferredSetup();
    });
}

// --- Envelope triggering ---------------------------------------------------------------------------

void YAudioPlugin::YLFO::RunAction(int32_t action, int32_t offset) noexcept
{
    // The single and legato variants act like their plain forms here; ProcessNote decides
    // beforehand whether they run at all. An action not listed does nothing.
    YADSR& adsr = envelope.adsr;
    switch (action)
    {
    case YLFOEnvelope::kStartSingle:
    case YLFOEnvelope::kStart:
    case YLFOEnvelope::kStartLegato:
        adsr.Trigger(envelope.voice, double(offset));
        break;
    case YLFOEnvelope::kStartForced:
        // Reset comes first, so the voice starts afresh instead of from where it stood.
        adsr.ResetVoice(envelope.voice);
        adsr.Trigger(envelope.voice, double(offset));
        break;
    case YLFOEnvelope::kStopSingle:
    case YLFOEnvelope::kStop:
        adsr.Release(envelope.voice, double(offset), true);
        break;
    default:
        break;
    }
}

// The offset is 0, so a gate change acts from the start of the block wherever the crossing lay.
void YAudioPlugin::YLFO::OnGateChange(bool gate) noexcept { RunAction(gate ? envelope.actionOn : envelope.actionOff, 0); }

bool YAudioPlugin::YLFO::ProcessNote(YMIDIEvent& event)
{
    if (!enabled.IsOn())
        return false;
    // Called ahead of the mode tests, so the trigger's phase, which Process copies on a reset,
    // follows notes in each mode.
    YMIDITrigger::ProcessNote(event);
    const int32_t current = GetMode();
    const bool noteOn = event.kind == YMIDIEvent::kNoteOn;
    if (current == kRandom)
    {
        if (noteOn && randomizer.mode == YLFORandomizer::kChangeOnNote)
            heldRandom = double(DrawRandomKey()) * 2.3283064370807974e-10;
        return false;
    }
    if (current != kMIDIEnvelope || envelope.triggerKind == YLFOEnvelope::kAudioTrigger)
        return false;
    if (event.kind != YMIDIEvent::kNoteOn && event.kind != YMIDIEvent::kNoteOff)
        return false;
    // Channel 0 accepts all channels; other settings count from 1 while the event counts from 0,
    // so setting 1 matches event channel 0.
    if (envelope.midiChannel != 0 && envelope.midiChannel != event.channel + 1)
        return false;
    if (event.note < envelope.noteMin || event.note > envelope.noteMax)
        return false;
    int32_t& notes = envelope.gateOrNotes;
    if (noteOn)
    {
        const int32_t action = envelope.actionOn;
        if (action == YLFOEnvelope::kStartSingle || action == YLFOEnvelope::kStopSingle)
        {
            if (event.channelCount > 1)
                return false;
            // Only the step from 0 to 1 runs the action: a second accepted note raises the count
            // to 2 and ends here.
            const int32_t before = notes;
            ++notes;
            if (before != 0)
                return false;
        }
        else if (action == YLFOEnvelope::kStartLegato)
        {
            // Legato triggers only when the event's channelCount is 2 or more, and leaves the note
            // count alone.
            if (event.channelCount >= 2)
                envelope.adsr.Trigger(envelope.voice, double(event.sampleOffset));
            return false;
        }
        else
        {
            notes = 0;
        }
        RunAction(action, event.sampleOffset);
    }
    else
    {
        const int32_t action = envelope.actionOff;
        if (action == YLFOEnvelope::kStartSingle || action == YLFOEnvelope::kStopSingle)
        {
            if (event.channelCount > 0)
                return false;
            // Never falls below zero: counts of 0 and 1 both become 0 and run the action, while 2
            // becomes 1 and does not.
            notes = std::max(notes, 1) - 1;
            if (notes != 0)
                return false;
        }
        else
        {
            // Other actions run at each accepted note-off, so no count is kept for them.
            notes = 0;
        }
        RunAction(action, event.sampleOffset);
    }
    return false;
}

} // namespace corvale
