#pragma once

#include "core/containers/YArray.h"
#include "core/threads/YCriticalSection.h"
#include "core/threads/YLockable.h"
#include "core/threads/YSharedExclusiveLock.h"
#include "core/strings/YString.h"
#include "io/store/YStoreContext.h"
#include "module/YEvent.h"
#include "plugin/YPluginSharedRecord.h"
#include "plugin/parameters/YAttachmentSlots.h"
#include "presets/YPresetTarget.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace corvale
{

class YMIDIOutputSink;
class YModule;
class YParameter;
class YParameterOwner;

// What a plug-in is created from: its product's module (not owned), the product name and the
// category.
struct YPluginCreateInfo
{
    YModule* module = nullptr;
    YString productName;
    YString category;
};

// The payload of the owner event.
struct YOwnerEventPayload
{
    YEventQueue* queue = nullptr;
    YParameterOwner* owner = nullptr;
    intptr_t value = 0;
};
using YOwnerEvent = YEvent<YOwnerEventPayload>;

// The object whose parameters are entered in its list by their set-up (a plug-in, a processor):
// the list in definition order, which is what the owner stores and loads, the mark that its
// settings changed, and the identity and locks of the plug-in built on it. The list is filled
// while the owner is built, before other threads use it; the locks are taken in the order
// processing lock, then parameter lock (a plug-in's table lock joins that order as
// YAudioPluginBase says).
class YParameterOwner : public YPresetTarget
{
public:
    enum : uint32_t
    {
        // Set by the parameters' apply step (any thread).
        kSettingsChanged = 0x1,
    };
    // State bits A.
    enum : uint8_t
    {
        kDefinedAsChild = 0x01,
        kStateADefault = 0x10,
        kModularHostFamily = 0x40,
        kAttachedChild = 0x80,
    };
    // State bits B.
    enum : uint8_t
    {
        kUsesSharedExclusiveLocks = 0x01,
        kAdoptsParentRecords = 0x02,
        kDeferredSetupPending = 0x04,
        kStateBDefault = 0x02,
    };
    static constexpr int32_t kIdentifierTextCount = 5;

    // An owner without identity (parameter tests, stand-alone groups).
    YParameterOwner();
    // A plug-in's owner part: module, name and category from the record, the type identifiers set
    // from the product name.
    explicit YParameterOwner(const YPluginCreateInfo& record);
    YParameterOwner(const YParameterOwner&) = delete;
    YParameterOwner& operator=(const YParameterOwner&) = delete;
    ~YParameterOwner() override;

    // --- Virtual operations of every plug-in ------------------------------------------------
    virtual void Initialize() {}
    // Frees the owned list.
    virtual void Shutdown() { FreeParameterList(); }
    virtual void DeferredSetup() {}
    // Stores or loads the owner's state: its parameters.
    virtual void Store(YStoreContext& context) { StoreParameters(context); }
    virtual void StoreSettings(YStoreContext& context) { Store(context); }
    virtual void OnSettingsLoaded() {}
    virtual void RefreshEditor() {}
    virtual void StoreAll(YStoreContext& context) { Store(context); }
    // Stores or loads one parameter and the parameters of its section; false when the parameter
    // is not in the owned list.
    virtual bool StoreParameter(YParameter* parameter, YStoreContext& context);
    virtual YString GetExtraName() const { return {}; }
    // The first identifier text.
    virtual YString GetTypeName() const { return identifierTexts[0]; }
    virtual void RepaintEditor() {}
    virtual void RelayoutEditor() {}

    // --- Owned list -----------------------------------------------------------------------------
    // Appends a parameter to the list (the owner does not delete it).
    void AddOwnedParameter(YParameter* parameter);
    // Takes a parameter out of the list (before its creator deletes it); nothing when absent.
    void RemoveOwnedParameter(const YParameter* parameter) noexcept;
    const YArray<YParameter*>& GetOwnedParameters() const noexcept { return ownedParameters; }
    // The parameters of the owned list that carry a modulator (HasModulator), in the order they
    // got one: the per-block modulation step walks these, not the whole list.
    const YArray<YParameter*>& GetModulatedParameters() const noexcept { return modulatedParameters; }
    // A parameter got its modulator: enters it in the modulated list when the owner holds it.
    void NoteModulatorCreated(YParameter* parameter);
    // Empties the list and frees its storage.
    void FreeParameterList() noexcept
    {
        ownedParameters.Clear(false, true);
        modulatedParameters.Clear(false, true);
    }
    // Sets or clears MarksOwnerChanged on every parameter of the list.
    void SetTracksChanges(bool on) noexcept;

    void MarkSettingsChanged() noexcept { ownerFlags.fetch_or(kSettingsChanged, std::memory_order_relaxed); }
    void ClearSettingsChanged() noexcept { ownerFlags.fetch_and(~uint32_t(kSettingsChanged), std::memory_order_relaxed); }
    bool AreSettingsChanged() const noexcept
    {
        return (ownerFlags.load(std::memory_order_relaxed) & kSettingsChanged) != 0;
    }

    // Stores or loads every stored parameter of the list into the context's element. Storing
    // writes the key-format marker "#" (8-bit 1); loading reads "#" keys when the element
    // carries the marker with an odd value, else the older "parameter" keys.
    void StoreParameters(YStoreContext& context);
    // Storing writes the key-format marker "#" (8-bit 1); loading reads which key form the
    // element uses into the context.
    static void MarkStoreForm(YStoreContext& context);

    // Posts the change notifications that parameters could not post because the event lock was
    // busy at the time (the audio thread never waits for it). Run by the editor's timer tick.
    void PostMissedChanges();

    // --- Identity -------------------------------------------------------------------------------
    // Sets every identifier text to the type identifier and the category text to the category.
    void SetPluginType(const YString& typeIdentifier, const YString& categoryText);
    YModule* GetModule() const noexcept { return module; }
    const YString& GetName() const noexcept { return name; }
    const YString& GetCategory() const noexcept { return category; }
    const YString& GetCategoryText() const noexcept { return categoryText; }
    const YString& GetIdentifierText(int32_t index) const noexcept { return identifierTexts[index]; }

    // --- Locks ----------------------------------------------------------------------------------
    // The parameter and processing locks; an attached child uses its parent's.
    YLockable& GetParameterLock() const noexcept { return *parameterLock; }
    YLockable& GetProcessingLock() const noexcept { return *processingLock; }
    YCriticalSection& GetEditorLock() noexcept { return editorLock; }
    // Grants the calling thread a pass of the owner's own processing and parameter locks, or
    // revokes it (YCriticalSection::GrantPass): for a holder that works, on that thread, on a
    // part of the plug-in family it has set aside (IsSetAside) while the blocks hold the locks
    // for the rest. False, with nothing granted, for an owner on another's locks or on
    // shared/exclusive ones, which have no passes.
    bool GrantLockPass() noexcept;
    void RevokeLockPass() noexcept;

    // Set aside: the owner's holder works on its state off the audio thread (the modular host's
    // worker sets a processor up) while the blocks and other threads leave it alone, and values
    // that reach its parameters meanwhile wait (a macro's propagation is retried, host changes
    // stay kept). Changed only where the topmost plug-in's block locks are held; read anywhere.
    bool IsSetAside() const noexcept { return setAside.load(std::memory_order_acquire); }
    void MarkSetAside(bool on) noexcept { setAside.store(on, std::memory_order_release); }

    YPluginSharedRecord& GetSharedRecord() const noexcept { return *sharedRecord; }
    YPluginSharedRecord& GetEditorSharedRecord() const noexcept { return *editorSharedRecord; }
    // Creates the first shared record's host-side table when it has none yet.
    YHostSideTable& EnsureHostSideTable();

    YAttachmentSlots& GetLinkSlots() noexcept { return linkSlots; }

    uint8_t stateBitsA = kStateADefault;
    // Atomic: a store or load on the host's thread raises the deferred set-up request while the
    // audio thread's block serves and clears it, and a plain byte would lose one side's bits.
    std::atomic<uint8_t> stateBitsB{kStateBDefault};
    // Fired deferred at the end of every set-up when it has subscribers.
    YOwnerEvent OwnerEvent;

protected:
    // Replaces both locks by new ones of the kind (the old ones are deleted); for an owner that
    // uses its own locks.
    void ReplaceOwnLocks(bool sharedExclusive);
    // Points the locks and shared records at another owner's (an attached child uses its
    // parent's); the own objects stay for the owner's life.
    void UseLocksOf(const YParameterOwner& other) noexcept;
    // Points the locks and shared records back at the owner's own (a child whose parent goes).
    void RestoreOwnResources() noexcept;
    void UseSharedRecord(YPluginSharedRecord* first) noexcept { sharedRecord = first; }
    void UseEditorSharedRecord(YPluginSharedRecord* second) noexcept { editorSharedRecord = second; }

    YString identifierTexts[kIdentifierTextCount];
    // The sink of the MIDI this object generates; set by the plug-in base to its own.
    YMIDIOutputSink* midiOutputSink = nullptr;

private:
    YArray<YParameter*> ownedParameters;
    YArray<YParameter*> modulatedParameters;
    std::atomic<uint32_t> ownerFlags{0};
    YPluginSharedRecord ownSharedRecord;
    YPluginSharedRecord* sharedRecord = &ownSharedRecord;
    YPluginSharedRecord* editorSharedRecord = &ownSharedRecord;
    YCriticalSection editorLock;
    // The owner's own locks: critical sections, or shared/exclusive locks once asked for.
    std::unique_ptr<YCriticalSection> ownParameterSection;
    std::unique_ptr<YCriticalSection> ownProcessingSection;
    std::unique_ptr<YSharedExclusiveLock> ownParameterShared;
    std::unique_ptr<YSharedExclusiveLock> ownProcessingShared;
    YLockable* parameterLock = nullptr;
    YLockable* processingLock = nullptr;
    std::atomic<bool> setAside{false};
    YModule* module = nullptr;
    YString name;
    YString category;
    YString categoryText;
    YAttachmentSlots linkSlots;
};

} // namespace corvale
