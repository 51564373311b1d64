// Loads fuzzed bytes as the host's settings chunk (LoadSettingsChunk) into one plug-in with
// parameters of every kind, global settings, processing options, a parameter lock with links and
// an arpeggiator with several banks. Whatever the bytes hold, nothing crashes, and either the load
// answers false and the plug-in's stored state is exactly what it was before, or it answers true,
// every parameter value is finite and inside its range, every matrix cell is 0 or 1 and the
// arpeggiator plays blocks from the loaded state.

#include "core/strings/YBuffer.h"
#include "core/YException.h"
#include "core/maps/YHashedName.h"
#include "io/xml/YDocumentSettings.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLNode.h"
#include "io/xml/YXMLNodeCompare.h"
#include "platform/MessageBox.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/YAudioPluginInterface.h"
#include "plugin/midi/YArp.h"
#include "plugin/midi/YMIDIController.h"
#include "plugin/midi/YMIDINoteController.h"
#include "plugin/multiparameters/YParameterLinkOwner.h"
#include "plugin/parameters/YIntegerParameter.h"
#include "plugin/parameters/YListParameter.h"
#include "plugin/parameters/YPropertyParameter.h"
#include "plugin/parameters/YSwitchParameter.h"
#include "plugin/parameters/YToggleParameter.h"

#include "PluginFuzzSupport.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

using namespace corvale;

namespace
{

using fuzz::Check;
using fuzz::SilentHost;

// DefineParameters passes the count 4 by hand, and CheckValues tests the mode against the same 4,
// so adding a name here means changing both.
const char* const kModes[] = {"Hall", "Room", "Plate", "Spring"};

// A plug-in with one parameter of each kind and a parameter lock.
class ChunkPlugin final : public YAudioPlugin
{
public:
    ChunkPlugin() : YAudioPlugin(YPluginCreateInfo{nullptr, YString("Fuzz Verb"), YString::Literal("Reverb")})
    {
        options.maxChannelCount = 8;
        options.multiParameterCount = 0;
        options.editorFlags[1] |= 0x80 | 0x20;
        options.featureFlags[2] |= 0x20;
    }

    void DefineParameters() override
    {
        // The base class defines its own parameters first; the ones below are added after them.
        YAudioPlugin::DefineParameters();
        taps.property.SetRange(1, 32);
        taps.Setup(this, "Taps", "Taps", "", 8);
        mode.property.SetOptions(kModes, 4);
        mode.Setup(this, "Mode", "Mode", "", 1);
        freeze.Setup(this, "Freeze", "Freeze", "", false, 0, 0);
        early.Setup(this, "Early", "Early", "", false, true);
        Define(level, "Level", -60.0, 12.0, -6.0);
        Define(gain, "Gain", 0.0, 2.0, 1.0);
        Define(decay, "Decay", 0.0, 1.0, 0.5);
        Define(cut, "Cut", 20.0, 20000.0, 1000.0);
        Define(ratio, "Ratio", 0.5, 20.0, 2.0);
        Define(mix, "Mix", 0.0, 1.0, 0.3);
    }

    // Range and default go into the property before Setup hands the parameter to the plug-in. It
    // is a template because the parameter types differ and it needs just their property and Setup.
    template <typename Parameter>
    void Define(Parameter& parameter, const char* name, double minimum, double maximum, double value)
    {
        parameter.property.SetRange(minimum, maximum);
        parameter.property.SetDefault(value);
        parameter.Setup(this, name, name, "");
    }

    YIntegerParameter taps;
    YListParameter mode;
    YToggleParameter freeze;
    YSwitchParameter early;
    YDecibelParameter level;
    YGainParameter gain;
    YNumberParameter decay;
    YLogFrequencyOffLog10Parameter cut;
    YRatioParameter ratio;
    YNumberParameter mix;
};

// Declared ahead because Target's constructor calls it before its definition.
std::unique_ptr<YXMLNode> StoreState(ChunkPlugin& plugin);

// Holds the one plug-in that the seeds and all inputs share, with its host. Loading, CheckValues
// and PlayMIDI all change the plug-in, so each input has to begin with Restore.
struct Target
{
    SilentHost host;
    ChunkPlugin* plugin = nullptr;
    // The state every input starts from, so that an input's outcome does not depend on the ones
    // before it.
    std::unique_ptr<YXMLNode> baseline;

    // The order matters: the plug-in is attached, then links, controllers, values and arpeggiator
    // banks are filled in, and the baseline is stored last so that it contains all of them. Set-up
    // added after that last line would be missing from the state Restore loads.
    Target()
    {
        // The empty sink swallows message boxes, so a reported load error cannot halt the run.
        platform::SetMessageBoxSink([](const std::string&) {});
        plugin = new ChunkPlugin();
        host.AttachPlugin(plugin, YString("VST3"));
        YParamLock& lock = *plugin->GetParamLock();
        // "Missing" names no parameter, which gives the lock a link whose target cannot be found.
        for (const char* name : {"Decay", "Mode", "Missing"})
        {
            auto* link = new YParameterLink(plugin);
            link->targetName = YString(name);
            link->ResolveTarget();
            lock.GetLinks().Add(link);
        }
        // Binding comes after the loop, once all three links are in the list.
        lock.BindLinks();
        lock.SetEnabled(true);
        // Controllers and note controllers in several modes; one target the table lacks.
        const char* const targets[] = {"Decay", "Mode", "Missing", "Mix"};
        // The note controllers take the targets in reverse order, so each index drives two
        // different names. For i = 0 the controller names "Decay" and the note controller "Mix";
        // for i = 2 they name "Missing" and "Mode".
        for (int32_t i = 0; i < 4; ++i)
        {
            YMIDIController& controller = *plugin->GetMIDIController(i);
            controller.enabled.Write(true);
            controller.parameterName = YString(targets[i]);
            controller.parameterIndex = plugin->FindParameter(controller.parameterName);
            controller.rangeMode = i;
            // Indices 0 and 2 use source 1, index 1 the first main source and index 3 source 64.
            // PlayMIDI sends control changes numbered 1 and 64.
            controller.source.property.Write(i == 1 ? YMIDIController::kFirstMainSource : i == 3 ? 64 : 1);
            controller.trigger = i == 3;
            YMIDINoteController& note = *plugin->GetNoteController(i);
            note.enabled.Write(true);
            note.parameterName = YString(targets[3 - i]);
            note.parameterIndex = plugin->FindParameter(note.parameterName);
            // Gives modes 0, 3, 6 and 9, while the lowest note below runs from 36 to 39.
            note.mode = i * 3;
            note.noteMin = 36 + i;
            note.noteMax = 84;
        }
        plugin->controllersEnabled = true;
        plugin->noteControllersEnabled = true;
        // Decay and mix are moved off their defaults of 0.5 and 0.3, so the baseline differs from
        // a newly built plug-in.
        plugin->decay.SetNormalizedValue(0.8);
        plugin->mix.SetNormalizedValue(0.1);
        YArp& arp = *plugin->GetArpeggiator();
        arp.stepsParameter.SetNormalizedValue(0.5);
        arp.bankParameter.property.Write(3);
        // Single cells are set in three different matrices and in two banks, 3 and 12, so the
        // stored state covers more than the selected bank.
        arp.GetBank(3).note[5][7] = 1;
        arp.GetBank(3).octave[0][1] = 1;
        arp.GetBank(12).probability[2][31] = 1;
        baseline = StoreState(*plugin);
    }

    void Restore()
    {
        // StoreLock works in both directions: mode 0 reads the document into the plug-in, while
        // StoreState passes kStoring to write one.
        YStoreContext context(0, baseline.get());
        Check(StoreLock(*plugin, context));
    }
};

Target& GetTarget()
{
    // Built on first use and never deleted, so no plug-in or host destructor runs at process exit.
    static Target* target = new Target();
    return *target;
}

// Builds a new tree on each call and gives it to the caller, so a snapshot stays unchanged when
// the plug-in changes later. The baseline, the before and after comparison and the text seed all
// come from here.
std::unique_ptr<YXMLNode> StoreState(ChunkPlugin& plugin)
{
    auto document = std::make_unique<YXMLNode>(YString("state"));
    YStoreContext context(YStoreContext::kStoring, document.get());
    Check(StoreLock(plugin, context));
    return document;
}

// Checks the values first and then plays the arpeggiator, so the call itself alters the plug-in:
// it switches the arpeggiator on and leaves it on. It runs both before and after PlayMIDI, the
// second time to catch values that the MIDI messages pushed out of range.
void CheckValues(ChunkPlugin& plugin)
{
    for (int32_t index = 0; index < plugin.GetParameterCount(); ++index)
    {
        const double value = plugin.GetParameter(index)->GetNormalizedValue();
        Check(std::isfinite(value) && value >= 0.0 && value <= 1.0);
    }
    // The casts give the six different parameter types one pointer type, which the braced list
    // needs. Their ranges differ, so the applied value is tested just for being finite; the loop
    // above has already held the normalized one to 0..1.
    for (YPropertyParameter* parameter : {static_cast<YPropertyParameter*>(&plugin.level),
                                          static_cast<YPropertyParameter*>(&plugin.gain),
                                          static_cast<YPropertyParameter*>(&plugin.decay),
                                          static_cast<YPropertyParameter*>(&plugin.cut),
                                          static_cast<YPropertyParameter*>(&plugin.ratio),
                                          static_cast<YPropertyParameter*>(&plugin.mix)})
    {
        const double applied = parameter->GetAppliedValue();
        Check(std::isfinite(applied));
    }
    // These limits repeat the range that DefineParameters sets and have to change with it.
    Check(plugin.taps.property.Get() >= 1 && plugin.taps.property.Get() <= 32);
    Check(plugin.mode.property.Get() >= 0 && plugin.mode.property.Get() < 4);
    Check(plugin.GetChannelMode() >= 0 && plugin.GetChannelMode() < YAudioPlugin::kChannelModeCount);
    Check(plugin.ambisonicsOrder >= 0 && plugin.ambisonicsOrder <= 7);
    Check(plugin.ambisonicsCustomChannels >= 1 && plugin.ambisonicsCustomChannels <= 64);
    for (double channelGain : plugin.GetChannelGains())
        Check(std::isfinite(channelGain));
    const auto unit = [](double value) { return std::isfinite(value) && value >= 0.0 && value <= 1.0; };
    for (int32_t i = 0; i < plugin.GetMIDIControllerCount(); ++i)
    {
        const YMIDIController& controller = *plugin.GetMIDIController(i);
        Check(controller.source.property.Get() >= 0 && controller.source.property.Get() < YMIDIController::kSourceCount);
        Check(unit(controller.value.property.Get()) && unit(controller.maxValue.property.Get()) &&
              unit(controller.range.property.Get()));
        // An index of -1 is accepted because a controller may name a parameter the table lacks, as
        // "Missing" does.
        Check(controller.parameterIndex >= -1 && controller.parameterIndex < plugin.GetParameterCount());
    }
    for (int32_t i = 0; i < plugin.GetNoteControllerCount(); ++i)
    {
        const YMIDINoteController& controller = *plugin.GetNoteController(i);
        Check(unit(controller.value.property.Get()) && unit(controller.maxValue.property.Get()));
        Check(controller.parameterIndex >= -1 && controller.parameterIndex < plugin.GetParameterCount());
        // Steps through 0, 7, 14 and so on up to 126, which is 19 notes, all within int8_t.
        for (int32_t note = 0; note < 128; note += 7)
        {
            // Starts outside 0..1, so a MapNote that answers true without writing a result fails
            // the check.
            double mapped = -1.0;
            if (controller.MapNote(int8_t(note), 1.0, mapped))
                Check(unit(mapped));
        }
    }

    YArp& arp = *plugin.GetArpeggiator();
    // Banks are numbered from 1, so the last one is kBankCount itself.
    for (int32_t bank = 1; bank <= YArp::kBankCount; ++bank)
    {
        if (!arp.BankExists(bank))
            continue;
        const YArpMatrices& matrices = arp.GetBank(bank);
        // Views the whole struct as bytes, which covers all its matrices without naming them. Any
        // wider field or padding added to YArpMatrices would be held to the same limit of 1 per
        // byte.
        const auto* cells = reinterpret_cast<const uint8_t*>(&matrices);
        for (size_t i = 0; i < sizeof(YArpMatrices); ++i)
            Check(cells[i] <= 1);
    }
    // The loaded pattern plays: a few blocks with two held keys, then they are released.
    arp.enabledParameter.Write(true);
    // The first pass presses keys 48 and 55 and runs four blocks of 512; the second releases them
    // and runs four more, so the pattern is also played past the release.
    for (const bool on : {true, false})
    {
        for (const int8_t note : {int8_t(48), int8_t(55)})
        {
            YMIDIEvent event;
            event.note = note;
            event.kind = on ? YMIDIEvent::kNoteOn : YMIDIEvent::kNoteOff;
            event.value = 0.7;
            arp.GetMIDIPart().ProcessNotePerformCore(event, true);
        }
        for (int32_t block = 0; block < 4; ++block)
            arp.Process(512);
    }
    // Tested after the release blocks; a completely full queue still passes.
    Check(arp.GetPendingCount() >= 0 && arp.GetPendingCount() <= YArp::kPendingCapacity);
}

// Controller changes, pitch bend, pressure and notes through the plug-in's MIDI part.
void PlayMIDI(ChunkPlugin& plugin)
{
    // The low four bits of the first byte are the channel, so 0xB5 and 0x93 arrive on other
    // channels than the rest. The bend's high byte 0x60 gives 0x60 * 128 = 12288, above the centre
    // of 8192. Rows are four bytes wide, and shorter messages are padded with zeros.
    const uint8_t messages[][4] = {{0xB0, 1, 127, 0}, {0xB0, 64, 127, 0}, {0xE0, 0, 0x60, 0}, {0x90, 60, 100, 0},
                                   {0xD0, 64, 0, 0},  {0xB5, 1, 0, 0},    {0x80, 60, 0, 0},    {0x93, 48, 1, 0}};
    for (const auto& message : messages)
        plugin.GetMIDIProcessor().ProcessMIDIEvent(0, message);
}

// Seeds: the plug-in's own chunk in all three forms (zlib YBX, zlib XML text, "$" text).
void WriteSeeds(fuzz::SeedWriter& writer)
{
    // Changes the shared plug-in and does not put it back; the Restore at the start of each input
    // does that.
    Target& target = GetTarget();
    target.plugin->level.SetNormalizedValue(0.25);
    target.plugin->mode.SetNormalizedValue(1.0);
    for (const bool xml : {false, true})
    {
        // This switch is not tied to the host or stream, so it stays on after the loop until it is
        // cleared below; otherwise later saves would also be written as XML.
        SetYBXDisabled(xml);
        YMemoryStream stream;
        target.host.SaveSettingsChunk(stream);
        writer.Add(stream.GetData(), size_t(stream.GetSize()));
    }
    SetYBXDisabled(false);
    const std::unique_ptr<YXMLNode> state = StoreState(*target.plugin);
    writer.Add(fuzz::TextSeed(*state));
}

} // namespace

CORVALE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::PoolKeeper();
    Target& target = GetTarget();
    // Has to come before the snapshot: the previous input may have left loaded values and a
    // running arpeggiator behind.
    target.Restore();
    const std::unique_ptr<YXMLNode> before = StoreState(*target.plugin);

    YBuffer bytes;
    // The buffer borrows the input instead of copying it. The cast is there because the data
    // member is not const; the bytes still must not be written or freed, which is why borrowed is
    // set.
    bytes.data = const_cast<uint8_t*>(data);
    bytes.size = int64_t(size);
    bytes.borrowed = true;
    if (target.host.LoadSettingsChunk(bytes))
    {
        CheckValues(*target.plugin);
        PlayMIDI(*target.plugin);
        CheckValues(*target.plugin);
        return 0;
    }
    const std::unique_ptr<YXMLNode> after = StoreState(*target.plugin);
    // Compares the two trees node by node, with 0 meaning equal, so a refused chunk that had
    // already changed one stored setting is caught here.
    Check(CompareXMLNodes(*before, *after) == 0);
    return 0;
}
