#pragma once

#include "core/strings/YString.h"
#include "io/store/YStoreContext.h"
#include "module/YEvent.h"
#include "plugin/parameters/YAttachmentSlots.h"
#include "plugin/properties/YProperty.h"

#include <atomic>
#include <bit>
#include <cstdint>

namespace corvale
{

class YModulator;
class YParameterBase;
class YParameterControl;
class YParameterOwner;
class YParameterRecord;
class YValueProperty;

// The payload of a parameter's events: the queue (filled in when posted), the parameter, 0.
struct YParameterEventPayload
{
    YEventQueue* queue = nullptr;
    YParameterBase* parameter = nullptr;
    intptr_t reserved = 0;
};

// The payload of the gesture event: as above with the touch's gesture code.
struct YParameterGesturePayload
{
    YEventQueue* queue = nullptr;
    YParameterBase* parameter = nullptr;
    intptr_t reserved = 0;
    intptr_t gesture = 0;
};

using YParameterEvent = YEvent<YParameterEventPayload>;
using YParameterGestureEvent = YEvent<YParameterGesturePayload>;
// A parameter's own events exist from their first subscription: most parameters never get one
// for most of their six events.
using YParameterOnDemandEvent = YOnDemandEvent<YParameterEventPayload>;
using YParameterGestureOnDemandEvent = YOnDemandEvent<YParameterGesturePayload>;

// What the records of the plug-in tables that hold a parameter hear of it (YParameterRecord).
enum class YTableNotice : uint8_t
{
    kChanged,
    kGesture,
    kAutomationRequested,
    kEditRequested,
};

namespace detail
{

// Calls the handler of the notice in each table record of the payload's parameter that hears it,
// oldest first; only the records present when it is called. A YException from a handler is
// swallowed, any other exception logged. Answers whether a handler returned normally.
bool NotifyTableRecords(const YParameterGesturePayload& payload, YTableNotice notice);

} // namespace detail

// A parameter event that the parameter's table records hear as well: they are linked to the
// parameter itself (thousands of parameters sit in tables, and a subscription to each of their
// events would be made and kept for every record), and firing calls them before the subscribers
// of the event. The payload names the parameter whose records hear it.
template <typename Payload, YTableNotice kNotice>
class YParameterTableEvent : public YOnDemandEvent<Payload>
{
public:
    bool ExecuteImmediately(const Payload& payload)
    {
        YParameterGesturePayload notice{payload.queue, payload.parameter, payload.reserved, 0};
        if constexpr (kNotice == YTableNotice::kGesture)
            notice.gesture = payload.gesture;
        const bool heard = detail::NotifyTableRecords(notice, kNotice);
        return YOnDemandEvent<Payload>::ExecuteImmediately(payload) || heard;
    }
};

// The event-carrying value interface of every parameter: a normalised value (0 to 1) that the
// host, the editor, presets and undo read and write, an applied value that processing reads, and
// the events that announce changes. Value operations run on whichever thread calls into the
// plug-in, serialised by the plug-in's locks; the apply step and the applied-value queries also
// run on the audio thread, where they allocate nothing and take no waiting lock.
class YParameterBase : public YEventSubscriber
{
public:
    // Flags bits.
    enum : uint32_t
    {
        kSmoothed = 0x1,
        kImmediate = 0x2,
        kNotListed = 0x4,
        kListed = 0x8,
        kAutomatable = 0x10,
        kInTable = 0x20,
        kMarksOwnerChanged = 0x40,
        kEnabled = 0x400,
        kStored = 0x8000,
        kInPresets = 0x10000,
        kForwardsGestures = 0x20000,
        kFollowsControl = 0x40000,
        kSentWithAll = 0x80000,
        kHasModulator = 0x100000,
        kUsesHostName = 0x200000,
        kStoresAsSection = 0x400000,
        kKeyKeepsLast = 0x800000,
        kKeyKeepsSecondLast = 0x1000000,
        kDefaultFlags = 0x4F85D8,
    };

    YParameterBase() = default;
    YParameterBase(const YParameterBase&) = delete;
    YParameterBase& operator=(const YParameterBase&) = delete;
    ~YParameterBase() override;

    // 1 plain or property, 2 integer, 3 list, 4 toggle, 6 text, 7 switch, 8 section marker.
    virtual int32_t GetKind() const { return 1; }
    virtual YValueProperty* GetProperty() { return nullptr; }
    virtual YString GetDescription() const { return YString(Description); }
    // Moves the applied value (kinds store it first), marks the owner changed and fires Applied.
    // Audio thread.
    virtual void ApplyNormalizedValue(double normalized);
    // Sets the normalised value (kinds store it first) and posts ChangedLater; answers whether
    // the value changed.
    virtual bool SetNormalizedValue(double normalized);
    virtual double GetAppliedNormalizedValue() const { return GetNormalizedValue(); }
    virtual double GetNormalizedValue() const { return 0.0; }
    // The normalised value for readers that take no lock the audio thread waits on (the host's
    // value and text queries): the value as of its last change that posted ChangedLater, or of the
    // owner's last set-up or table build. Any thread.
    virtual double GetShownNormalizedValue() const { return shownValue.load(std::memory_order_relaxed); }
    // Takes the current value as the shown value (where the value is written); a value already
    // shown is not stored again (a set-up publishes every parameter: their lines stay clean).
    void PublishShownValue()
    {
        const double value = GetNormalizedValue();
        if (!SameBits(shownValue.load(std::memory_order_relaxed), value))
            shownValue.store(value, std::memory_order_relaxed);
    }
    // Whether two values are the same bit for bit (a compare before a store that is often
    // redundant: unlike ==, it tells -0 from +0 and takes a NaN for itself).
    static bool SameBits(double a, double b) noexcept
    {
        return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
    }
    static bool SameBits(float a, float b) noexcept
    {
        return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
    }
    virtual void SyncAppliedValue() {}
    virtual void ResetRamp() {}
    virtual double GetDefaultNormalizedValue() const { return 0.5; }
    // 0 for a continuous value.
    virtual int32_t GetStepCount() const { return 0; }
    virtual void Validate() {}
    virtual void Refresh() {}
    virtual void Randomize() {}
    virtual bool ScaleValue(double) { return false; }
    virtual YModulator* GetModulator() const { return nullptr; }
    virtual YString GetName(bool forHost) const;
    virtual bool HasCustomHostName() const { return false; }
    virtual YString GetCustomHostName(bool) const { return {}; }
    virtual YString GetValueText() const { return NormalizedToText(GetNormalizedValue()); }
    virtual YString NormalizedToText(double) const { return {}; }
    // The normalised value of a typed or host text; NaN for a text that is no value of the
    // parameter, which callers refuse. The base reads the number at the text's start (a decimal
    // comma accepted, ParseNumberText).
    virtual double TextToNormalized(const YString& text) const;
    virtual YString GetUnitText() const { return {}; }
    // Stores or loads the value (section mode: the owner stores this parameter alone).
    virtual void Store(YStoreContext&, bool) {}

    // Posts ChangedLater on the process's pending queue when it has a subscriber and no pending
    // payload, so that any number of changes between two GUI ticks give one notification. Never
    // waits: when the event lock is busy, a mark is left that the next post or the owner's GUI
    // tick honours.
    void PostChangedLater() noexcept;
    // How many table records hear this parameter.
    int32_t GetTableRecordCount() const noexcept;

    // Posts when an earlier post found the lock busy; answers whether it did.
    bool PostMissedChange() noexcept;
    bool HasMissedChange() const noexcept { return missedChange.load(std::memory_order_relaxed); }

    uint32_t AddNumber = 0;
    uint32_t Flags = kDefaultFlags;
    YParameterOnDemandEvent ChangedLater;
    YParameterOnDemandEvent Applied;
    YParameterTableEvent<YParameterEventPayload, YTableNotice::kChanged> Changed;
    YParameterTableEvent<YParameterEventPayload, YTableNotice::kEditRequested> EditRequested;
    YParameterTableEvent<YParameterEventPayload, YTableNotice::kAutomationRequested> AutomationRequested;
    YParameterTableEvent<YParameterGesturePayload, YTableNotice::kGesture> GestureRequested;
    YParameterOwner* Owner = nullptr;
    YTinyString ShortName;
    YTinyString Description;
    // Beside missedChange below, so that the two share one word (every parameter carries them).
    uint32_t Index = 0;

protected:
    YParameterEventPayload MakePayload() noexcept { return {nullptr, this, 0}; }
    // The root part of the apply step.
    void ApplyRoot();

private:
    friend class YParameterRecord;
    friend bool detail::NotifyTableRecords(const YParameterGesturePayload& payload, YTableNotice notice);

    std::atomic<bool> missedChange{false};
    // The table records that hear this parameter, oldest first, linked through the records.
    YParameterRecord* firstRecord = nullptr;
    std::atomic<double> shownValue{0.0};
};

// The root of every concrete parameter: names, presentation bits, attachments, the bound editor
// control and the store key.
class YParameter : public YParameterBase
{
public:
    // ViewFlags bits.
    enum : uint8_t
    {
        kVisible = 0x02,
        kGroupHead = 0x08,
        kGenericKey = 0x10,
        kDefaultViewFlags = 0x5E,
    };

    static constexpr int32_t kAttachmentSlots = YAttachmentSlots::kSlotCount;
    static constexpr double kNoUpperLimit = 1.7e308;

    YParameter() = default;
    ~YParameter() override;

    YString GetName(bool forHost) const override;

    // Clears the bound control.
    virtual void DetachControl() { Control = nullptr; }
    // Sets the bound control's enabled and visible states; 0 without a control.
    virtual int32_t UpdateControl();
    virtual void UpdateControlAndGroup() { UpdateControl(); }
    virtual double GetUpperLimit() const { return kNoUpperLimit; }

    // Names the parameter and enters it in its owner's list. The short name "~" keeps the short
    // name, sets the name and takes the parameter out of storing; an empty short name is the
    // name; an empty name leaves both names as they are.
    void Initialize(YParameterOwner* owner, const YString& name, const YString& shortName,
                    const YTinyString& description);
    // Announces a change of the normalised value: through the plug-in's edit path (EditRequested)
    // for a parameter in a table without Immediate unless forced, else by applying it; then
    // Changed when notify, ChangedLater when post.
    void NotifyValueChanged(bool notify, bool force, bool post);
    // The attribute name of the value: "#" (new format) or "parameter", then the short name;
    // section mode with GenericKey strips the short name's trailing digits, keeping the last or
    // second-to-last character when the key flags say so.
    YString GetStoreKey(bool newFormat, bool sectionMode) const;
    // Stores or loads the parameter's own modulator under "MOD" followed by the key.
    void StoreModulator(YStoreContext& context, const YString& key);
    // Prefixes the name ("Band 1" and "Gain" give "Band 1 - Gain"), keeping the former name as
    // the host name when that is still empty.
    void AddNamePrefix(const YString& prefix);

    // Reactions to the bound control: its value changed (with FollowsControl: notify and post),
    // or it was touched (with ForwardsGestures: GestureRequested with the gesture code).
    void ControlValueChanged();
    void ControlTouched(int32_t gesture);

    // Tagged attachment slots; an owned object is deleted when the slot is cleared or the
    // parameter destroyed.
    void SetAttachment(int32_t slot, int32_t tag, YAttachedObject* object, bool owned)
    {
        attachments.Set(slot, tag, object, owned);
    }
    void ClearAttachment(int32_t slot) { attachments.Clear(slot); }
    int32_t GetAttachmentTag(int32_t slot) const noexcept { return attachments.GetTag(slot); }
    YAttachedObject* GetAttachment(int32_t slot) const noexcept { return attachments.Get(slot); }

    // Widest first, so that the small fields share words (every parameter carries them).
    YTinyString Name;
    YTinyString HostName;
    YParameterControl* Control = nullptr;
    uint32_t PresentationNumber = 100;
    uint32_t Colour = 0x00808080;
    int16_t Style = 0;
    uint8_t ViewFlags = kDefaultViewFlags;
    uint8_t ExtraFlags = 0;
    uint8_t PresentationByte = 1;

protected:
    // The common start of every kind's store: false when the parameter is not stored, or is kept
    // out of presets and the document is one.
    bool TakesPartInStore(const YStoreContext& context) const;

private:
    YAttachmentSlots attachments;
};

} // namespace corvale
