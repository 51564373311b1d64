// The parameter table of YAudioPluginBase: adding records, building, clearing and lookups.

#include "plugin/YAudioPluginBase.h"

#include "core/strings/JoinNameParts.h"
#include "core/strings/YBuffer.h"
#include "core/YErrorReporting.h"
#include "core/strings/YFormatter.h"
#include "core/threads/YScopedLock.h"
#include "module/YEvent.h"
#include "plugin/parameters/YSwitchParameter.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

namespace corvale
{
namespace
{

constexpr int32_t kPanelHeadKind = 7;

// Switch flags of a panel head that the grouping reads: a head with 0x08 set closes its group
// instead of opening one.
constexpr uint8_t kClosesGroup = 0x08;

} // namespace

YParameterRecord& YAudioPluginBase::AppendRecord(YParameter* parameter, const YString& fullName, bool borrowed)
{
    return AppendNamedRecord(parameter, nameSet.Add(fullName), borrowed);
}

YParameterRecord& YAudioPluginBase::AppendNamedRecord(YParameter* parameter, const char* storedName, bool borrowed)
{
    std::unique_ptr<YParameterRecord> record(TakeSpareRecord(parameter, borrowed));
    if (record == nullptr)
        record = std::make_unique<YParameterRecord>();
    record->parameter = parameter;
    record->plugin = this;
    record->borrowed = borrowed;
    record->name = storedName;
    {
        // A search on another thread may be making its lookups from the records.
        YScopedLock lookupHold(lookupLock);
        records.Add(record.get());
        EnterInLookups(*record);
    }
    // A table grown after its reserve (a module added while audio runs) gets a slot for the host
    // changes that meet busy locks, and a queue record while the spares still cover every entry,
    // so that automating every entry of a small table at once never waits for more.
    if (automationReserved.load(std::memory_order_relaxed))
    {
        if (automation.GetRecordCount() < std::min(records.Count(), kAutomationRoomRecords))
            automation.AddRoom();
        hostValues.Grow(records.Count());
    }
    YParameterRecord& added = *record.release();
    if (!borrowed && parameter->Owner == nullptr)
        parameter->Owner = this;
    return added;
}

void YAudioPluginBase::EnterInLookups(const YParameterRecord& record)
{
    // Lookups made before this record was added must find it too; the record's index is its
    // position until the table is numbered. Lookup lock.
    const int32_t position = records.Count() - 1;
    if (!nameHash.IsEmpty())
        nameHash.Insert(record.name, position);
    if (!pointerHash.IsEmpty())
        pointerHash.Insert(record.parameter, position);
    if (!cachedWordLists.IsEmpty())
        cachedWordLists.Add(YWordList::FromName(YString(record.name)));
}

YParameterRecord& YAudioPluginBase::AddParameter(YParameter* parameter, const YString& prefix)
{
    return AppendRecord(parameter, JoinNameParts(prefix, parameter->GetName(true)), false);
}

YParameterRecord& YAudioPluginBase::AddParameter(YParameter* parameter, const YString& prefix, uint32_t addNumber,
                                                 int32_t automatable, bool keepLarger)
{
    if (!keepLarger || parameter->AddNumber <= addNumber)
        parameter->AddNumber = addNumber;
    if (automatable >= 0)
    {
        if (automatable != 0)
            parameter->Flags |= YParameter::kAutomatable;
        else
            parameter->Flags &= ~uint32_t(YParameter::kAutomatable);
    }
    return AddParameter(parameter, prefix);
}

YParameterRecord& YAudioPluginBase::AddParameterRecord(const YParameterRecord& other, const YString& prefix)
{
    // A child's table lends thousands of records: their names go into the name set straight from
    // the prefix and the other record's 8-bit name, joined as JoinNameParts joins them.
    if (!prefix.IsEmpty() && other.name[0] != 0)
    {
        const int32_t length = prefix.GetLength();
        const bool endsWithSeparator = length >= 2 && prefix.GetAt(length - 2) == u'-' && prefix.GetAt(length - 1) == u' ';
        if (const char* stored = nameSet.AddParts(prefix, endsWithSeparator ? "" : " - ", other.name))
            return AppendNamedRecord(other.parameter, stored, true);
    }
    return AppendRecord(other.parameter, JoinNameParts(prefix, YString(other.name)), true);
}

void YAudioPluginBase::AddParameterGroup(const YArray<YParameter*>& parameters, const YString& prefix)
{
    YString topGroup;
    YString currentGroup;
    YString currentPrefix = prefix;
    for (YParameter* parameter : parameters)
    {
        if (parameter->GetKind() == kPanelHeadKind)
        {
            const auto* head = static_cast<const YSwitchParameter*>(parameter);
            const bool groupHead = (head->ViewFlags & YParameter::kGroupHead) != 0;
            if ((head->switchFlags & kClosesGroup) != 0)
            {
                if (groupHead)
                {
                    topGroup.Clear();
                    currentGroup.Clear();
                }
            }
            else if (groupHead)
            {
                topGroup = YString(head->Name);
                currentGroup = topGroup;
            }
            else
            {
                currentGroup = JoinNameParts(topGroup, YString(head->Name));
            }
            currentPrefix = JoinNameParts(prefix, currentGroup);
        }
        if ((parameter->Flags & (YParameter::kListed | YParameter::kNotListed)) == YParameter::kListed)
            AddParameter(parameter, currentPrefix);
    }
}

void YAudioPluginBase::AddFeatureParameters(const YArray<YParameterDefiner*>& definers, const YString& prefix)
{
    for (YParameterDefiner* definer : definers)
    {
        const int32_t first = records.Count();
        definer->DefineTableParameters(*this);
        if (prefix.IsEmpty())
            continue;
        YScopedLock lookupHold(lookupLock);
        for (int32_t i = first; i < records.Count(); ++i)
            records[i]->name = nameSet.Add(JoinNameParts(prefix, YString(records[i]->name)));
        // The names changed: lookups made meanwhile are made again on their next use.
        nameHash.Clear();
        cachedWordLists.Clear(false, true);
    }
}

void YAudioPluginBase::DefineParameterTable()
{
    AddParameterGroup(GetOwnedParameters(), YString());
    AddFeatureParameters(otherDefiners, YString());
    AddFeatureParameters(featureDefiners, YString());
}

void YAudioPluginBase::UpdateParameterList(bool notify)
{
    if ((stateBitsC & kBuildsTable) == 0 || records.Count() >= 1)
        return;
    GetSharedRecord().replacementLog.Clear();
    std::optional<YScopedLock> tableHold(std::in_place, tableLock);
    DefineParameterTable();
    SelectHostParameters();

    std::optional<YScopedLock> lookupHold(std::in_place, lookupLock);
    if ((stateBitsA & kAttachedChild) == 0)
    {
        // The automatable records first, then the macros hosts do not see, then the rest; each
        // group keeps the order the table defined, so that an index stays where it was.
        std::stable_partition(records.begin(), records.end(), [](const YParameterRecord* record) {
            return (record->parameter->Flags & YParameter::kAutomatable) != 0;
        });
        YParameterRecord** others = std::find_if(records.begin(), records.end(), [](const YParameterRecord* record) {
            return (record->parameter->Flags & YParameter::kAutomatable) == 0;
        });
        // The macro values in address order, so that each record of a table of thousands asks a
        // bisection, not every macro in turn.
        YArray<const YParameter*> macroValues;
        ListOwnMacroValues(macroValues);
        const auto byAddress = std::less<const YParameter*>();
        std::sort(macroValues.begin(), macroValues.end(), byAddress);
        std::stable_partition(others, records.end(), [&](const YParameterRecord* record) {
            return std::binary_search(macroValues.begin(), macroValues.end(),
                                      static_cast<const YParameter*>(record->parameter), byAddress);
        });
    }
    // Lookups made while the table was defined hold positions from before the reordering: they
    // go, and the first search of the built table makes them again. Most tables a creation or a
    // load builds are built again before anyone searches them.
    nameHash.Clear();
    pointerHash.Clear();
    cachedWordLists.Clear(false, true);
    lookupHold.reset();

    // The queue is emptied between two holds of the table lock, not inside one: an attached
    // child's table lock comes after the parameter lock it shares with its host, and the host
    // holds that while it takes the child's table lock to add its parameters. (A plug-in without
    // a parent may hold its table lock from outside: its table lock comes first.)
    tableHold.reset();
    ClearQueuedAutomation();
    tableHold.emplace(tableLock);
    const bool withAutomationRequests = pluginInterface != nullptr;
    int32_t automatable = 0;
    {
        // One hold of the event lock for every record that joins its parameter's list.
        detail::YGlobalSectionHold eventHold;
        for (int32_t i = 0; i < records.Count(); ++i)
        {
            YParameterRecord& record = *records[i];
            record.index = i;
            if (record.parameter->Owner == this)
                record.parameter->Index = uint32_t(i);
            record.parameter->Flags |= YParameter::kInTable;
            record.SubscribeToParameter(withAutomationRequests);
            record.inTable = true;
            if ((record.parameter->Flags & YParameter::kAutomatable) != 0)
                ++automatable;
        }
        // Spares of parameters the table no longer holds.
        DeleteSpareRecords();
    }
    automatableCount = automatable;
    // Each parameter may post its late change once per GUI tick from the audio thread; the queue
    // has room for all of them, so those posts never allocate.
    GetGlobalEventQueue().Reserve(records.Count());
    reservedEventRoom += records.Count();
    // The host reads the built table's values as they are, except where a change of its own
    // waits for the next block.
    RecordValuesAsHeld();
    if (notify)
        ResolveParameterReferences();
    for (YParameterRecord* record : records)
    {
        record->parameter->SyncAppliedValue();
        record->parameter->PublishShownValue();
    }
}

void YAudioPluginBase::ClearParameters() noexcept
{
    GuardedCall("YAudioPluginBase::ClearParameters", [this] {
        {
            YScopedLock tableHold(tableLock);
            automatableCount = 0;
            GetGlobalEventQueue().Release(reservedEventRoom);
            reservedEventRoom = 0;
            // The records stand aside for the next build; spares of an earlier clear that no
            // build took go now (under the event lock, before the lookup lock is taken).
            bool keepAside = false;
            if (!records.IsEmpty())
            {
                DeleteSpareRecords();
                try
                {
                    spareRecords.SetCapacity(records.Count());
                    keepAside = true;
                }
                catch (...)
                {
                    // No room to keep them aside: they go, and the next build makes new ones.
                    DeleteRecords();
                }
            }
            {
                YScopedLock lookupHold(lookupLock);
                nameHash.Clear();
                pointerHash.Clear();
                cachedWordLists.Clear(false, true);
                if (keepAside)
                {
                    for (YParameterRecord* record : records)
                    {
                        record->inTable = false;
                        record->name = "";
                        spareRecords.Add({record->parameter, record});
                    }
                    records.Clear(false, true);
                }
                nameSet.Clear();
            }
            if (keepAside)
            {
                std::sort(spareRecords.begin(), spareRecords.end(), [](const YSpareRecord& a, const YSpareRecord& b) {
                    return std::less<const YParameter*>()(a.parameter, b.parameter);
                });
            }
        }
        // After the table lock is given back: the parameter lock comes before it (see
        // UpdateParameterList).
        ClearQueuedAutomation();
    });
}

// --- Lookups ------------------------------------------------------------------------------------

template <typename Hash, typename KeyOf>
void YAudioPluginBase::BuildLookup(Hash& hash, KeyOf keyOf)
{
    if (!hash.IsEmpty() || records.IsEmpty())
        return;
    hash.Reset(records.Count());
    for (int32_t i = 0; i < records.Count(); ++i)
        hash.Insert(keyOf(*records[i]), i);
}

int32_t YAudioPluginBase::LookupParameterName(const YString& name)
{
    // Names are converted the way the name set stores them; usual names fit on the stack.
    constexpr int32_t kStackNameBytes = 256;
    const int32_t length = name.GetLength();
    YBuffer longName;
    char bytes[kStackNameBytes];
    const char* key = bytes;
    if (length >= kStackNameBytes)
    {
        longName = ToAnsiBuffer(name, true);
        key = reinterpret_cast<const char*>(longName.GetData());
    }
    else
    {
        for (int32_t i = 0; i < length; ++i)
            bytes[i] = static_cast<char>(ToAnsiByte(name.GetAt(i)));
        bytes[length] = 0;
    }
    YScopedLock lookupHold(lookupLock);
    BuildLookup(nameHash, [](const YParameterRecord& record) { return record.name; });
    const YParameterNameHash::Entry* entry = nameHash.Find(key);
    return entry != nullptr ? entry->index : -1;
}

int32_t YAudioPluginBase::FindParameter(const YString& name)
{
    if (name.IsEmpty())
        return -1;
    const int32_t found = LookupParameterName(name);
    if (found >= 0)
        return found;
    YString translated = name;
    if (TranslateParameterName(translated))
    {
        const int32_t index = LookupParameterName(translated);
        if (index >= 0)
            return index;
    }
    // A load path may land here for every stale name of a document: the warning goes to the log,
    // never into a modal box.
    YFormatter warning("Parameter doesn't exist! Module '{0}', parameter '{1}'");
    warning.AddString(GetModulePath()).AddString(name);
    LogMessage(warning.GetResult());
    YString banded = YString::Literal("Band 1 ");
    banded.Append(name.GetRef());
    return LookupParameterName(banded);
}

int32_t YAudioPluginBase::GetParameterIndex(const YParameter* parameter)
{
    if (parameter == nullptr)
        return -1;
    YScopedLock lookupHold(lookupLock);
    BuildLookup(pointerHash, [](const YParameterRecord& record) -> const YParameter* { return record.parameter; });
    const YParameterPointerHash::Entry* entry = pointerHash.Find(parameter);
    return entry != nullptr ? entry->index : -1;
}

YString YAudioPluginBase::GetParameterName(int32_t index) const
{
    // A record may join the table on another thread.
    YScopedLock lookupHold(lookupLock);
    if (index < 0 || index >= records.Count())
        return {};
    return YString(records[index]->name);
}

YString YAudioPluginBase::GetModulePath() const
{
    if (parentPlugin == nullptr)
        return GetName();
    YString path = parentPlugin->GetModulePath();
    path.Append(" - ");
    path.Append(GetName().GetRef());
    return path;
}

void YAudioPluginBase::DeleteRecords() noexcept
{
    detail::YGlobalSectionHold eventHold;
    YScopedLock lookupHold(lookupLock);
    for (YParameterRecord* record : records)
        delete record;
    records.Clear(false, true);
    DeleteSpareRecords();
}

YParameterRecord* YAudioPluginBase::TakeSpareRecord(const YParameter* parameter, bool borrowed) noexcept
{
    YSpareRecord* found = std::lower_bound(spareRecords.begin(), spareRecords.end(), parameter,
                                           [](const YSpareRecord& spare, const YParameter* key) {
                                               return std::less<const YParameter*>()(spare.parameter, key);
                                           });
    for (; found != spareRecords.end() && found->parameter == parameter; ++found)
    {
        if (found->record != nullptr && found->record->borrowed == borrowed)
            return std::exchange(found->record, nullptr);
    }
    return nullptr;
}

void YAudioPluginBase::DeleteSpareRecords() noexcept
{
    if (spareRecords.IsEmpty())
        return;
    detail::YGlobalSectionHold eventHold;
    for (const YSpareRecord& spare : spareRecords)
        delete spare.record;
    spareRecords.Clear(false, true);
}

} // namespace corvale
