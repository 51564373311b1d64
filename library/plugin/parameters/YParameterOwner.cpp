/*
 * Keeps a list of parameters in definition order, runs them through a store context, and decides
 * which locks and shared records the owner hands out. A second list holds those owned parameters
 * that have a modulator and is kept a subset of the first. Neither list deletes its entries. Locks
 * and shared records are reached through plain pointers that aim at the owner's own objects or at
 * another owner's, so an attached owner can borrow them and later return to its own.
 */
#include "plugin/parameters/YParameterOwner.h"

#include "core/maps/YHashedName.h"
#include "io/xml/YXMLNode.h"
#include "plugin/parameters/YParameter.h"
#include "plugin/parameters/YSwitchParameter.h"

namespace corvale
{

namespace
{

constexpr YHashedName kFormatMarker = YHashedName::Constant("#");

// A parameter that starts a section of its own in the owned list: a group head that is a
// section marker, or a panel head whose section is not continued. A panel head without the
// group-head bit (a sub-panel) stays inside the section before it.
bool OpensSection(const YParameter* parameter)
{
    if ((parameter->ViewFlags & YParameter::kGroupHead) == 0)
        return false;
    const int32_t kind = parameter->GetKind();
    if (kind == 8)
        return true;
    // The cast is unchecked, so only switch parameters may report kind 7. With bit 0x04 set, the
    // panel continues the section before it.
    if (kind == 7)
        return (static_cast<const YSwitchParameter*>(parameter)->switchFlags & 0x04) == 0;
    return false;
}

} // namespace

// The lock pointers are declared after the unique_ptrs they read, so the sections already exist
// when get() runs.
YParameterOwner::YParameterOwner()
    : ownParameterSection(std::make_unique<YCriticalSection>()),
      ownProcessingSection(std::make_unique<YCriticalSection>()),
      parameterLock(ownParameterSection.get()),
      processingLock(ownProcessingSection.get())
{
}

YParameterOwner::YParameterOwner(const YPluginCreateInfo& record) : YParameterOwner()
{
    module = record.module;
    name = record.productName;
    category = record.category;
    // SetPluginType also writes categoryText, so the record's category has to be assigned after
    // this call.
    SetPluginType(name, YString());
    categoryText = category;
}

YParameterOwner::~YParameterOwner() = default;

bool YParameterOwner::StoreParameter(YParameter* parameter, YStoreContext& context)
{
    if (context.node == nullptr)
        return false;
    // Has to come before any Store call: on loading, it sets the key form in the context.
    MarkStoreForm(context);
    const int32_t position = ownedParameters.IndexOf(parameter);
    if (position < 0)
        return false;
    parameter->Store(context, (parameter->Flags & YParameter::kStoresAsSection) != 0);
    // With a list A (head), b, c, D (head), storing A also covers b and c and stops at D, while
    // storing b covers b and c.
    for (int32_t i = position + 1; i < ownedParameters.Count(); ++i)
    {
        YParameter* next = ownedParameters[i];
        if (OpensSection(next))
            break;
        next->Store(context, (next->Flags & YParameter::kStoresAsSection) != 0);
    }
    return true;
}

void YParameterOwner::AddOwnedParameter(YParameter* parameter)
{
    if (parameter == nullptr)
        return;
    ownedParameters.Add(parameter);
    if ((parameter->Flags & YParameter::kHasModulator) != 0 && modulatedParameters.IndexOf(parameter) < 0)
        modulatedParameters.Add(parameter);
}

void YParameterOwner::NoteModulatorCreated(YParameter* parameter)
{
    // A parameter not yet in the owned list is ignored here; AddOwnedParameter enters it later
    // through its kHasModulator flag.
    if (parameter != nullptr && modulatedParameters.IndexOf(parameter) < 0 && ownedParameters.IndexOf(parameter) >= 0)
        modulatedParameters.Add(parameter);
}

// Walking backwards keeps the unvisited indexes valid after RemoveAt and takes out duplicates too.
// Addresses are compared without dereferencing the parameter.
void YParameterOwner::RemoveOwnedParameter(const YParameter* parameter) noexcept
{
    for (int32_t i = ownedParameters.Count() - 1; i >= 0; --i)
        if (ownedParameters[i] == parameter)
            ownedParameters.RemoveAt(i);
    for (int32_t i = modulatedParameters.Count() - 1; i >= 0; --i)
        if (modulatedParameters[i] == parameter)
            modulatedParameters.RemoveAt(i);
}

void YParameterOwner::SetTracksChanges(bool on) noexcept
{
    for (YParameter* parameter : ownedParameters)
    {
        if (on)
            parameter->Flags |= YParameter::kMarksOwnerChanged;
        else
            parameter->Flags &= ~uint32_t(YParameter::kMarksOwnerChanged);
    }
}

// Dereferences context.node unchecked, so callers rule out null first, as StoreParameter and
// StoreParameters do.
void YParameterOwner::MarkStoreForm(YStoreContext& context)
{
    if (context.IsStoring())
    {
        context.node->SetAttribute(kFormatMarker, YVariant(int8_t(1)));
    }
    else
    {
        const YXMLAttribute* marker = context.node->FindAttribute(kFormatMarker);
        context.SetNewFormat(marker != nullptr && (marker->GetValue().GetInt() & 1) != 0);
    }
}

void YParameterOwner::StoreParameters(YStoreContext& context)
{
    if (context.node == nullptr)
        return;
    MarkStoreForm(context);
    for (YParameter* parameter : ownedParameters)
    {
        if ((parameter->Flags & YParameter::kStored) != 0)
            parameter->Store(context, false);
    }
}

void YParameterOwner::PostMissedChanges()
{
    for (YParameter* parameter : ownedParameters)
        parameter->PostMissedChange();
}

void YParameterOwner::SetPluginType(const YString& typeIdentifier, const YString& newCategoryText)
{
    for (YString& text : identifierTexts)
        text = typeIdentifier;
    categoryText = newCategoryText;
}

YHostSideTable& YParameterOwner::EnsureHostSideTable()
{
    // Uses the current shared record: an owner pointed at another's record creates the table
    // there.
    YPluginSharedRecord& record = GetSharedRecord();
    if (record.hostSide == nullptr)
        record.hostSide = std::make_unique<YHostSideTable>();
    return *record.hostSide;
}

// The new locks are installed before the old ones are deleted, so the owner's pointers never
// dangle. No thread may hold or wait for the old locks, and owners that copied the pointers
// through UseLocksOf must copy them again.
void YParameterOwner::ReplaceOwnLocks(bool sharedExclusive)
{
    if (sharedExclusive)
    {
        ownParameterShared = std::make_unique<YSharedExclusiveLock>();
        ownProcessingShared = std::make_unique<YSharedExclusiveLock>();
        parameterLock = ownParameterShared.get();
        processingLock = ownProcessingShared.get();
        ownParameterSection.reset();
        ownProcessingSection.reset();
        stateBitsB |= kUsesSharedExclusiveLocks;
    }
    else
    {
        ownParameterSection = std::make_unique<YCriticalSection>();
        ownProcessingSection = std::make_unique<YCriticalSection>();
        parameterLock = ownParameterSection.get();
        processingLock = ownProcessingSection.get();
        ownParameterShared.reset();
        ownProcessingShared.reset();
        stateBitsB &= uint8_t(~kUsesSharedExclusiveLocks);
    }
}

void YParameterOwner::RestoreOwnResources() noexcept
{
    // ReplaceOwnLocks keeps just one pair alive, so this pointer tells the kind. The flag may have
    // come from the other owner through UseLocksOf and is cleared when the own locks are critical
    // sections.
    const bool sharedExclusive = ownParameterShared != nullptr;
    parameterLock = sharedExclusive ? static_cast<YLockable*>(ownParameterShared.get()) : ownParameterSection.get();
    processingLock = sharedExclusive ? static_cast<YLockable*>(ownProcessingShared.get()) : ownProcessingSection.get();
    if (!sharedExclusive)
        stateBitsB &= uint8_t(~kUsesSharedExclusiveLocks);
    sharedRecord = &ownSharedRecord;
    editorSharedRecord = &ownSharedRecord;
}

bool YParameterOwner::GrantLockPass() noexcept
{
    YCriticalSection* parameter = ownParameterSection.get();
    YCriticalSection* processing = ownProcessingSection.get();
    // Passes on the own sections would be useless while the pointers lead to other locks.
    if (parameter == nullptr || processing == nullptr || parameterLock != parameter ||
        processingLock != processing)
        return false;
    processing->GrantPass();
    parameter->GrantPass();
    return true;
}

void YParameterOwner::RevokeLockPass() noexcept
{
    // Tests the own sections, not the lock pointers, so passes are withdrawn even if the pointers
    // were redirected meanwhile.
    if (ownParameterSection != nullptr)
        ownParameterSection->RevokePass();
    if (ownProcessingSection != nullptr)
        ownProcessingSection->RevokePass();
}

void YParameterOwner::UseLocksOf(const YParameterOwner& other) noexcept
{
    // Copies the other owner's current pointers, so a chain of attached owners ends at the same
    // locks. The other owner must outlive this use, or RestoreOwnResources must run first.
    parameterLock = other.parameterLock;
    processingLock = other.processingLock;
    if ((other.stateBitsB & kUsesSharedExclusiveLocks) != 0)
        stateBitsB |= kUsesSharedExclusiveLocks;
}

} // namespace corvale
