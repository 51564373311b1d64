// The VST3 adapter's edit controller: the parameter list over the plug-in's table, Bypass and the
// MIDI controllers; values and texts in both directions; the values the host sets between
// blocks; title refreshes; program names; the MIDI controller mapping; the host's track name and
// colour. Host GUI thread; the host's queries only try the plug-in's table lock and, finding it
// busy, answer from the values and texts the host was last shown: they never wait.

#include "hosts/vst3/YAudioPluginVST3Adapter.h"
#include "hosts/YHostQueryLock.h"

#include "core/YErrorReporting.h"
#include "core/threads/YScopedLock.h"
#include "platform/vst3/Vst3FObject.h"
#include "platform/vst3/Vst3Text.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/parameters/YParameter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace corvale
{

namespace vst3 = platform::vst3;
using tresult = vst3::tresult;
using ParamID = vst3::ParamID;
using ParamValue = vst3::ParamValue;

namespace
{

// A String128 holds 128 UTF-16 units, so 127 characters leave room for the terminating zero.
constexpr size_t kTitleCharacters = 127;

// The host counts the steps between values, not the values themselves: a parameter with 5 values
// answers 4 and one with 2 answers 1, a switch. Counts of 0 and 1 both become 0, which a VST3 host
// takes as continuous.
int32_t HostStepCount(const YParameter& parameter)
{
    const int32_t steps = parameter.GetStepCount();
    return steps < 2 ? 0 : steps - 1;
}

// Turns each byte into one UTF-16 unit without decoding, which suits the ASCII numbers and titles
// passed here. The step through unsigned char keeps a byte above 127 from being sign-extended to
// 0xFFxx. The text must not be null.
std::u16string Widen(const char* text)
{
    std::u16string wide;
    for (const char* c = text; *c != '\0'; ++c)
        wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(*c)));
    return wide;
}

} // namespace

// Answers 0 without a plug-in, so an index check against it then refuses each index. It takes no
// lock: a caller that goes on to read the table by index must hold the parameter lock across both
// steps.
int32_t YAudioPluginVST3Adapter::GetHostCount() const
{
    return audio != nullptr ? audio->GetAutomatableCount() : 0;
}

// Rebuilds the whole list: the plug-in's parameters first, then Bypass, then the MIDI controllers.
// A plug-in parameter's identifier is its table index, and the other controller methods rely on
// this when they cast one to the other.
void YAudioPluginVST3Adapter::DefineParameters()
{
    vst3::ParameterContainer& list = GetParameters();
    list.RemoveAll();
    int32_t count = 0;
    {
        // This lock is waited for, because the count fixes how many identifiers the host sees. It
        // is given back before the loop, so the loop has to check the table again for each entry.
        YScopedLock hold(audio != nullptr ? &audio->GetParameterLock() : nullptr);
        count = GetHostCount();
    }
    // With audio inputs one set of 130 controllers serves all MIDI channels; without them each of
    // the 16 channels gets its own, 2080 in all. getMidiControllerAssignment makes the same
    // choice, and the two must agree or the host is sent to identifiers that are not listed.
    const int32_t channels = HasAudioInputs() ? 1 : kMidiChannels;
    list.Reserve(static_cast<size_t>(count) + 1 + static_cast<size_t>(channels * kMidiControllersPerChannel));
    for (int32_t i = 0; i < count; ++i)
    {
        vst3::ParameterInfo info{};
        info.id = static_cast<ParamID>(i);
        info.unitId = vst3::kRootUnitId;
        info.flags = vst3::kCanAutomate;
        {
            // Tried anew for each parameter, so the lock is held briefly. If the table is busy or
            // has shrunk meanwhile, the entry is still added with its identifier but an empty
            // title, which keeps the identifiers without gaps; UpdateParameterNames can fill in
            // title and step count later.
            YHostQueryLock hold(audio);
            if (hold.IsHeld() && i < GetHostCount() && i < audio->GetParameterCount())
            {
                vst3::CopyToString(audio->GetHostParameterName(i, false).ToU16String(), info.title);
                const YParameter* parameter = audio->GetParameter(i);
                if (parameter != nullptr)
                {
                    info.stepCount = HostStepCount(*parameter);
                    info.defaultNormalizedValue =
                        static_cast<double>(static_cast<float>(std::clamp(parameter->GetDefaultNormalizedValue(), 0.0, 1.0)));
                }
            }
        }
        list.Add(info);
    }

    // One step means two values, off and on. The default stays at the 0 of the initialised
    // structure, so the host's default is not bypassed.
    vst3::ParameterInfo bypass{};
    bypass.id = kBypassId;
    vst3::CopyToString(u"Bypass", bypass.title);
    bypass.stepCount = 1;
    bypass.flags = vst3::kCanAutomate | vst3::kIsBypass;
    list.Add(bypass);

    char title[64];
    // The list runs through the channels within each controller, while the identifier runs through
    // the controllers within each channel. Controller 7 on the third channel (c = 2) gets 10000 +
    // 130 * 2 + 7 = 10267 and the title "MIDI CC 7 channel 3". The highest identifier is 12079,
    // well below those of program change and Bypass.
    for (int32_t k = 0; k < kMidiControllersPerChannel; ++k)
    {
        for (int32_t c = 0; c < channels; ++c)
        {
            vst3::ParameterInfo info{};
            info.id = kMidiControllerBase + static_cast<ParamID>(kMidiControllersPerChannel * c + k);
            if (channels == 1)
                std::snprintf(title, sizeof title, "MIDI CC %d", static_cast<int>(k));
            else
                std::snprintf(title, sizeof title, "MIDI CC %d channel %d", static_cast<int>(k), static_cast<int>(c + 1));
            vst3::CopyToString(Widen(title), info.title);
            list.Add(info);
        }
    }
}

// Looks for the newest value first: one waiting in the pending list, then one the plug-in keeps
// for the next block, then the table itself, or the value last shown if the table is busy. Another
// order could hand the host an older value than the one it has just set.
ParamValue YAudioPluginVST3Adapter::getParamNormalized(ParamID id)
{
    return GuardedCall("YAudioPluginVST3Adapter::getParamNormalized", 0.0, [&] {
        if (audio == nullptr)
            return 0.0;
        // MIDI controller parameters have no readable value and answer 0. Bypass has to be
        // exempted because its identifier, 32767, also lies above the controller base.
        if (id >= kMidiControllerBase && id != kBypassId)
            return 0.0;
        {
            // A value the host set that has not reached the plug-in yet is the one it reads back,
            // Bypass's too.
            YScopedLock hold(pendingLock);
            // setParamNormalized keeps at most one entry per identifier, so the first match is the
            // latest value. The pending lock is given back before the table lock is tried, so the
            // two are not held together here.
            for (const PendingValue& pending : pendingValues)
            {
                if (pending.id == static_cast<int32_t>(id))
                    return pending.value;
            }
        }
        if (id == kBypassId)
            return audio->IsBypassed() ? 1.0 : 0.0;
        const int32_t index = static_cast<int32_t>(id);
        double value = 0.0;
        // So is a point of the host's that waits for the next block.
        if (index < GetHostCount() && audio->GetKeptHostValue(index, value))
            return std::clamp(value, 0.0, 1.0);
        // The table lock only if it is free: meanwhile the value last shown answers at once.
        YHostQueryLock hold(audio);
        if (!hold.IsHeld())
            value = shown.LoadValue(index);
        else if (index >= GetHostCount())
            return 0.0;
        else if (const YParameter* parameter = audio->GetParameter(index))
        {
            value = parameter->GetShownNormalizedValue();
            // Refreshes the value that a later query falls back on when it meets a busy table.
            shown.StoreValue(index, value);
            // A host that reads a value usually asks for its text next (a save lists both).
            if (std::isfinite(value) && !shownTexts.HasText(index, std::clamp(value, 0.0, 1.0)))
                KeepShownText(index, std::clamp(value, 0.0, 1.0));
        }
        // A NaN or an infinity is answered as 0, since clamping would let a NaN through.
        return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
    });
}

// The value goes to three places: the listed parameter of the base class, the values last shown,
// so that a query during a busy table sees it, and the pending list, from which the next process
// call takes it.
tresult YAudioPluginVST3Adapter::setParamNormalized(ParamID id, ParamValue value)
{
    return GuardedCall("YAudioPluginVST3Adapter::setParamNormalized", vst3::kResultFalse, [&] {
        const tresult answer = EditControllerEx1::setParamNormalized(id, value);
        shown.StoreValue(static_cast<int32_t>(id), value);
        YScopedLock hold(pendingLock);
        // A value already waiting for this identifier is replaced, not followed by a second one:
        // 0.2 and then 0.5 before the next block leave one entry with 0.5. The list therefore
        // grows with the number of different parameters, not with the number of calls.
        for (PendingValue& pending : pendingValues)
        {
            if (pending.id == static_cast<int32_t>(id))
            {
                pending.value = value;
                return answer;
            }
        }
        pendingValues.push_back({static_cast<int32_t>(id), value});
        return answer;
    });
}

tresult YAudioPluginVST3Adapter::getParamStringByValue(ParamID id, ParamValue valueNormalized, vst3::String128 string)
{
    if (string == nullptr)
        return vst3::kInvalidArgument;
    // Ended before anything can fail, so a refused or failed conversion leaves the host an empty
    // text instead of whatever its buffer held.
    string[0] = 0;
    return GuardedCall("YAudioPluginVST3Adapter::getParamStringByValue", vst3::kResultFalse, [&] {
        std::u16string text;
        // Exactly 0.5 reads as "Off"; a value has to lie above it to read as "On".
        if (id == kBypassId)
            text = valueNormalized > 0.5 ? u"On" : u"Off";
        else if (id >= kMidiControllerBase)
        {
            char number[64];
            // Values within a millionth of zero are printed as plain 0. Without this, -0.0000004
            // would come out as "-0.0000".
            std::snprintf(number, sizeof number, "%.4f", std::fabs(valueNormalized) < 1e-6 ? 0.0 : valueNormalized);
            text = Widen(number);
        }
        else
        {
            // The table lock only if it is free: meanwhile a text the host was shown for the
            // value answers at once, and any other value cannot be converted now.
            YHostQueryLock hold(audio);
            const int32_t index = static_cast<int32_t>(id);
            if (!hold.IsHeld())
                return shownTexts.FindText(index, valueNormalized, string) ? vst3::kResultOk : vst3::kResultFalse;
            // An index outside the host's parameters leaves the text empty and still answers
            // success.
            if (index < GetHostCount())
            {
                if (const YParameter* parameter = audio->GetParameter(index))
                {
                    text = parameter->NormalizedToText(valueNormalized).ToU16String();
                    // Stored for both directions: this method finds the text by its value while
                    // the table is busy, and getParamValueByString finds the value by the text.
                    shownTexts.Store(index, valueNormalized, text);
                }
            }
        }
        vst3::CopyToString(text, string);
        return vst3::kResultOk;
    });
}

// The result is 0 unless a conversion succeeds. Identifiers from the controller base up, Bypass
// among them, answer success with that 0; failure is kept for a text that cannot be read, or
// cannot be looked up while the table is busy.
tresult YAudioPluginVST3Adapter::getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized)
{
    valueNormalized = 0.0;
    return GuardedCall("YAudioPluginVST3Adapter::getParamValueByString", vst3::kResultFalse, [&] {
        if (string == nullptr || audio == nullptr || id >= kMidiControllerBase)
            return vst3::kResultOk;
        // Only the host's parameters, and only while the lock is free: another thread may be
        // rebuilding what the text is read against. Meanwhile a text the host was shown answers
        // at once with its value, and any other text cannot be read now.
        YHostQueryLock hold(audio);
        const int32_t index = static_cast<int32_t>(id);
        const std::u16string_view text = vst3::ReadString(string, 128);
        if (!hold.IsHeld())
            return shownTexts.FindValue(index, text, valueNormalized) ? vst3::kResultOk : vst3::kResultFalse;
        if (index >= GetHostCount())
            return vst3::kResultOk;
        const YParameter* parameter = audio->GetParameter(index);
        if (parameter == nullptr)
            return vst3::kResultOk;
        YString value;
        value.AssignWide(text.data(), static_cast<int32_t>(text.size()));
        // A text that is no value of the parameter ("abc" for a time) is refused, not read as 0.
        const double normalized = parameter->TextToNormalized(value);
        if (!std::isfinite(normalized))
            return vst3::kResultFalse;
        // A number beyond the parameter's range lands on the nearer end instead of being refused.
        valueNormalized = std::clamp(normalized, 0.0, 1.0);
        return vst3::kResultOk;
    });
}

// Uses the same conversion as getParamStringByValue, so a text answered from the store has the
// form the table itself would have given. Without a plug-in or a parameter at the index, nothing
// is stored.
void YAudioPluginVST3Adapter::KeepShownText(int32_t index, double value)
{
    if (const YParameter* parameter = audio != nullptr ? audio->GetParameter(index) : nullptr)
        shownTexts.Store(index, value, parameter->NormalizedToText(value).ToU16String());
}

tresult YAudioPluginVST3Adapter::setComponentHandler(vst3::IComponentHandler* componentHandler)
{
    const tresult answer = EditControllerEx1::setComponentHandler(componentHandler);
    // The release store pairs with the acquire loads in UpdateParameterNames and TouchAutomation,
    // which may run on another thread. A null handler is stored as well, and both then leave
    // without calling the host.
    handler.store(componentHandler, std::memory_order_release);
    return answer == vst3::kResultTrue ? vst3::kResultOk : answer;
}


// Programs are named by their index, from "0" to "127", so the plug-in is not asked. The program
// list carries the identifier of the program change parameter; another list or an index out of
// range is refused with the name left untouched.
tresult YAudioPluginVST3Adapter::getProgramName(vst3::ProgramListID listId, int32_t programIndex, vst3::String128 name)
{
    if (name == nullptr || listId != static_cast<vst3::ProgramListID>(kProgramChangeId) || programIndex < 0
        || programIndex >= kProgramCount)
        return vst3::kResultFalse;
    vst3::CopyToString(Widen(std::to_string(programIndex).c_str()), name);
    return vst3::kResultOk;
}

// The counterpart of the identifiers given out in DefineParameters. Without audio inputs, pitch
// bend (129) on channel 15 gives 10000 + 130 * 15 + 129 = 12079; with them the channel is checked
// but plays no part, and pitch bend is 10129 on each channel.
tresult YAudioPluginVST3Adapter::getMidiControllerAssignment(int32_t busIndex, int16_t channel,
                                                             vst3::CtrlNumber midiControllerNumber, ParamID& id)
{
    (void)busIndex;
    if (midiControllerNumber < 0 || midiControllerNumber >= kMidiControllersPerChannel || channel < 0
        || channel >= kMidiChannels)
        return vst3::kResultFalse;
    if (HasAudioInputs())
        id = kMidiControllerBase + static_cast<ParamID>(midiControllerNumber);
    else
        id = kMidiControllerBase + static_cast<ParamID>(kMidiControllersPerChannel * channel + midiControllerNumber);
    return vst3::kResultOk;
}

// Name and colour are read independently: one that the host leaves out keeps its earlier value.
tresult YAudioPluginVST3Adapter::setChannelContextInfos(vst3::IAttributeList* list)
{
    if (list == nullptr)
        return vst3::kResultFalse;
    GuardedCall("YAudioPluginVST3Adapter::setChannelContextInfos", [&] {
        bool changed = false;
        vst3::String128 name{};
        // The attribute list takes the buffer size in bytes, hence sizeof and not the 128 units.
        if (list->getString(vst3::kChannelNameKey, name, sizeof name) == vst3::kResultOk)
        {
            const std::u16string_view text = vst3::ReadString(name, 128);
            YString received;
            received.AssignWide(text.data(), static_cast<int32_t>(text.size()));
            // The lengths are compared first because the comparison covers just the received
            // length: "Bass" would otherwise match a stored "Bass 2". A difference in letter case
            // alone does not count as a change.
            const bool same = received.GetLength() == trackName.GetLength()
                              && received.CompareNoCase(0, trackName.GetRef(), 0, received.GetLength()) == 0;
            if (!same)
            {
                trackName = received;
                changed = true;
            }
        }
        int64_t colour = 0;
        if (list->getInt(vst3::kChannelColorKey, colour) == vst3::kResultOk)
        {
            // Keeps the low 32 bits as a bit pattern, so a colour with its top bit set is stored
            // as a negative number: 0xFF336699 becomes -13408615.
            const auto low = static_cast<int32_t>(static_cast<uint32_t>(colour & 0xFFFFFFFF));
            if (low != trackColour)
            {
                trackColour = low;
                changed = true;
            }
        }
        // A call that changes both name and colour counts once.
        if (changed)
            ++hostInfoChanges;
    });
    return vst3::kResultOk;
}

// Rewrites titles and step counts in the existing entries, then tells the host to read them again.
// It adds and removes no entries, so the identifiers the host already knows stay valid.
void YAudioPluginVST3Adapter::UpdateParameterNames()
{
    vst3::IComponentHandler* host = handler.load(std::memory_order_acquire);
    if (host == nullptr || audio == nullptr)
        return;
    GuardedCall("YAudioPluginVST3Adapter::UpdateParameterNames", [&] {
        int32_t count = 0;
        {
            YScopedLock hold(audio->GetParameterLock());
            count = GetHostCount();
        }
        vst3::ParameterContainer& list = GetParameters();
        for (int32_t i = 0; i < count; ++i)
        {
            vst3::Parameter* entry = list.GetById(static_cast<ParamID>(i));
            if (entry == nullptr)
                continue;
            YHostQueryLock hold(audio);
            // A parameter that cannot be read now keeps its old title and step count, and the loop
            // goes on with the next.
            if (!hold.IsHeld() || i >= GetHostCount() || i >= audio->GetParameterCount())
                continue;
            vst3::CopyToString(audio->GetHostParameterName(i, false).ToU16String(), entry->GetInfo().title,
                               kTitleCharacters + 1);
            if (const YParameter* parameter = audio->GetParameter(i))
                entry->GetInfo().stepCount = HostStepCount(*parameter);
        }
        // Called with no table lock held, because a host may answer by querying values and texts
        // at once, and those queries need the lock to give current answers.
        host->restartComponent(vst3::kParamValuesChanged | vst3::kParamTitlesChanged);
    });
}

// --- Program pitch names -------------------------------------------------------------------------

tresult YAudioPluginVST3Adapter::hasProgramPitchNames(vst3::ProgramListID listId, int32_t programIndex)
{
    (void)listId;
    (void)programIndex;
    // Asks with -1 for both numbers where getProgramPitchName passes 0 and a pitch. Just the yes
    // or no matters here; the text is dropped.
    return GuardedCall("YAudioPluginVST3Adapter::hasProgramPitchNames", vst3::kResultFalse, [&] {
        YString name;
        return audio != nullptr && audio->GetNoteName(-1, -1, name) ? vst3::kResultOk : vst3::kResultFalse;
    });
}

tresult YAudioPluginVST3Adapter::getProgramPitchName(vst3::ProgramListID listId, int32_t programIndex,
                                                     int16_t midiPitch, vst3::String128 name)
{
    (void)listId;
    (void)programIndex;
    return GuardedCall("YAudioPluginVST3Adapter::getProgramPitchName", vst3::kResultFalse, [&] {
        YString text;
        if (name == nullptr || audio == nullptr || !audio->GetNoteName(0, midiPitch, text))
            return vst3::kResultFalse;
        std::u16string units = text.ToU16String();
        // Cut to 127 units so that the terminating zero still fits into the host's String128.
        if (units.size() > kTitleCharacters)
            units.resize(kTitleCharacters);
        vst3::CopyToString(units, name);
        return vst3::kResultOk;
    });
}

// --- The host's context menu on a parameter --------------------------------------------------------

namespace
{

// The target of the plug-in's entries in a host's context menu: a chosen entry runs the plug-in's
// parameter-menu command for the parameter the menu was opened on. Host GUI thread.
class YPluginContextMenuTarget final : public vst3::FObject, public vst3::IContextMenuTarget
{
public:
    // The plug-in is borrowed, not owned. The index is fixed here because the host hands back
    // nothing but the tag of the chosen entry.
    YPluginContextMenuTarget(YAudioPlugin* plugin, int32_t index) noexcept : plugin(plugin), index(index) {}

    // Answers its own interface first and leaves the rest to the base object. Both bases declare
    // the counting calls, so the overrides below send them to the one count.
    tresult queryInterface(const vst3::TUID iid, void** obj) override
    {
        if (vst3::AnswerInterface<vst3::IContextMenuTarget>(iid, vst3::kIContextMenuTargetIid, this, obj))
            return vst3::kResultOk;
        return FObject::queryInterface(iid, obj);
    }
    uint32_t addRef() override { return FObject::addRef(); }
    uint32_t release() override { return FObject::release(); }
    const char* isA() const override { return "YPluginContextMenuTarget"; }
    bool isTypeOf(const char* name, bool askBaseClass = true) const override
    {
        return IsClassName(name, "YPluginContextMenuTarget") || (askBaseClass && FObject::isTypeOf(name, true));
    }

    // The tag is the command that TouchAutomation wrote into the menu item. The host gets success
    // even if the command fails, since the guard keeps the failure inside.
    tresult executeMenuItem(int32_t tag) override
    {
        GuardedCall("YPluginContextMenuTarget::executeMenuItem", [&] {
            if (plugin != nullptr)
                plugin->ExecuteParameterMenu(index, tag);
        });
        return vst3::kResultOk;
    }

private:
    YAudioPlugin* plugin;
    int32_t index;
};

// Whether the host's name holds "bitwig" in any letter case: that host's own menu does not take
// a plug-in's entries.
bool IsMenuRefusingHost(const YString& hostName)
{
    std::u16string lower = hostName.ToU16String();
    // Folding A to Z is enough, because the word looked for is plain ASCII; other characters pass
    // unchanged.
    for (char16_t& c : lower)
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
    return lower.find(u"bitwig") != std::u16string::npos;
}

} // namespace

// The base class handles the gesture first, whatever its type; the rest concerns context requests
// alone. Each early return leaves the type as it is, so the request can still be answered
// elsewhere.
void YAudioPluginVST3Adapter::TouchAutomation(int32_t index, YParameterGesture& gesture)
{
    YAudioPluginInterface::TouchAutomation(index, gesture);
    GuardedCall("YAudioPluginVST3Adapter::TouchAutomation", [&] {
        if (gesture.type != YParameterGesture::kContextRequest || audio == nullptr ||
            audio->GetEditorWindow() == nullptr || index < 0 || index >= GetHostCount())
            return;
        vst3::IComponentHandler* host = handler.load(std::memory_order_acquire);
        if (host == nullptr || view == nullptr || IsMenuRefusingHost(texts[1]))
            return;
        // The same modifier rule as the plug-in's own parameter menu.
        const bool modifierHeld = (gesture.modifiers & YParameterGesture::kContextModifiers) != 0;
        // The two must agree: in modifier mode the menu needs the modifier held, and otherwise it
        // needs it not held.
        if (modifierHeld != GetContextClickModifierMode().load(std::memory_order_relaxed))
            return;
        // A successful query hands over a counted reference, so each path after the check below
        // has to release it.
        vst3::IComponentHandler3* handler3 = nullptr;
        if (host->queryInterface(vst3::kIComponentHandler3Iid.bytes, reinterpret_cast<void**>(&handler3)) !=
                vst3::kResultOk ||
            handler3 == nullptr)
            return;
        const ParamID id = ParamID(index);
        vst3::IContextMenu* menu = handler3->createContextMenu(view, &id);
        if (menu == nullptr)
        {
            handler3->release();
            return;
        }
        // Set once a menu really exists; a host that creates none leaves the request unhandled.
        gesture.type = YParameterGesture::kHandled;
        auto* target = new YPluginContextMenuTarget(audio, index);
        YParameterMenuEntries entries;
        audio->BuildParameterMenu(index, entries);
        for (const YParameterMenuEntry& entry : entries)
        {
            vst3::ContextMenuItem item{};
            // Flag 1 marks a separator in a VST3 menu item; its name stays empty and its tag 0.
            if (entry.IsSeparator())
                item.flags = 1;
            else
            {
                std::u16string units = entry.caption.ToU16String();
                if (units.size() > kTitleCharacters)
                    units.resize(kTitleCharacters);
                vst3::CopyToString(units, item.name);
                item.tag = entry.command;
            }
            menu->addItem(item, target);
        }
        // Gives back the reference the object was created with. From here the target lives on the
        // references the menu holds, and with no entries added it is deleted at once.
        target->release();
        menu->popup(gesture.x, gesture.y);
        // Menu and handler are released after the popup call, in the reverse order of getting
        // them; the menu must stay alive while it is being opened.
        menu->release();
        handler3->release();
    });
}

} // namespace corvale
