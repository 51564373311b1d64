/*
 * Drives a set of linked parameters from one value: directly, through banks, or through an XY pad
 * made with the next multiparameter; in meter mode the flow is reversed and the value follows a
 * target. A change enters PropagateValue, which chooses the value, takes the plug-in's parameter
 * lock and then the link lock, sets the targets and goes on to the dependents. PrepareBlock tells
 * whether a block has work, and ProcessBlock moves glides and transitions before propagating
 * again. Work that fails on a busy lock is marked pending and retried by a later block.
 */
#include "plugin/multiparameters/YMultiParameter.h"

#include "core/numbers/YRandomGenerator.h"
#include "core/threads/YScopedLock.h"
#include "core/values/YValueText.h"
#include "dsp/signals/YXYBankPosition.h"
#include "platform/BlockCode.h"
#include "platform/signalkit/SignalKit.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/multiparameters/YValueExpression.h"
#include "plugin/parameters/YParameterControl.h"
#include "plugin/properties/YValueListProperty.h"

#include <algorithm>
#include <cmath>

namespace corvale
{
namespace
{

// Clears the propagating mark on every way out of a propagation.
class YPropagatingMark
{
public:
    // Does not set the flag itself: PropagateValue has already changed it from 0 to 1 when it
    // makes the mark.
    explicit YPropagatingMark(std::atomic<int32_t>& flag) noexcept : flag(flag) {}
    ~YPropagatingMark() { flag.store(0, std::memory_order_release); }
    YPropagatingMark(const YPropagatingMark&) = delete;
    YPropagatingMark& operator=(const YPropagatingMark&) = delete;

private:
    std::atomic<int32_t>& flag;
};

// Rounds to the nearest integer, halves to even (the default rounding mode).
double RoundHalfEven(double value) noexcept { return std::nearbyint(value); }

} // namespace

// --- Construction and settings ---------------------------------------------------------------------

YMultiParameter::YMultiParameter(YAudioPlugin* owner, int32_t index)
    : YParameterLinkOwner(owner), value(this), index(index)
{
    UpdateExposedParameters();
    ResetSettings();
    // The deferred events refresh the editor's controls, while Applied of the value is what sets
    // the targets.
    value.ChangedLater.Subscribe(this, &YMultiParameter::OnSettingChanged);
    enabled.ChangedLater.Subscribe(this, &YMultiParameter::OnSettingChanged);
    visible.ChangedLater.Subscribe(this, &YMultiParameter::OnSettingChanged);
    value.Applied.Subscribe(this, &YMultiParameter::OnValueParameterChanged);
    if (owner != nullptr)
    {
        // Whether the plug-in runs its multiparameters per block follows these settings.
        const auto update = [owner](const YParameterEventPayload&) { owner->UpdateMultiParameterProcessing(); };
        // The handler keeps the bare owner pointer, so the plug-in must outlive these
        // subscriptions.
        enabled.Applied.Subscribe(owner, update);
        speed.Applied.Subscribe(owner, update);
        switchTime.Applied.Subscribe(owner, update);
    }
}

YMultiParameter::~YMultiParameter()
{
    DestroyControls();
    ClearDependents();
}

// Brings the links, parameters and plain fields back to their starting state. The constructor
// relies on it for the names, ranges and owners of the setting parameters.
void YMultiParameter::ResetSettings()
{
    ClearLinks();
    YParameterOwner* const parameterOwner = plugin;
    const auto enter = [parameterOwner](YParameter& parameter) { parameter.Owner = parameterOwner; };

    enabled.Setup(nullptr, YString::Literal("Enabled"), YString(), YTinyString(), true, 0, 0);
    enter(enabled);
    visible.Setup(nullptr, YString::Literal("Visible"), YString(), YTinyString(), true, 0, 0);
    enter(visible);

    value.property.SetRange(0.0, 1.0);
    value.property.SetDefault(0.5);
    value.property.origin = 0.0;
    value.Setup(nullptr, YString::Literal("Value"), YString(), YTinyString());
    enter(value);
    UpdateValueName();

    speed.property.SetRange(0.0, 10.0);
    speed.property.SetDefault(0.0);
    speed.Setup(nullptr, YString::Literal("Speed"), YString(), YTinyString());
    enter(speed);
    switchTime.property.SetRange(0.0, 60.0);
    switchTime.property.SetDefault(0.0);
    switchTime.Setup(nullptr, YString::Literal("Switch time"), YString(), YTinyString());
    enter(switchTime);
    stepCount.property.SetRange(1, 1000);
    stepCount.Setup(nullptr, YString::Literal("Step count"), YString(), YTinyString(), 1);
    enter(stepCount);
    value.TakeOverPlainValues();

    mode = kNormal;
    randomizer = false;
    actLikeRandomizer = false;
    xyPad4Banks = false;
    xyRatioPower = 3.0;
    bankValuePower = 1.0;
    // Equals the default given to the value above, so a value standing at its default leaves
    // PrepareBlock nothing to glide to.
    lastValue.store(0.5, std::memory_order_release);
    transitionRunning.store(false, std::memory_order_release);
    transitionPosition.store(0.0, std::memory_order_release);
    transitionTarget.store(0.0, std::memory_order_release);
    triggerLastValue.store(0.0, std::memory_order_release);
    NoteBlockStateChanged();
    valueMode = 0;
    minIsOff = false;
    maxIsOff = false;
    originIsOff = false;
    vmExpression = YString();
    vmExpressionToValue = YString();
    ResetBanks();
    name = YString();
    group = YString();
    info = YString();

    guiEditorMode = 0;
    guiPanelType = 0;
    guiSameRow = false;
    guiSeparateCollapse = false;
    guiCollapsed = false;
    guiResizable = true;
    guiResizableY = false;
    guiShowName = true;
    guiAllowSteppedContinuous = false;
    guiFineControl = false;
    guiAdvanced = false;
    guiRandomizable = true;
    machineLearningEnable = true;
    guiFuncDisabled = false;
    storable = true;
    storableInPresets = true;
    controlsMPs = false;
    generateDoc = true;
    guiColor = kNoColor;
    guiGroupColor = kNoColor;
    guiSelectedTab = 0;
    lockState = 0;

    UpdateValueIncrements(false);
    // The step count can be taken as it is, because guiAllowSteppedContinuous has just been
    // cleared.
    effectiveStepCount.store(stepCount.property.Get(), std::memory_order_release);
}

void YMultiParameter::ResetRuntimeState()
{
    // Ends a running glide or transition at the announced value. A switch or trigger comes to rest
    // at the nearer end: 0.7 gives position 1, 0.3 gives position 0.
    const double announced = value.GetAnnouncedValue();
    // A value that moved since the targets were last set from it (a host change still queued
    // when the set-up came, which the set-up applied) settles too, and the next block sets the
    // targets from it: settling alone would leave them where they were.
    if ((mode == kNormal || mode == kBanks) &&
        std::fabs(lastValue.load(std::memory_order_acquire) - announced) >= 1e-10)
        MarkPropagationPending();
    lastValue.store(announced, std::memory_order_release);
    transitionRunning.store(false, std::memory_order_release);
    transitionPosition.store(announced >= 0.5 ? 1.0 : 0.0, std::memory_order_release);
    NoteBlockStateChanged();
    UpdateValueIncrements(guiFineControl);
    UpdateEffectiveStepCount();
}

void YMultiParameter::UpdateEffectiveStepCount() noexcept
{
    // Both this multiparameter and the plug-in must allow it before steps are dropped; 0 then
    // stands for a continuous value.
    const bool continuous =
        guiAllowSteppedContinuous && plugin != nullptr && plugin->continuousSteppedMultiParameters;
    effectiveStepCount.store(continuous ? 0 : stepCount.property.Get(), std::memory_order_release);
}

void YMultiParameter::UpdateValueIncrements(bool fine) noexcept
{
    // For the range 0 to 1 the fine increment property becomes 0.00025, or 0.000025 with fine
    // control, and the coarse one ten times as much.
    double increment = (value.property.maximum - value.property.minimum) * (fine ? 2.5e-5 : 2.5e-4);
    // Written as a negated comparison so that NaN is caught together with an empty or reversed
    // range.
    if (!(increment > 0.0))
        increment = 1.0;
    value.property.fineIncrement = increment;
    value.property.coarseIncrement = 10.0 * increment;
}

void YMultiParameter::ResetBanks()
{
    // Names are emptied before the resize so that no old name survives, and the count is set first
    // because ResizeBankNames reads it.
    bankNames.Clear();
    bankNameChecks.Clear();
    bankCount = 4;
    ResizeBankNames();
    cyclicMode = false;
}

void YMultiParameter::ResizeBankNames()
{
    // Keeps both lists at the same length, even when bankCount holds a number outside the
    // supported range.
    const int32_t count = std::clamp(bankCount, 0, kMaxBankCount);
    bankNames.SetCount(count);
    bankNameChecks.SetCount(count);
}

void YMultiParameter::UpdateValueName()
{
    // Names count from 1: index 0 becomes "Param 1".
    YString text = YString::Literal("Param ");
    text.Append(YString::FromInteger(int64_t(index) + 1));
    value.Name = YTinyString(text);
    // One shared block for both (copied on write): a further one per multiparameter for the same
    // text would be heap for nothing.
    value.ShortName = value.Name;
}

YString YMultiParameter::GetGroupName() const
{
    // The part up to the first "#" is dropped: "2#Filter" gives "Filter", and a text without "#"
    // is returned whole.
    for (int32_t i = 0; i < group.GetLength(); ++i)
    {
        if (group.GetAt(i) == u'#')
            return YString(group).Mid(i + 1, group.GetLength() - i - 1);
    }
    return YString(group);
}

bool YMultiParameter::BindLinks()
{
    YParameterLinkOwner::BindLinks();
    // Host automation of the Value is applied in sub-blocks, and at once, as its targets want it.
    uint32_t wanted = 0;
    // A randomizing trigger asks for immediate handling whatever its targets want, so its links
    // are not looked at.
    if (mode == kTrigger && randomizer)
    {
        wanted = YParameter::kImmediate;
    }
    else
    {
        YScopedLock hold(linkLock);
        for (const YParameterLink* link : links)
        {
            if (!link->assigned)
                continue;
            if (const YParameter* target = link->GetTarget())
                wanted |= target->Flags & (YParameter::kSmoothed | YParameter::kImmediate);
        }
    }
    // The two flags are cleared before the wanted ones are set; otherwise a flag asked for by a
    // link since removed would stay.
    value.Flags = (value.Flags & ~uint32_t(YParameter::kSmoothed | YParameter::kImmediate)) | wanted;
    return true;
}

// --- Dependents -------------------------------------------------------------------------------------

bool YMultiParameter::AddDependent(int32_t dependent)
{
    YScopedLock hold(dependentsLock);
    // A second entry for the same index would make PropagateValue run that dependent twice per
    // change.
    for (int32_t existing : dependents)
    {
        if (existing == dependent)
            return false;
    }
    dependents.Add(dependent);
    return true;
}

void YMultiParameter::ClearDependents()
{
    YScopedLock hold(dependentsLock);
    dependents.Clear(false, true);
}

int32_t YMultiParameter::GetDependentCount() const
{
    YScopedLock hold(dependentsLock, true, false);
    return dependents.Count();
}

// --- What the plug-in asks ----------------------------------------------------------------------------

void YMultiParameter::SetHostVisible(bool visibleToHosts) noexcept
{
    if (visibleToHosts)
        value.Flags |= YParameter::kAutomatable;
    else
        value.Flags &= ~uint32_t(YParameter::kAutomatable);
}

bool YMultiParameter::IsInUse() const
{
    // Any one sign is enough: a spacer, a meter, a name, a dependent or an assigned link.
    if (guiEditorMode == kEditorModeSpacer || mode == kMeter || !name.IsEmpty())
        return true;
    if (GetDependentCount() > 0)
        return true;
    for (const YParameterLink* link : links)
    {
        if (link->assigned)
            return true;
    }
    return false;
}

bool YMultiParameter::AcceptsLoadedValue(bool presetDocument) const noexcept
{
    // A trigger in motion writes its own value at the top of its run, so a loaded value is turned
    // away until it has finished.
    if (mode == kTrigger && IsTransitionRunning())
        return false;
    return presetDocument ? storableInPresets : storable;
}

void YMultiParameter::SetLoadedValue(double loaded) noexcept
{
    value.WriteBothValues(loaded);
}

void YMultiParameter::WriteValueFromEditor(double newValue)
{
    // Writes under the plug-in's parameter lock but neither notifies nor propagates; Randomize
    // does both itself afterwards.
    YScopedLock parameterHold(plugin != nullptr ? &plugin->GetParameterLock() : nullptr);
    value.WriteBothValues(newValue);
}

void YMultiParameter::OnValueParameterChanged(const YParameterEventPayload&)
{
    // Nothing hears the targets of a plug-in switched off by its holder: a value that comes in a
    // block waits as a retry, so that a macro reaching several such plug-ins sets only the heard
    // ones in that block (see YAudioPlugin::DefersPropagationWhileOff).
    if (plugin != nullptr && plugin->DefersPropagationWhileOff())
    {
        MarkPropagationPending();
        plugin->NotePropagationWaiting();
        return;
    }
    PropagateValue(false, false);
}

void YMultiParameter::OnSettingChanged(const YParameterEventPayload& payload)
{
    // The event may carry something that is not a YParameter; the cast then gives null and just
    // the shared update below runs.
    if (auto* parameter = dynamic_cast<YParameter*>(payload.parameter))
        parameter->UpdateControl();
    // "Enabled", "Visible" and the Value decide what the editor's controls show.
    UpdateControls();
}

void YMultiParameter::PostValueChanged() noexcept { value.PostChangedLater(); }

YMultiParameterMode& YMultiParameterMode::operator=(int32_t newValue) noexcept
{
    // Plain assignments to mode come through here, so a change of mode is reported to the plug-in
    // without a separate call.
    value = newValue;
    owner.NoteBlockStateChanged();
    return *this;
}

void YMultiParameter::NoteBlockStateChanged() const noexcept
{
    if (plugin != nullptr)
        plugin->NoteMultiParameterChange();
}

void YMultiParameter::MarkPropagationPending() noexcept
{
    // The mark is stored before the plug-in is asked for a retry, so the block that answers the
    // request finds it set.
    propagationPending.store(true, std::memory_order_release);
    NoteBlockStateChanged();
    if (plugin != nullptr)
        plugin->RequestMultiParameterRetry();
}

// --- Propagation ------------------------------------------------------------------------------------

YMultiParameter* YMultiParameter::GetXYPartner() const noexcept
{
    // Looks from the Y side: index 3 asks whether index 2 is a bank multiparameter with at least
    // three banks and its XY pad on. The first multiparameter has no predecessor and so no
    // partner.
    if (plugin == nullptr || index < 1 || index >= plugin->GetMultiParameterCount())
        return nullptr;
    YMultiParameter* previous = plugin->GetMultiParameter(index - 1);
    if (previous == nullptr || previous->mode != kBanks || previous->bankCount < 3 || !previous->xyPad4Banks)
        return nullptr;
    return previous;
}

YMultiParameter* YMultiParameter::GetXYAxisY() const noexcept
{
    // The same pairing seen from the X side. Its conditions must match those of GetXYPartner, or
    // one half would act as part of a pad while the other works alone.
    if (plugin == nullptr || mode != kBanks || bankCount < 3 || !xyPad4Banks ||
        index + 1 >= plugin->GetMultiParameterCount())
        return nullptr;
    return plugin->GetMultiParameter(index + 1);
}

double YMultiParameter::ChooseValue(bool force) noexcept
{
    double v = 0.0;
    if (mode == kSwitch)
    {
        // With a switch time the targets follow the moving position; without one they take the set
        // value at once.
        v = switchTime.property.Get() > 1e-10 ? GetTransitionPosition() : value.GetSetValue();
    }
    else if (mode == kTrigger)
    {
        v = GetTransitionPosition();
    }
    else
    {
        const double announced = value.GetAnnouncedValue();
        if (force)
        {
            // A forced call skips the glide: the last value jumps to the announced one.
            v = announced;
            lastValue.store(v, std::memory_order_release);
            NoteBlockStateChanged();
        }
        else
        {
            // During a glide this is the value last reached by ProcessBlock, so the targets do not
            // jump ahead to the announced value.
            v = GetLastValue();
            // While gliding the last value stays; the block steps move it.
            if (!(std::fabs(v - announced) >= 1e-10 && speed.property.Get() > 1e-10))
            {
                v = announced;
                lastValue.store(v, std::memory_order_release);
                NoteBlockStateChanged();
            }
        }
    }
    const bool continuous =
        guiAllowSteppedContinuous && plugin != nullptr && plugin->continuousSteppedMultiParameters;
    const int32_t steps = stepCount.property.Get();
    // Snaps to evenly spaced steps: with 5 steps, 0.6 * 4 = 2.4 rounds to 2 and gives 0.5. The
    // stored last value stays unrounded, so slow glides still advance between steps.
    if (!continuous && steps >= 2)
        v = RoundHalfEven(v * double(steps - 1)) / double(steps - 1);
    return v;
}

bool YMultiParameter::PropagateValue(bool notify, bool force)
{
    int32_t idle = 0;
    // One propagation at a time: a target or dependent that leads back here finds the flag set and
    // returns, which ends circular links. The mark is made after this test, so a refused call does
    // not clear the flag of the running one.
    if (!propagating.compare_exchange_strong(idle, 1, std::memory_order_acq_rel))
        return false;
    YPropagatingMark mark(propagating);
    // With guiFuncDisabled set, the multiparameter works even when "Enabled" is off.
    if (mode == kMeter || !(enabled.IsOn() || guiFuncDisabled))
        return false;

    if (YMultiParameter* partner = GetXYPartner())
    {
        // The Y axis of the previous multiparameter's XY pad: that one sets the targets from both
        // values; this one's own links stay unused.
        partner->PropagateValue(false, force);
        lastValue.store(value.GetAnnouncedValue(), std::memory_order_release);
        NoteBlockStateChanged();
    }
    else
    {
        const double v = ChooseValue(force);
        // The parameter lock comes before the link lock. If either is busy, the work is left
        // pending and no target has been touched.
        YTriedLock pluginHold(plugin != nullptr ? &plugin->GetParameterLock() : nullptr, true);
        if (!pluginHold.IsHeld())
        {
            MarkPropagationPending();
            return false;
        }
        YTriedLock linkHold(&linkLock, true);
        if (!linkHold.IsHeld())
        {
            MarkPropagationPending();
            return false;
        }
        // Cleared before the targets are set, so a request that arrives during the work survives;
        // an incomplete run sets it again below.
        propagationPending.store(false, std::memory_order_release);
        NoteBlockStateChanged();
        bool complete = true;
        if (mode != kBanks)
            complete = PropagateDirect(v);
        else if (const YMultiParameter* yAxis = GetXYAxisY())
            complete = PropagateXY(*yAxis);
        else
            complete = PropagateBanks(v);
        if (!complete)
            MarkPropagationPending();
    }

    if (notify)
        value.NotifyValueChanged(true, false, false);
    PostValueChanged();
    if (plugin != nullptr)
    {
        YTriedLock hold(&dependentsLock, false);
        // The targets are already set at this point. The pending mark makes a later block repeat
        // the whole propagation so that the dependents get their turn.
        if (!hold.IsHeld())
        {
            MarkPropagationPending();
        }
        else
        {
            const int32_t count = plugin->GetMultiParameterCount();
            // Dependents run while this one's propagating flag is still set, so a dependent that
            // lists this multiparameter cannot start it again.
            for (int32_t dependent : dependents)
            {
                if (dependent >= 0 && dependent < count)
                    plugin->GetMultiParameter(dependent)->PropagateValue(false, false);
            }
        }
    }
    return true;
}

void YMultiParameter::RefreshReferences(YLinkExpression& expression) const noexcept
{
    const int32_t multiCount = plugin != nullptr ? plugin->GetMultiParameterCount() : 0;
    for (YLinkExpression::YReference& reference : expression.GetReferences())
    {
        // The value starts at 0 and stays there for a reference without a number, an index out of
        // range or a link without a target.
        reference.value = 0.0;
        if (reference.kind == 1)
        {
            // For "mp2" the index is 1, the second multiparameter, whose set value is read; "p2"
            // reads the normalised value of the second link's target instead. The caller holds the
            // expression lock.
            if (reference.index >= 0 && reference.index < multiCount)
                reference.value = plugin->GetMultiParameter(reference.index)->value.GetSetValue();
        }
        else if (reference.index >= 0 && reference.index < links.Count())
        {
            if (const YParameter* target = links[reference.index]->GetTarget())
                reference.value = target->GetNormalizedValue();
        }
    }
}

// Runs before the first target is set, so the references in all link expressions see the values
// from before this propagation. A busy expression lock answers false, and PropagateDirect then
// sets nothing.
bool YMultiParameter::RefreshExpressionVariables()
{
    for (YParameterLink* link : links)
    {
        if (!link->assigned || !link->expressionEnabled || link->expression == nullptr)
            continue;
        YTriedLock hold(&link->expressionLock, true);
        if (!hold.IsHeld())
            return false;
        if (!link->expression->IsValid())
            continue;
        RefreshReferences(*link->expression);
    }
    return true;
}

bool YMultiParameter::PropagateDirect(double v)
{
    const bool random = mode == kTrigger && randomizer;
    if (random)
    {
        // A trigger fires on a rise through 0.5, and not while an undo state is applied.
        const double previous = triggerLastValue.exchange(v, std::memory_order_acq_rel);
        // The new value has been stored by the exchange even when nothing fires, so a rise during
        // an undo is used up. A move from 0.2 to 0.7 fires, one from 0.7 to 0.9 does not.
        if (GetProcessUndoSuppression().load(std::memory_order_acquire) > 0 || previous > 0.5 || v <= 0.5)
            return true;
    }
    if (!RefreshExpressionVariables())
        return false;
    bool complete = true;
    const YParameterLink* first = links.IsEmpty() ? nullptr : links[0];
    for (YParameterLink* link : links)
    {
        if (!link->assigned)
            continue;
        double w = v;
        if (random)
        {
            const uint32_t r = YRandomGenerator::DrawUInt32();
            // Each assigned link draws its own number. The factor is 1 / 4294967295, and the
            // largest draw is turned into 0, so w stays below 1.
            w = r == 0xFFFFFFFFu ? 0.0 : double(r) * 2.3283064370807974e-10;
        }
        double f = 0.0;
        if (!link->Map(w, first, true, f))
        {
            complete = false;
            continue;
        }
        // The call stands before the && so that the remaining links are still set after one has
        // failed.
        complete = link->SetTargetValue(f) && complete;
    }
    return complete;
}


bool YMultiParameter::PropagateBanks(double v)
{
    // Splits the position among the banks: with a span of 3, v = 0.6 gives p of about 1.8, so i =
    // 1, r = 2 and f is about 0.8. Interpolating links blend from bank i with f, the others take
    // bank r.
    const double p = v * GetBankSpan();
    const double truncated = std::trunc(p);
    const int32_t i = int32_t(truncated);
    const int32_t r = int32_t(RoundHalfEven(p));
    const double f = p - truncated;
    bool complete = true;
    for (YParameterLink* link : links)
    {
        if (link->assigned)
            complete = link->SetTargetValue(GetBankValue(*link, i, r, f)) && complete;
    }
    return complete;
}

bool YMultiParameter::PropagateXY(const YMultiParameter& yAxis)
{
    // The weights live on the stack: this runs on the audio thread.
    double weights[kMaxBankCount];
    bool complete = true;
    const int32_t banks = std::clamp(bankCount, 1, kMaxBankCount);
    // Uses the announced values of both axes, so the speed and the step count have no effect on an
    // XY pad. The Y value is turned over, and the clamped bank count keeps the weights inside the
    // array.
    ComputeXYBankWeights(banks, value.GetAnnouncedValue(), 1.0 - yAxis.value.GetAnnouncedValue(), weights, nullptr,
                         xyRatioPower);
    for (YParameterLink* link : links)
    {
        if (!link->assigned)
            continue;
        double w = 0.0;
        for (int32_t bank = 0; bank < banks; ++bank)
            w += link->GetBankValue(bank) * weights[bank];
        // The order matters: the power applies to the blended value and the link's shape comes
        // last, as in GetBankValue.
        if (bankValuePower != 1.0)
            w = std::pow(w, bankValuePower);
        w = link->ApplyShape(w);
        complete = link->SetTargetValue(w) && complete;
    }
    return complete;
}

// Splits x exactly as PropagateBanks does, so it gives the value a propagation would set there
// without setting a target.
double YMultiParameter::GetBankValueAt(YParameterLink& link, double x) const noexcept
{
    const double y = GetBankSpan() * x;
    const double truncated = std::trunc(y);
    return GetBankValue(link, int32_t(truncated), int32_t(RoundHalfEven(y)), y - truncated);
}

double YMultiParameter::GetBankValue(YParameterLink& link, int32_t i, int32_t r, double f) const noexcept
{
    // The bank count is held to what the bank values serve, and every index to the banks, so that
    // a count or a value from outside never reads past them.
    const int32_t count = std::clamp(bankCount, 1, kMaxBankCount);
    // Leads an index round the banks: with 4 banks, 4 becomes 0 and -1 becomes 3. The correction
    // is needed because % keeps the sign of a negative index.
    const auto wrap = [count](int32_t k) {
        k %= count;
        return k < 0 ? k + count : k;
    };
    const auto limit = [count](int32_t k) { return std::clamp(k, 0, count); };
    // A multiparameter that may be continuous but has fewer than two steps takes the nearest bank,
    // even on links set to interpolate.
    const bool interpolating = link.interpolate && !(guiAllowSteppedContinuous && stepCount.property.Get() < 2);
    double v = 0.0;
    if (interpolating)
    {
        const int32_t low = cyclicMode ? wrap(i) : limit(i);
        const int32_t high = cyclicMode ? wrap(i + 1) : limit(i + 1);
        // Bank values 0.2 and 0.6 with f = 0.25 give 0.3.
        v = link.GetBankValue(low) + (link.GetBankValue(high) - link.GetBankValue(low)) * f;
    }
    else
    {
        v = link.GetBankValue(cyclicMode ? wrap(r) : limit(r));
    }
    // At a power of 1 the value would not change, so the pow call is saved.
    if (bankValuePower != 1.0)
        v = std::pow(v, bankValuePower);
    if (link.shapeEnabled)
        v = link.ApplyShape(v);
    return v;
}

// --- Block steps ------------------------------------------------------------------------------------

bool YMultiParameter::PrepareBlock()
{
    // Answers whether ProcessBlock has something to do in this block. A pending retry counts in
    // the modes other than meter.
    const bool retry = propagationPending.load(std::memory_order_acquire) && mode != kMeter;
    if (mode == kSwitch || mode == kTrigger)
    {
        const bool running = IsTransitionRunning();
        // While running, this is the end being moved to, otherwise the end rested at; a value that
        // changes sides mid-way therefore turns the transition round.
        const bool high = running ? GetTransitionTarget() > 0.0 : GetTransitionPosition() >= 0.5;
        const double announced = value.GetAnnouncedValue();
        // True when the value and that end disagree: at rest at 0 with the value at 0.8, both
        // sides are false and an upward transition starts.
        if ((announced < 0.5) == high)
        {
            // The value of a switch snaps to 0 or 1 as its transition starts.
            const bool up = value.GetSetValue() >= 0.5;
            // The target holds a direction, 1 or -1, which ProcessBlock multiplies into its step;
            // it is not an end position.
            transitionTarget.store(up ? 1.0 : -1.0, std::memory_order_release);
            transitionRunning.store(true, std::memory_order_release);
            NoteBlockStateChanged();
            value.WriteBothValues(up ? 1.0 : 0.0);
        }
        return IsTransitionRunning() || retry;
    }
    if (mode == kNormal || mode == kBanks)
        return std::fabs(GetLastValue() - value.GetAnnouncedValue()) >= 1e-10 || retry;
    return false;
}

void YMultiParameter::ProcessBlock(int32_t n)
{
    if (mode == kMeter)
        return;
    const double rate = plugin != nullptr ? plugin->GetProcessingSampleRate() : 44100.0;
    const bool retry = propagationPending.load(std::memory_order_acquire);
    if (IsTransitionRunning())
    {
        YTriedLock hold(&linkLock, true);
        // A busy link lock leaves the position where it is, and the next block carries on from
        // there.
        if (!hold.IsHeld())
            return;
        // The lower limit avoids a division by zero, and a switch time of 0 then finishes within
        // one block. At 44100 Hz and 2 s the length is 88200, so a block of 441 samples moves by
        // 0.005.
        const double length = std::max(rate * switchTime.property.Get(), 1e-10);
        const double target = GetTransitionTarget();
        double position = GetTransitionPosition() + double(n) * target / length;
        // The negated comparison also catches NaN, which then ends the transition at 0.
        if (!(position >= 0.0))
        {
            position = 0.0;
            transitionRunning.store(false, std::memory_order_release);
            NoteBlockStateChanged();
        }
        else if (position > 1.0)
        {
            position = 1.0;
            if (mode == kTrigger)
            {
                // A trigger turns back down at the top and lets its value go.
                transitionTarget.store(-target, std::memory_order_release);
                NoteBlockStateChanged();
                value.WriteBothValues(0.0);
            }
            else
            {
                transitionRunning.store(false, std::memory_order_release);
                NoteBlockStateChanged();
            }
        }
        transitionPosition.store(position, std::memory_order_release);
        NoteBlockStateChanged();
    }
    else if (mode == kNormal || mode == kBanks)
    {
        const double announced = value.GetAnnouncedValue();
        const double last = GetLastValue();
        // The value has arrived, so there is work only if an earlier propagation was left pending.
        if (std::fabs(last - announced) < 1e-10)
        {
            if (!retry)
                return;
        }
        else if (speed.property.Get() > 1e-10)
        {
            // The speed is the time in seconds for the full range: 2 s at 44100 Hz with 882
            // samples gives a step of 0.01. The clamp makes the last step land on the announced
            // value instead of passing it.
            const double step = double(n) / (speed.property.Get() * rate);
            lastValue.store(last + std::clamp(announced - last, -step, step), std::memory_order_release);
            NoteBlockStateChanged();
        }
    }
    else if (!retry)
    {
        return;
    }
    // PropagateValue posts the change itself whenever it answers true; after a refusal it has not,
    // so it is posted here.
    if (!PropagateValue(false, false))
        PostValueChanged();
}

namespace
{

// A meter's reading of a target value b (held to 0..1, NaN as 0): the inverse of the mapping from
// Value (low) to MaxValue (high), whatever the link's range mode.
double MeterReading(double b, double low, double high) noexcept
{
    b = std::isnan(b) ? 0.0 : std::clamp(b, 0.0, 1.0);
    // Equal ends would divide by zero, so the meter becomes a switch at that value.
    if (high == low)
        return b >= low ? 1.0 : 0.0;
    // From 0.2 to 0.6 a value of 0.4 reads 0.5. Reversed ends work too: from 0.8 to 0.2, a value
    // of 0.5 gives -0.3 / -0.6 = 0.5.
    return std::clamp((b - low) / (high - low), 0.0, 1.0);
}

} // namespace

// Answers true when the reading moved or could not be taken because of a busy lock, and false when
// it stayed the same or there is nothing to measure. The target read is handed out through
// followed.
CORVALE_BLOCK_CODE bool YMultiParameter::UpdateMeter(const YParameter** followed)
{
    if (followed != nullptr)
        *followed = nullptr;
    if (mode != kMeter || plugin == nullptr)
        return false;
    YParameterLink* source = nullptr;
    // A meter reads just its first assigned link; later ones are ignored.
    for (YParameterLink* link : links)
    {
        if (link->assigned)
        {
            source = link;
            break;
        }
    }
    if (source == nullptr)
        return false;
    // A busy expression lock leaves the meter where it is until the next block. A link that never
    // made an expression has nothing under that lock.
    const bool made = source->expressionMade.load(std::memory_order_acquire);
    YTriedLock hold(made ? &source->expressionLock : nullptr, true);
    if (!hold.IsHeld())
        return true;
    YLinkExpression* expression = made && source->HasActiveExpression() ? source->expression.get() : nullptr;
    if (expression != nullptr)
        RefreshReferences(*expression);
    const YParameter* target = source->GetTarget();
    // With an expression the reading may also depend on its references, so the target alone is not
    // reported as what the meter follows.
    if (followed != nullptr && expression == nullptr)
        *followed = target;
    double b = target != nullptr ? target->GetNormalizedValue() : 0.0;
    // The expression works either on the target's value before the range mapping, or on the
    // finished reading below, where the result is held to 0 to 1.
    if (expression != nullptr && !source->expressionPostProcess)
        b = expression->Evaluate(b);
    double d = MeterReading(b, source->GetValue(), source->GetMaxValue());
    if (expression != nullptr && source->expressionPostProcess)
        d = std::clamp(expression->Evaluate(d), 0.0, 1.0);
    // A reading that did not move has nothing new for the editor: no change event every block.
    const double before = value.GetAnnouncedValue();
    value.WriteBothValues(d);
    if (value.GetAnnouncedValue() == before)
        return false;
    PostValueChanged();
    return true;
}

// Loads in advance what UpdateMeter reads. It stops after the first assigned link because the
// meter uses no other, so the two must change together.
void YMultiParameter::PrefetchBlockReads() const noexcept
{
    platform::PrefetchBytes(&mode, sizeof(mode));
    platform::PrefetchBytes(&plugin, sizeof(plugin));
    platform::PrefetchBytes(&value, sizeof(value));
    platform::PrefetchBytes(links.Data(), sizeof(YParameterLink*) * size_t(links.Count()));
    for (const YParameterLink* link : links)
    {
        platform::PrefetchBytes(&link->assigned, sizeof(link->assigned));
        if (!link->assigned)
            continue;
        platform::PrefetchBytes(&link->targetIndex, sizeof(link->targetIndex));
        platform::PrefetchBytes(&link->expressionMade, sizeof(link->expressionMade));
        platform::PrefetchBytes(&link->value.property, sizeof(link->value.property));
        platform::PrefetchBytes(&link->maxValue.property, sizeof(link->maxValue.property));
        if (const YParameter* target = link->GetTarget())
            platform::PrefetchBytes(target, sizeof(YParameter));
        break;
    }
}

// --- Randomizing ------------------------------------------------------------------------------------

void YMultiParameter::Randomize(bool variation)
{
    if (!guiRandomizable)
        return;
    const uint32_t r = YRandomGenerator::DrawUInt32();
    const double u = r == 0xFFFFFFFFu ? 0.0 : double(r) / 4294967295.0;
    double v = u;
    // A variation moves the value by at most 0.1 either way; 0.95 with u = 0.9 gives 1.03, held to
    // 1.
    if (variation)
        v = std::clamp(value.GetAnnouncedValue() + (0.2 * u - 0.1), 0.0, 1.0);
    WriteValueFromEditor(v);
    // Reads back what the value parameter announces, so the runtime state below matches it and not
    // the raw draw.
    v = value.GetAnnouncedValue();
    // Last value and transition are settled on the new value first. The next block then finds no
    // difference and starts neither a glide nor a transition.
    lastValue.store(v, std::memory_order_release);
    transitionRunning.store(false, std::memory_order_release);
    transitionPosition.store(v >= 0.5 ? 1.0 : 0.0, std::memory_order_release);
    NoteBlockStateChanged();
    UpdateValueIncrements(guiFineControl);
    effectiveStepCount.store(stepCount.property.Get(), std::memory_order_release);
    value.NotifyValueChanged(true, false, true);
    // Forced, so the targets jump to the new value at once whatever the speed is.
    PropagateValue(true, true);
}

} // namespace corvale
