#pragma once

#include "core/containers/YArray.h"
#include "core/containers/YSmallVector.h"
#include "core/strings/YString.h"
#include "io/store/YStoreContext.h"
#include "module/YEvent.h"
#include "plugin/parameters/YIntegerParameter.h"

#include <cstdint>

namespace corvale
{

class YAudioPlugin;
class YXMLNode;

// The banks of a modular host's processor: whole stored states of its hosted plug-in, kept as
// element trees (Bank0, Bank1, ... in the processor's element), of which the automatable "Bank"
// parameter selects one. Selecting another bank loads its state into the plug-in and then
// re-applies chosen multiparameters of the host (or of an ancestor), so that macro controls keep
// governing the loaded settings. Banks come only from stored elements; a bank missing there is
// empty. Everything here runs on the GUI or loading thread: the switch follows the parameter's
// deferred change notice, never the block loop.
class YProcessorBanks : public YEventSubscriber
{
public:
    static constexpr int32_t kMaxBankCount = 64;
    // The update level that names the topmost plug-in.
    static constexpr int32_t kTopmostLevel = 2147483647;

    // Sets "Bank" up (step 1, default 0, range 0..1, not stored by the table) and subscribes to
    // its change notice.
    YProcessorBanks();
    ~YProcessorBanks() override;
    YProcessorBanks(const YProcessorBanks&) = delete;
    YProcessorBanks& operator=(const YProcessorBanks&) = delete;

    // The plug-in the banks hold states of and the modular host whose multiparameters (or whose
    // ancestors') a switch re-applies; both outlive the banks.
    void Attach(YAudioPlugin* hostedPlugin, YAudioPlugin* modularHost) noexcept
    {
        plugin = hostedPlugin;
        host = modularHost;
    }

    // "Bank" keeps the range 0 .. max(bank count, 2) - 1, the current bank is brought into
    // 0 .. bank count - 1 and the list grows to the bank count with empty elements; trim also
    // deletes the elements beyond it.
    void Normalise(bool trim);
    // The "Bank" change: with two or more banks, a value other than the current bank becomes the
    // current bank and is loaded.
    void OnBankChanged();
    // Loads the current bank's element into the plug-in, then propagates the multiparameters of
    // the update list (numbers from 1) of the plug-in bank-update-level parents above the host,
    // leaving out those that drive other multiparameters.
    void SwitchToCurrentBank();

    // "BankCount" (a read value limited to 1 .. 64), "CurrentBank", "BankUpdateMP",
    // "BankUpdateLevel", "BankUpdateRoot" (read only), the normalisation with trimming, "Bank"
    // (read straight into the value, without events or range check) and the bank elements.
    void Store(YStoreContext& context);

    // The multiparameter numbers of an update list: comma-separated decimal integers, a leading
    // "-" making one negative, an empty item 0.
    static YSmallVector<int32_t, 8> ParseUpdateList(const YString& text);
    // The plug-in level parents above the start, stopping at one without a parent.
    static YAudioPlugin* FindAncestor(YAudioPlugin& start, int32_t level) noexcept;

    int32_t GetBankCount() const noexcept { return bankCount; }
    int32_t GetCurrentBank() const noexcept { return currentBank; }
    int32_t GetListCount() const noexcept { return banks.Count(); }
    YXMLNode* GetBank(int32_t index) const noexcept { return banks[index]; }

    int32_t bankCount = 1;
    int32_t currentBank = 0;
    // "Bank", bound to its own value.
    YIntegerParameter bankParameter;
    // "BankUpdateMP" and "BankUpdateLevel".
    YString updateList;
    int32_t updateLevel = 0;

private:
    void ClearBanks() noexcept;

    YArray<YXMLNode*> banks;
    YAudioPlugin* plugin = nullptr;
    YAudioPlugin* host = nullptr;
};

} // namespace corvale
