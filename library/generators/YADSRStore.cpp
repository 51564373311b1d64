/*
 * Saves and loads an envelope's settings through a store context, one routine handling both
 * directions by the context's flag. A load gathers parameters, flags and drawn shapes in local
 * copies, handles the tremolo generator, then applies the copies under the owner's lock and
 * rebuilds the curve. The stored form of a default generator is kept once for the whole process,
 * counted by shares and guarded by its own mutex. Saving copies that form when an envelope has no
 * generator, and loading compares against it to decide whether a newly made generator is worth
 * keeping.
 */
#include "generators/YADSR.h"

#include "core/maps/YHashedName.h"
#include "core/maps/YNameIndex.h"
#include "core/threads/YScopedLock.h"
#include "generators/YSignalGenerator.h"
#include "io/streams/YMemoryStream.h"
#include "io/store/YStoreContext.h"
#include "io/streams/YStreamWriteBuffer.h"
#include "io/store/YStoreKeys.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLAttribute.h"
#include "io/xml/YXMLNode.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

namespace corvale
{

namespace
{

// The position of a name is the value held in TremoloTempoSync, while the text is what gets
// stored. Reordering the entries changes what running code reads, and rewording one makes settings
// stored under the old text load as 0.
constexpr const char* kTremoloNoteNames[YADSR::kTremoloNoteCount] = {
    "Off",  "32",     "32 T", "16",   "16 T", "8",    "8 T",    "4",    "4 T",    "2",    "2 T",    "1",    "1 T",
    "1/2",  "1/2 T",  "1/4",  "1/4 T", "1/8", "1/8 T", "1/16", "1/16 T", "1/32", "1/32 T", "1/64", "1/64 T",
};
constinit const YNameIndex kTremoloNoteIndex(kTremoloNoteNames);

// Positions must match the kSync constants of YADSR: "1/8" is entry 6, which is kSync8th. The same
// text is entry 17 in the note list, so each list needs its own index.
constexpr const char* kSyncModeNames[8] = {
    "Off", "Straight", "Straight & Triplets (4)", "Straight & Triplets (8)", "Straight & Triplets (16)", "1/16", "1/8", "1/4",
};
constinit const YNameIndex kSyncModeIndex(kSyncModeNames);

// The exact bytes of an element tree (its binary form), so that two trees compare bit for bit.
std::vector<uint8_t> TreeBytes(const YXMLNode& node)
{
    YMemoryStream stream;
    {
        // The writer is closed, and its scope left, before the stream's data and size are read, so
        // that no buffered bytes are missing from the copy.
        YStreamWriteBuffer writer(&stream);
        node.WriteYBXTree(writer, 0);
        writer.Close();
    }
    const uint8_t* data = stream.GetData();
    return std::vector<uint8_t>(data, data + stream.GetSize());
}

// What a generator of the default settings stores, and its bytes: made by the first envelope,
// shared by every envelope (each holds a share), freed with the last share (nothing is left for
// the process's exit). Read under the lock only.
struct YDefaultTremoloShape
{
    // The same element name is used in HoldsDefaultTremoloShape, so the name can't make two equal
    // shapes differ in their bytes.
    YXMLNode node{YString("TremoloShape")};
    std::vector<uint8_t> bytes;
};
// Constant initialization makes the mutex usable by envelopes constructed during static
// initialization. Being trivially destructible, it also stays usable by those destroyed late in
// the process's exit.
constinit std::mutex defaultShapeLock;
static_assert(std::is_trivially_destructible_v<std::mutex>);
YDefaultTremoloShape* defaultShape = nullptr;
int32_t defaultShapeShares = 0;

// A choice stored by name, written only when it is not "Off"; an unknown or absent name loads 0.
template <int32_t Count>
void StoreChoice(YStoreContext& context, const char* key, int32_t& field, const char* const (&names)[Count],
                 const YNameIndex<Count>& index)
{
    if (context.IsStoring())
    {
        // Zero and out-of-range values write no attribute, and a load turns the absence back into
        // 0.
        if (field > 0 && field < Count)
            context.node->SetAttribute(YHashedName(key), YVariant(names[field]));
        return;
    }
    // Cleared before the lookup, so that a missing attribute means "Off" and not the value the
    // envelope had before the load.
    field = 0;
    const YVariant* value = FindStoredValue(context.node, key);
    if (value == nullptr)
        return;
    const YString name = value->GetString();
    if (name.IsEmpty())
        return;
    const int32_t found = index.Find(name);
    field = found > 0 ? found : 0;
}

} // namespace

bool YADSR::Store(YStoreContext& context)
{
    YXMLNode* node = context.node;
    // The flag is read once and selects both the drawn-shape handling and the apply phase below.
    const bool loading = context.IsLoading();
    // Loading reads into a copy first, so a failure leaves the envelope as it was.
    Parameters p = stored;
    StoreSparseDouble(context, "Attack", p.Attack, 0.01);
    StoreSparseDouble(context, "Release", p.Release, 0.05);
    bool customShape = CustomShape.load();
    bool immediateRelease = ImmediateRelease.load();
    // Must come before the branch on customShape: on a load, this call supplies the value that
    // decides which elements and attributes are read.
    StoreSparseFlag(context, "CustomShape", customShape, false);
    StoreSparseFlag(context, "ImmediateRelease", immediateRelease, true);
    std::unique_ptr<YEnvelope> attack;
    std::unique_ptr<YEnvelope> release;
    if (customShape)
    {
        YStoreContext attackContext = context.ChildContext(node->GetOrAddSubItem(YString("EnvelopeAttack")));
        YStoreContext releaseContext = context.ChildContext(node->GetOrAddSubItem(YString("EnvelopeRelease")));
        if (loading)
        {
            // The work copies start from the current shapes and take the stored data, leaving the
            // members untouched until the lock is held below.
            attack = std::make_unique<YEnvelope>(drawnAttack);
            release = std::make_unique<YEnvelope>(drawnRelease);
            attack->Store(attackContext, true);
            release->Store(releaseContext, true);
        }
        else
        {
            drawnAttack.Store(attackContext, false);
            drawnRelease.Store(releaseContext, false);
        }
    }
    else
    {
        // Stage values are stored only while drawn shapes are off. With them on, a load leaves
        // these fields of p at the values copied from stored.
        StoreSparseDouble(context, "Delay", p.Delay, 0.0);
        StoreSparseDouble(context, "Hold", p.Hold, 0.0);
        StoreSparseDouble(context, "HoldLevel", p.HoldLevel, 1.0);
        StoreSparseDouble(context, "Decay", p.Decay, 0.01);
        StoreSparseDouble(context, "AttackShape", p.AttackShape, 0.0);
        StoreSparseDouble(context, "DecayShape", p.DecayShape, 0.0);
        StoreSparseDouble(context, "ReleaseShape", p.ReleaseShape, 0.0);
        StoreSparseDouble(context, "Sustain", p.Sustain, 0.5);
        StoreSparseDouble(context, "Smoothing", p.Smoothing, 0.0);
    }
    StoreSparseDouble(context, "Tremolo", p.Tremolo, 0.0);
    StoreSparseDouble(context, "TremoloRate", p.TremoloRate, 0.7781512503836436);
    StoreSparseDouble(context, "TremoloFadeIn", p.TremoloFadeIn, 0.0);
    bool flags[4] = {TremoloInDecayStage.load(), TremoloInReleaseStage.load(), TremoloRandomPhase.load(),
                     TremoloBySustain.load()};
    StoreSparseFlag(context, "TremoloInDecayStage", flags[0], false);
    StoreSparseFlag(context, "TremoloInReleaseStage", flags[1], false);
    StoreSparseFlag(context, "TremoloRandomPhase", flags[2], false);
    StoreSparseFlag(context, "TremoloBySustain", flags[3], false);
    int32_t tremoloSync = TremoloTempoSync.load();
    int32_t adsrSync = ADSRTempoSync.load();
    StoreChoice(context, "TempoSync", tremoloSync, kTremoloNoteNames, kTremoloNoteIndex);
    StoreChoice(context, "ADSRTempoSync", adsrSync, kSyncModeNames, kSyncModeIndex);

    // The element is created when absent, in both directions, which is why each path removes it
    // again if it ends up empty.
    YXMLNode* shapeNode = node->GetOrAddSubItem(YString("TremoloShape"));
    YStoreContext shapeContext = context.ChildContext(shapeNode);
    bool result = true;
    if (!loading)
    {
        if (YSignalGenerator* generator = tremoloGenerator.load(std::memory_order_acquire))
            generator->Store(shapeContext);
        else
            CopyDefaultTremoloShape(*shapeNode);
        if (shapeNode->GetAttributeCount() == 0 && shapeNode->GetSubItemCount() == 0)
            node->RemoveSubItem(shapeNode);
        // Saving also commits the edited parameters, so the voices' set matches what was just
        // written.
        working = stored;
        return presetManager.StoreCurrentPreset(context);
    }

    // The generator restores itself when its part fails; everything else is applied only now.
    // Without a generator yet, one is made for the shape and kept only when it holds more than
    // the defaults (the voices read the shared default table meanwhile).
    if (YSignalGenerator* generator = tremoloGenerator.load(std::memory_order_acquire))
    {
        generator->Store(shapeContext);
    }
    else
    {
        auto made = std::make_unique<YSignalGenerator>();
        // The lock is handed over before the shape is loaded, since the generator renders under
        // the owner's lock.
        made->SetLock(lock);
        made->Store(shapeContext);
        if (!HoldsDefaultTremoloShape(*made))
        {
            // The raw pointer is remembered because made is moved from in the call. A different
            // pointer coming back means another thread published first, so the shape is loaded
            // again into the generator in use; otherwise the loaded shape would be lost.
            YSignalGenerator* kept = made.get();
            if (PublishTremoloGenerator(std::move(made)) != kept)
                GetTremoloGenerator().Store(shapeContext);
        }
    }
    if (shapeNode->GetAttributeCount() == 0 && shapeNode->GetSubItemCount() == 0)
        node->RemoveSubItem(shapeNode);
    {
        // Everything is applied in one locked section, so a curve build holding the same lock
        // can't combine old parameters with new shapes.
        YScopedLock hold(lock);
        stored = p;
        CustomShape = customShape;
        ImmediateRelease = immediateRelease;
        if (customShape)
        {
            // Both pointers are set here, because the loading branch above filled them under the
            // same customShape value.
            drawnAttack.CopyFrom(*attack);
            drawnRelease.CopyFrom(*release);
            drawnAttack.Update();
            drawnRelease.Update();
        }
        else
        {
            ResetDrawnShapes();
        }
        TremoloInDecayStage = flags[0];
        TremoloInReleaseStage = flags[1];
        TremoloRandomPhase = flags[2];
        TremoloBySustain = flags[3];
        TremoloTempoSync = tremoloSync;
        ADSRTempoSync = adsrSync;
        working = stored;
        // Runs after the shapes are replaced, as the room needed depends on their point counts,
        // and still under the lock as ReserveBuildPoints requires.
        ReserveBuildPoints();
    }
    result = presetManager.StoreCurrentPreset(context);
    rebuildRequest.store(true);
    // Called after the locked section has ended. With noWait left false, it waits for the lock and
    // builds from the values just applied.
    Update();
    return result;
}

void YADSR::ShareDefaultTremoloShape()
{
    std::lock_guard hold(defaultShapeLock);
    // Only the first share builds the shape. The pointer is set once node and bytes are complete,
    // and the count rises last, so an exception on the way leaves both unchanged.
    if (defaultShape == nullptr)
    {
        auto made = std::make_unique<YDefaultTremoloShape>();
        YSignalGenerator generator;
        YStoreContext context(YStoreContext::kStoring, &made->node);
        generator.Store(context);
        made->bytes = TreeBytes(made->node);
        defaultShape = made.release();
    }
    ++defaultShapeShares;
}

void YADSR::ReleaseDefaultTremoloShape() noexcept
{
    std::lock_guard hold(defaultShapeLock);
    // Each call must match one earlier share. With two envelopes the count goes 2, 1, 0, and only
    // the second release deletes; a later envelope then builds the shape anew.
    if (--defaultShapeShares == 0)
    {
        delete defaultShape;
        defaultShape = nullptr;
    }
}

void YADSR::CopyDefaultTremoloShape(YXMLNode& target)
{
    std::lock_guard hold(defaultShapeLock);
    // The caller's own share keeps defaultShape from being null here. Copying under the mutex
    // gives the target its own content, independent of the shared element's lifetime.
    target.CopyFrom(defaultShape->node);
}

bool YADSR::HoldsDefaultTremoloShape(YSignalGenerator& generator)
{
    YXMLNode stored(YString("TremoloShape"));
    YStoreContext context(YStoreContext::kStoring, &stored);
    // The generator is stored and turned into bytes before the mutex is taken, so other envelopes
    // wait only for the comparison.
    generator.Store(context);
    const std::vector<uint8_t> bytes = TreeBytes(stored);
    std::lock_guard hold(defaultShapeLock);
    return bytes == defaultShape->bytes;
}

} // namespace corvale
