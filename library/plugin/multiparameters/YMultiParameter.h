#pragma once

#include "core/containers/YArray.h"
#include "core/threads/YSharedExclusiveLock.h"
#include "core/strings/YString.h"
#include "core/strings/YStringArray.h"
#include "io/store/YStoreContext.h"
#include "plugin/multiparameters/YMultiParameterEditorParts.h"
#include "plugin/multiparameters/YMultiParameterStepCount.h"
#include "plugin/multiparameters/YMultiParameterStoredNames.h"
#include "plugin/multiparameters/YMultiParameterValue.h"
#include "plugin/multiparameters/YParameterLinkOwner.h"
#include "plugin/parameters/YPropertyParameter.h"
#include "plugin/parameters/YToggleParameter.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace corvale
{

class YAudioPlugin;
class YEnvelopeEvaluator;
class YParameter;
class YParameterControl;
class YValueListProperty;
class YXMLNode;
class YValueExpression;

// Attaches a value popup of the kind to an editor control; the editor installs it. The popup then
// belongs to the control.
using YValuePopupHook = void (*)(YParameterControl* control, YValuePopupKind kind);
// Installs the hook (null removes it) and answers the one before.
YValuePopupHook SetValuePopupHook(YValuePopupHook hook) noexcept;

// A macro control of a plug-in: one automatable value from 0 to 1 ("Value") that drives any
// number of other parameters of the same plug-in through its links. The plug-in creates its
// multiparameters with its features and keeps them in an array whose position is the index; the
// Value parameters are the plug-in's first parameters, in index order, so a parameter index below
// the multiparameter count names a multiparameter.
//
// Modes: Normal (the value goes to the links, gliding at "Speed"), Switch and Trigger (the value
// runs a transition of "Switch time"; a trigger falls back to 0 by itself), Banks (every link
// holds one value per bank and the value selects between them; with "XYPad4Banks" this
// multiparameter and the next one form an XY pad) and Meter (the value follows the first target).
//
// Threads: settings change on the GUI or loading thread. PropagateValue runs on whichever thread
// changed the value, and on the audio thread from the block steps (PrepareBlock, UpdateMeter,
// ProcessBlock) and host automation; there it only tries its locks (a propagation that could not
// run is retried at the next block), allocates nothing and posts editor notices without waiting.
// The values that threads share (the Value's two copies, the last value, the transition state)
// are atomic.
// A multiparameter's mode: an int32_t whose every write tells the owning plug-in that the block
// steps may have something new to do (see YMultiParameter::NoteBlockStateChanged).
class YMultiParameterMode
{
public:
    explicit YMultiParameterMode(YMultiParameter& owner) noexcept : owner(owner) {}
    operator int32_t() const noexcept { return value; }
    YMultiParameterMode& operator=(int32_t newValue) noexcept;
    YMultiParameterMode& operator=(const YMultiParameterMode& other) noexcept { return *this = other.value; }

private:
    YMultiParameter& owner;
    int32_t value = 0;
};

class YMultiParameter : public YParameterLinkOwner
{
public:
    enum Mode : int32_t
    {
        kNormal = 0,
        kSwitch = 1,
        kTrigger = 2,
        kBanks = 3,
        kMeter = 4,
    };
    // The bank values a link holds; a bank count of at most 128 keeps the read of bank i + 1
    // inside them.
    static constexpr int32_t kMaxBankCount = 128;
    // The colour that means "none set".
    static constexpr uint32_t kNoColor = 0x808080;

    // Builds the settings and the owner part for the plug-in (which may be null in tests of the
    // object alone), then returns every setting to its default (ResetSettings).
    YMultiParameter(YAudioPlugin* owner, int32_t index);
    ~YMultiParameter() override;

    // --- Settings ---------------------------------------------------------------------------------
    // Deletes the links and returns every setting to its default (a new preset, an initial state).
    virtual void ResetSettings();
    // Called at each locked set-up of the plug-in: the glide and the transition settle at the
    // announced value, the value increments and the effective step count are computed again.
    void ResetRuntimeState();
    // The same steps, after the settings were loaded and when an A/B state is applied.
    void ResetTransition() { ResetRuntimeState(); }
    // Empties both bank-name lists, 4 banks, not cyclic.
    void ResetBanks();
    // Sizes both bank-name lists to the bank count.
    void ResizeBankNames();
    // Names the Value "Param " followed by index + 1.
    void UpdateValueName();
    // The "Group" text after its first '#', the whole text without one.
    YString GetGroupName() const;
    // Binds every link to the plug-in and the link lock, then derives the Value's sub-block and
    // apply-at-once flags from the enabled links' targets.
    bool BindLinks() override;
    // The owner's step; a new block of exposed link settings propagates the value again whenever
    // one of its parameters is applied (a host edit of "Parameter 3 Range" re-applies the value).
    bool UpdateExposedParameters() override;

    // --- Propagation ------------------------------------------------------------------------------
    // Maps the value through every enabled link and sets the targets, then announces, posts the
    // editor notice and propagates the dependents. Answers whether the propagation ran (also
    // through the XY partner); false when it was skipped: re-entered (this breaks cycles), a
    // meter, switched off, or a lock was busy (then it is retried at the next block).
    virtual bool PropagateValue(bool notify, bool force);
    // Adds a multiparameter index to the dependents (re-propagated after this one) unless it is
    // there already; answers whether it was added.
    bool AddDependent(int32_t dependent);
    void ClearDependents();
    int32_t GetDependentCount() const;

    // --- Block steps (audio thread) ---------------------------------------------------------------
    // Once per host block while the plug-in's multiparameters need it: starts Switch and Trigger
    // transitions; answers whether the value moves in this block.
    bool PrepareBlock();
    // Once per sub-block while a meter runs: a meter follows its first enabled link's target.
    // Answers whether the reading moved (or could not be taken this time); followed receives the
    // target when the reading is the target's value alone (no expression), else null.
    bool UpdateMeter(const YParameter** followed = nullptr);
    // Brings into the cache what UpdateMeter reads on the heap: this multiparameter's mode, value
    // and link list, its first assigned link and that link's target. For the end of a set-up, whose
    // passes over every parameter evict them; called where UpdateMeter could run (the processing
    // lock held).
    void PrefetchBlockReads() const noexcept;
    // Once per sub-block while something moves: moves the transition or the glide by n samples at
    // the internal rate and propagates.
    void ProcessBlock(int32_t n);
    // Whether a propagation was skipped because a lock was busy and is still owed.
    bool IsPropagationPending() const noexcept { return propagationPending.load(std::memory_order_acquire); }
    // Tells the plug-in that something its block steps read (the mode, the Value's copies, the
    // last value, the transition, a pending propagation) changed, so that its next block walks
    // the multiparameters again. Any thread; allocates nothing.
    void NoteBlockStateChanged() const noexcept;

    // --- Banks ------------------------------------------------------------------------------------
    // A link's value at a position x of the value range, and at bank index i (truncated), r
    // (rounded) with fraction f.
    // No clamping: the target holds its own range. (The shape evaluator keeps a cache, so the link
    // is not const.)
    double GetBankValueAt(YParameterLink& link, double x) const noexcept;
    double GetBankValue(YParameterLink& link, int32_t i, int32_t r, double f) const noexcept;

    // --- Randomizing ------------------------------------------------------------------------------
    // A random value (or, with variation, the value moved by up to 0.1 either way), taken at once
    // and propagated. Only while "GUIRandomizable" is set.
    void Randomize(bool variation);

    // --- Texts ------------------------------------------------------------------------------------
    // The text of a normalised value x by "ValueMode" ("Off" first where asked; a text asked for
    // while one is being made on this object is the plain percentage).
    YString GetValueText(double x);
    // The normalised value of a typed text (not always held to 0..1); 0 when asked while a parse
    // runs on this object.
    double ParseValueText(const YString& text);
    // The display mapping of the first link: shape, inversion and range mapping, no expression; x
    // itself in Banks mode.
    double MapThroughFirstLink(double x) const;
    // The popup a control of the Value gets from the unit of the current text, handed to the
    // installed hook.
    static YValuePopupKind ChooseValuePopup(const YString& text);
    void CreateValuePopup(YParameterControl* control);
    // The panel of the Value's text entry. "By first parameter" shows the first target's texts,
    // so the entry offers that target's panel at every value (a frequency's note panel at its
    // "Off" end too); otherwise, and without a target, the Value's own by the unit of its text.
    YValuePopupRequest GetValuePopup() const;
    // The name of a bank (any index, taken modulo the bank count); empty without names.
    YString GetBankName(int32_t bank) const;
    // The bank span of a value: the bank count, less one unless cyclic.
    double GetBankSpan() const noexcept;

    // --- What the plug-in asks ----------------------------------------------------------------------
    YMultiParameterValue& GetValueParameter() noexcept { return value; }
    const YMultiParameterValue& GetValueParameter() const noexcept { return value; }
    int32_t GetIndex() const noexcept { return index; }
    YAudioPlugin* GetPlugin() const noexcept { return plugin; }
    // Offers the Value to hosts or hides it.
    void SetHostVisible(bool visible) noexcept;
    // Whether it holds anything worth storing: a spacer, a meter, a name, dependents or an
    // enabled link.
    bool IsInUse() const;

    // --- Stored form (YMultiParameterStore.cpp) ------------------------------------------------------
    // The first pass over the multiparameter's element: every setting key in its fixed order, in
    // both directions. A load replaces every setting the element names, loads the default of
    // every missing one and resets the settings of other modes; older editor-mode keys are read.
    void Store(YStoreContext& context);
    // The second pass on the same element: the links (StoreLinks); after a load the run-time state
    // is reset from the loaded value. Neither pass propagates.
    void StoreParameters(YStoreContext& context);
    // The links as "Parameter" children, each with its bank values (Banks and Meter modes, the
    // bank count held to 1..128); a load replaces them under the link lock and binds them. Also
    // the form of the multiparameter's own presets.
    bool StoreLinks(YStoreContext& context) override;

    // --- Registration and preset values (YMultiParameterPresets.cpp) ---------------------------------
    // Enters the Value in the plug-in's table under its own name ("Param " + index + 1), then,
    // under "MultiParameters - Param n", the settings that links, stores and name look-ups find:
    // "Enabled", "Visible" and, unless the plug-in turned them off, the exposed link settings,
    // "Switch time", "Speed" and "Step count". Only the Value is offered to hosts.
    void RegisterParameters(YAudioPlugin& target);
    // Writes the Value's normalised value (quantised) as the preset element's attribute named
    // index + 1, when the multiparameter is storable in that kind of document.
    void StoreToPreset(YXMLNode& preset, bool inPresets) const;
    // Reads it back: the value is set and announced (which propagates), or the default value when
    // the element has no such attribute; values, when given, receives the value at the index. A
    // locked multiparameter (its preset lock set) and one not storable there are left alone; a
    // randomizing trigger is not fired.
    void LoadFromPreset(YXMLNode& preset, double* values, bool inPresets);

    // --- Names, help texts and value lists (YMultiParameterNames.cpp) --------------------------------
    // "Name" for hosts and lists: the long form "Group -> Name", the short form "Name (Group)"
    // (empty for a name that begins with "*"); the group part only when there is a group. Empty
    // without a name.
    YString GetCustomName(bool longForm) const;
    // The help text in formatted-text mark-up, from "Info": a "#name" text is the shared resource
    // text of that name; a text without tags has its line feeds turned into paragraph marks. An
    // order list shows what follows its caption (from the first "<"; nothing without one).
    YString GetDescription() const;
    // Whether the editor shows a continuous control; false for switches, triggers and bank lists.
    bool IsContinuous() const;
    // The selectable positions of a list control: the bank labels (or numbers) in Banks mode,
    // else the value texts of the steps (at least two). When the items are empty they are filled
    // and a new list property put in the slot; otherwise the slot's property is returned.
    YValueListProperty* BuildValueList(YStringArray& items, std::unique_ptr<YValueListProperty>& slot);

    // Another multiparameter's lock state (set by the editor's lock element): while that byte is
    // set, loading a preset leaves this multiparameter as it is. Not owned; null: not locked.
    const int8_t* presetLock = nullptr;
    // Set while this multiparameter, used as a lock, holds its targets (the lock switch edits it).
    int8_t lockState = 0;
    // The compact form (one double per multiparameter): the announced value; whether a loaded
    // value may replace it (not a trigger whose transition runs, and its store switch for the kind
    // of document on); taking a loaded value (held in the range, set and announced).
    double GetCurrentValue() const noexcept { return value.GetAnnouncedValue(); }
    bool AcceptsLoadedValue(bool presetDocument) const noexcept;
    void SetLoadedValue(double loaded) noexcept;
    // Writes both values as the editor's own moves do (a toggle, a random value): under the
    // plug-in's parameter lock, which the block and a host's change hold while they write them.
    void WriteValueFromEditor(double newValue);
    // The value indicators of the editor: 0 follows the set value, 1 its own cell.
    double GetIndicatorValue(int32_t which) const noexcept
    {
        return which == 0 ? value.GetSetValue() : indicatorValue;
    }

    // --- Run-time state (shared between threads) ---------------------------------------------------
    double GetLastValue() const noexcept { return lastValue.load(std::memory_order_acquire); }
    bool IsTransitionRunning() const noexcept { return transitionRunning.load(std::memory_order_acquire); }
    double GetTransitionPosition() const noexcept { return transitionPosition.load(std::memory_order_acquire); }
    double GetTransitionTarget() const noexcept { return transitionTarget.load(std::memory_order_acquire); }
    void SetTransitionPosition(double position) noexcept
    {
        transitionPosition.store(position, std::memory_order_release);
        NoteBlockStateChanged();
    }
    int32_t GetEffectiveStepCount() const noexcept { return effectiveStepCount.load(std::memory_order_acquire); }

    // --- Setting parameters --------------------------------------------------------------------------
    YToggleParameter enabled;
    YToggleParameter visible;
    YMultiParameterValue value;
    YTimeParameter speed;
    YTimeParameter switchTime;
    YMultiParameterStepCount stepCount;

    // --- Settings ------------------------------------------------------------------------------------
    // The texts are small strings (16 bytes; a longer text in a shared block): most
    // multiparameters leave them empty.
    YTinyString name;
    YTinyString group;
    YTinyString info;
    YMultiParameterMode mode{*this};
    bool randomizer = false;
    bool actLikeRandomizer = false;
    bool xyPad4Banks = false;
    double xyRatioPower = 3.0;
    double bankValuePower = 1.0;
    bool cyclicMode = false;
    int32_t bankCount = 4;
    // "BankName" and "BankNameCheck" (a second label the bank lists show when not empty). Small
    // strings: most banks have no name, and every multiparameter holds a row of each.
    YArray<YTinyString> bankNames;
    YArray<YTinyString> bankNameChecks;
    // Selects the value display; the Expression display (9) gets its template object first.
    // Loading or GUI thread.
    void SetValueMode(int32_t mode);
    // Value display: "ValueMode" (0 Percents ... 9 Expression; set through SetValueMode), the
    // "Off" switches and the template of the Expression mode with its inverse.
    int32_t valueMode = 0;
    bool minIsOff = false;
    bool maxIsOff = false;
    bool originIsOff = false;
    YTinyString vmExpression;
    YTinyString vmExpressionToValue;

    // Editor options, stored under their "GUI..." keys.
    int32_t guiEditorMode = 0;
    int32_t guiPanelType = 0;
    bool guiSameRow = false;
    bool guiSeparateCollapse = false;
    bool guiCollapsed = false;
    bool guiResizable = true;
    bool guiResizableY = false;
    bool guiShowName = true;
    bool guiAllowSteppedContinuous = false;
    bool guiFineControl = false;
    bool guiAdvanced = false;
    bool guiRandomizable = true;
    bool machineLearningEnable = true;
    bool guiFuncDisabled = false;
    bool storable = true;
    bool storableInPresets = true;
    bool controlsMPs = false;
    bool generateDoc = true;
    uint32_t guiColor = kNoColor;
    uint32_t guiGroupColor = kNoColor;
    int32_t guiSelectedTab = 0;

    // --- Editor record (YMultiParameterEditor.cpp) -------------------------------------------------
    // The editor fills the record while it builds this multiparameter's controls; these hooks
    // keep the controls in step with the settings. GUI thread; each tolerates an empty record.
    //
    // Forgets the controls (the window owns them), the selector, the enabling multiparameter, the
    // panel, the XY partner and the meters; deletes the owned objects and the menu list value.
    // Called for every multiparameter when the editor's contents are destroyed or rebuilt.
    void DestroyControls();
    // Enables and shows the controls by "Enabled", "Visible", GUIAdvanced, the enabling
    // multiparameter and hide-on-bypass, moves the selector to the value's position, and after a
    // visibility change refits the panel and recomputes the editor's layout.
    void UpdateControls();
    // The click of a switch bound to the multiparameter: Trigger sets 1, other modes flip at 0.5;
    // a randomizing trigger without switch time fires as one pulse under the plug-in's locks.
    void Toggle();
    // The selector took a new position: the value follows it and is announced.
    void OnSelectorChanged();
    // A slider element's value changed: propagates and announces the value.
    void OnSliderChanged();
    // Fills an order control from "Info" ("item#colour*link;..." then the help from the first
    // "<"); false, leaving the control alone, when "Info" is empty. At most kMaxItems items.
    bool SetupOrderControl(YMultiParameterOrderList& order);
    // The list value that menu boxes show (the step texts, or the bank names in Banks mode),
    // made on first request and kept until DestroyControls; its index follows the value.
    YValueListProperty* GetMenuValue();
    // The help text of the editor's controls (the description).
    YString GetHelpText() const { return GetDescription(); }
    // Appends a meter to the up or the down list and gives that list (every meter in it) the two
    // colours.
    void AddMeter(YMultiParameterMeter* meter, bool down, uint32_t first, uint32_t second);

    // The editor's controls of this multiparameter (not owned), the GUI objects it owns (deleted
    // with the record), the selector (may be null), the multiparameter whose value enables this
    // one's controls (the panel switch link, may be null) and the panel that holds them (may be
    // null).
    YArray<YParameterControl*> editorControls;
    YObjectArray<YAttachedObject> editorObjects;
    YMultiParameterSelector* selector = nullptr;
    YMultiParameter* enablingMultiParameter = nullptr;
    YMultiParameterPanel* panel = nullptr;
    // The skin's "hideonbypass": the controls are hidden while the plug-in is bypassed.
    bool hideOnBypass = false;
    // The other axis's parameter while this multiparameter is bound to an editor XY pad.
    YParameter* xyPartner = nullptr;
    // The meter elements fed by this multiparameter, and their colours.
    YArray<YMultiParameterMeter*> upMeters;
    YArray<YMultiParameterMeter*> downMeters;
    uint32_t upMeterColors[2] = {0xFF000000u, 0xFF000000u};
    uint32_t downMeterColors[2] = {0xFF000000u, 0xFF000000u};

protected:
    // Parts of the stored form: the editor mode with its older keys, the banks.
    void StoreEditorMode(YStoreContext& context, bool compact);
    void StoreBanks(YStoreContext& context);

    // The value a propagation uses by mode (Normal and Banks move the last value), quantised.
    double ChooseValue(bool force) noexcept;
    // The paths of a propagation, under the plug-in lock and the link lock: Normal, Switch and
    // Trigger link by link; the bank path and the XY path of Banks mode. Each answers false when a
    // link's expression lock was busy (that link then keeps its value until the retry).
    bool PropagateDirect(double v);
    bool PropagateBanks(double v);
    bool PropagateXY(const YMultiParameter& yAxis);
    // Refreshes the references of every enabled link expression (mpN: that multiparameter's set
    // value; pN: the current value of link N's target) before any target is set; false when an
    // expression lock was busy.
    bool RefreshExpressionVariables();
    // The same for one expression, whose lock the caller holds.
    void RefreshReferences(YLinkExpression& expression) const noexcept;
    // A propagation could not take a lock: the plug-in runs it again at its next block.
    void MarkPropagationPending() noexcept;
    // The previous multiparameter when this one is the Y axis of its XY pad, else null.
    YMultiParameter* GetXYPartner() const noexcept;
    // The next multiparameter when this one is the X axis of an XY pad, else null.
    YMultiParameter* GetXYAxisY() const noexcept;
    // The value increments of the Value; with the fine switch the small one is a tenth.
    void UpdateValueIncrements(bool fine) noexcept;
    // Stepping is suspended (0) while the editor and the plug-in allow stepped values to move
    // continuously; otherwise the "Step count".
    void UpdateEffectiveStepCount() noexcept;
    // Posts the Value's deferred change without waiting.
    void PostValueChanged() noexcept;
    // The handler of the Value's immediate change.
    void OnValueParameterChanged(const YParameterEventPayload& payload);
    void OnSettingChanged(const YParameterEventPayload& payload);

    int32_t index = 0;
    // Second value indicator's own cell.
    double indicatorValue = 1.0;

    std::atomic<double> lastValue{0.5};
    std::atomic<bool> transitionRunning{false};
    std::atomic<double> transitionPosition{0.0};
    std::atomic<double> transitionTarget{0.0};
    std::atomic<double> triggerLastValue{0.0};
    std::atomic<int32_t> effectiveStepCount{1};
    // 1 while PropagateValue runs on this object.
    std::atomic<int32_t> propagating{0};
    // Set when a propagation found a lock busy; the next block propagates again.
    std::atomic<bool> propagationPending{false};

    // Indices of the multiparameters to propagate after this one, with their lock.
    YArray<int32_t> dependents;
    mutable YSharedExclusiveLock dependentsLock;

    // "By first parameter": the first target's text of the mapped value; the first target's value
    // of a typed text; the bank position whose first-link value gives it (false when none does).
    YString FirstParameterText(double x) const;
    double FirstTargetValueOf(const YString& text) const;
    // The position whose first-link value is the target value t; a t at or beyond the value of an
    // end (a frequency typed below the range the link covers) gives that end itself.
    double InvertFirstLink(double t) const;
    bool FindFirstParameterBank(const YString& text, double& found) const;
    // A switch whose first link inverts an on/off parameter (an effect's bypass): its texts
    // "On" and "Off" say the switch's state, the opposite of the target's.
    bool SwitchesInvertedOnOff() const;

    // The template object of the Expression display, made by the SetValueMode that selects that
    // display, before the mode shows (never on the first text asked for, where two threads could
    // make it at once); most multiparameters never show one. The re-entry marks of the text and
    // parse routines.
    std::unique_ptr<YValueExpression> valueExpression;
    // The menu list value and its item texts (GetMenuValue).
    YStringArray menuItems;
    std::unique_ptr<YValueListProperty> menuValue;
    std::atomic<int32_t> textReentry{0};
    std::atomic<int32_t> parseReentry{0};
    // Held while GetValuePopup asks the first target: multiparameters whose first targets are
    // each other's Values ask no further round.
    mutable std::atomic<int32_t> popupReentry{0};
};

// How well a typed text matches a bank name: containment either way scores by length (minus
// both lengths for the closer fit), else the sum over the name's words of their longest beginnings
// found in the text.
int32_t MatchTextScore(const YString& name, const YString& text);
// The length of the longest beginning of the word (at wordStart, wordLength long, in text) that
// occurs in other, ASCII letters compared without case.
int32_t LongestWordMatch(const YString& text, int32_t wordStart, int32_t wordLength, const YString& other);
// The input in [a, b] whose shaped value is t (within the value tolerance, or to the position
// tolerance): bisection that suits rising and falling shapes.
double InvertEnvelopeShape(double t, double a, double b, YEnvelopeEvaluator& shape, double valueTolerance,
                           double positionTolerance);

} // namespace corvale
