#pragma once

#include "core/containers/YArray.h"
#include "core/threads/YSharedExclusiveLock.h"
#include "core/strings/YString.h"
#include "dsp/envelopes/YEnvelope.h"
#include "dsp/envelopes/YEnvelopeEvaluator.h"
#include "plugin/multiparameters/YLinkExpression.h"
#include "plugin/multiparameters/YLinkSettingParameter.h"
#include "plugin/parameters/YPropertyParameter.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace corvale
{

class YAudioPlugin;
class YLockable;
class YMultiParameter;
class YParameter;
class YStoreContext;

// One target of a link owner (a multiparameter, a modulator, a MIDI controller mapping, the
// parameter lock): a parameter of the plug-in, named and indexed in its parameter table, and how a
// source value in 0..1 reaches it: a shape curve, an optional expression, one of five range
// mappings over the settings "Value", "MaxValue" and "Range", and an inversion. It also holds one
// target value per bank for the Banks mode of multiparameters, and the value backup the
// modulators store. Owned by its owner's list and used under the owner's link lock; the
// expression has a lock of its own, taken inside it.
class YParameterLink
{
public:
    // "Value" loads and stores against this default (the parameter store rule).
    static constexpr double kStoredValueDefault = 0.5;
    // A value backup of -1 means none.
    static constexpr double kNoBackup = -1.0;
    // One value per bank, and one more: the bank lookup reads the entry after the bank it is in.
    static constexpr int32_t kBankValueCount = 129;
    // The bank counts a stored bank block is read and written with.
    static constexpr int32_t kMinBankCount = 1;
    static constexpr int32_t kMaxBankCount = kBankValueCount - 1;
    static constexpr double kDefaultBankValue = 0.5;

    // A link for the plug-in: no target name (index 0), assigned; "Value" 0, "MaxValue" 1,
    // "Range" 1, range mode 4 (from Value to MaxValue), no inversion, no shape (the shape is the
    // straight line from 0 to 1, made when first asked for), the expression "x" switched off,
    // every bank value 0.5 and "Interpolate" on. Such a link passes its source through unchanged.
    explicit YParameterLink(YAudioPlugin* owner);
    ~YParameterLink();
    YParameterLink(const YParameterLink&) = delete;
    YParameterLink& operator=(const YParameterLink&) = delete;

    // Gives the link its plug-in and the lock of the list that holds it; the "Value" and
    // "MaxValue" settings make their texts from the target under that lock.
    void Bind(YAudioPlugin* owner, YLockable* lock) noexcept;

    // Looks the target up by its stored name. An empty name unassigns the link (index 0) and
    // answers false; otherwise the index is the plug-in's name resolution (-1 when nothing fits,
    // or without a plug-in) and the answer is true.
    bool ResolveTarget();
    // Whether the target index names a record of the plug-in's table.
    bool HasValidTarget() const noexcept;
    // The target parameter, or null when the index names none.
    YParameter* GetTarget() const noexcept;
    int32_t GetTargetIndex() const noexcept { return targetIndex.load(std::memory_order_relaxed); }
    // Whether the link is assigned and names this parameter.
    bool Targets(const YParameter* parameter) const noexcept;

    // The "Value" setting, and a write of it held inside its range (no change event).
    double GetValue() const noexcept { return value.property.Get(); }
    void SetValue(double normalized) noexcept;
    double GetMaxValue() const noexcept { return maxValue.property.Get(); }
    double GetRange() const noexcept { return range.property.Get(); }
    // A value held inside the range of the "Value" setting (0..1).
    double ClampToRange(double normalized) const noexcept;

    // Compiles "ParameterExpression" under the expression lock (taken unless lockHeld). The first
    // compile makes the expression object and installs it only when the text compiled; later
    // ones compile again only when the text differs from the compiled one (without regard to
    // case). A parse error throws YException; after a failed recompile the expression has no
    // tree, so the link maps without it.
    void CompileExpression(bool lockHeld);
    // Whether the expression is switched on, compiled and has a tree (read under the expression
    // lock by callers that need it stable).
    bool HasActiveExpression() const noexcept
    {
        return expressionEnabled && expression != nullptr && expression->IsValid();
    }

    // The range mapping of a source w (0..1) into the target's normalised scale, limited to 0..1.
    // The source is flipped around 0.5 first when invert is set. Modes: 0 centred on value with
    // half-width range / 2 narrowed at the edges; 1 centred with the centre pushed inside; 2
    // upwards from value by at most range; 3 downwards; 4 from value to maxValue; any other mode
    // gives value. Audio thread.
    static double MapRange(double w, int32_t mode, double value, double range, double maxValue, bool invert) noexcept;
    // The shape of the source: the shape curve when "ShapeEnabled", else the source. Audio thread.
    double ApplyShape(double w) noexcept;
    // The whole mapping of a source w for this link: shape, expression before the range mapping,
    // the range mapping with the settings of first when this link takes them from the owner's
    // first link ("UseFirstRange", and first is another link), the inversion, the expression after
    // it; each stage limited to 0..1. withExpression false maps without the expression (the value
    // display). The expression lock is only tried: when it is busy the answer is false and out is
    // left alone, so the caller can try again later. Allocates nothing; audio thread.
    bool Map(double w, const YParameterLink* first, bool withExpression, double& out) noexcept;
    // Sets the target's normalised value and, when that changed it, announces the change to the
    // target (its value-changed step). Nothing without a valid target. Answers false, with the
    // value not set, while the target's owner is set aside (YParameterOwner::IsSetAside): the
    // caller leaves its propagation to be retried.
    bool SetTargetValue(double normalized);

    // The shape was edited: prepares the evaluator again (GUI thread, under the owner's link lock).
    void UpdateShape();
    // The shape curve and its compiled form. Most links never switch a shape on, so both are made
    // on the first call (the straight line from 0 to 1, prepared) and kept from then on. Loading,
    // editor or GUI thread, never the audio thread.
    YEnvelope& GetShape();
    YEnvelopeEvaluator& GetShapeEvaluator();

    // Stores or loads the link in the context's element, key by key: "ParameterEnabled" (written
    // only when off), "ParameterName" (always; a missing name unassigns the link and ends the
    // load), "Name", the settings "Value" (against 0.5), "MaxValue" and "Range" (against 1),
    // "FullRange" (always; a missing one loads mode 0), "Invert", "UseFirstRange",
    // "ParameterExpressionEnabled", "ParameterExpressionPostProcess", "ParameterExpression"
    // (written when not "x"), "ShapeEnabled" and the shape as the child "Shape". A loaded name is
    // resolved at once; an enabled expression is compiled at the end of a load, and one that does
    // not compile keeps its text and leaves the link without it (the message is logged).
    void Store(YStoreContext& context);
    // Store, then "ValueBackup": written unless it is -1, loaded as -1 when missing.
    void StoreWithBackup(YStoreContext& context);
    // Store, then the bank values. Outside the Banks and Meter modes (banks false) every bank value
    // becomes 0.5 and "Interpolate" on, and nothing more is stored or read. Otherwise
    // "Interpolate" (written only when off), then "ExtRes" 1 and the first bankCount values as a
    // block of little-endian doubles in the element's value. A load reads doubles with "ExtRes" 1,
    // 4-byte floats without it; the count is held to 1..128, a block shorter than the count gives
    // only its whole values, and every bank value not read stays 0.5; loaded values are held to
    // 0..1 (a value that is no number reads 0.5).
    void StoreWithBanks(YStoreContext& context, bool banks, int32_t bankCount);
    // The same for a link of the multiparameter: its bank values count in the Banks and Meter
    // modes, with its bank count.
    void StoreWithBanks(YStoreContext& context, const YMultiParameter& owner);

    // Registers what the link's expression makes the owner multiparameter (ownerIndex) depend on:
    // every multiparameter the expression reads (mpN) and the multiparameter whose Value is the
    // link's target re-propagate the owner after themselves. Nothing without a compiled
    // expression. Under the expression lock; after a load, on the loading thread.
    void UpdateDependencies(int32_t ownerIndex);

    // A stored or edited bank count held to what the bank values can serve: 1..128.
    static int32_t ClampBankCount(int32_t bankCount) noexcept;

    // The plug-in whose table the index refers to (not owned) and the lock of the list that holds
    // the link (given by the list).
    YAudioPlugin* plugin = nullptr;
    YLockable* listLock = nullptr;

    // "ParameterName": the target's name as stored.
    YString targetName;
    // The target's index in the plug-in's table; -1 or out of range: none. Read by the settings'
    // texts on other threads.
    std::atomic<int32_t> targetIndex{0};
    // "ParameterEnabled": an unassigned link sets nothing.
    bool assigned = true;
    // "Name": the link's own caption (a small string: most links have none).
    YTinyString caption;
    // "Value": the start (mode 4) or centre of the mapped range in the target's normalised scale;
    // "MaxValue": the end in mode 4; "Range": the width in modes 0 to 3. All 0..1; host-visible
    // when the owner exposes them.
    YLinkSettingParameter value;
    YLinkSettingParameter maxValue;
    YNumberParameter range;
    // "FullRange": the range mode 0 to 4.
    int32_t rangeMode = 4;
    // "Invert": the source flipped around 0.5 before the range mapping.
    bool invert = false;
    // "UseFirstRange": mode and settings taken from the owner's first link.
    bool useFirstRange = false;
    // "ShapeEnabled"; the shape itself is GetShape.
    bool shapeEnabled = false;
    // Set when the parameter lock captured the target's value into the link.
    bool valueSet = false;
    // "ValueBackup" of the modulators' links; -1: none.
    double valueBackup = kNoBackup;
    // The link drives other multiparameters.
    bool drivesMultiParameters = false;

    // "ParameterExpression" with its switches "ParameterExpressionEnabled" and
    // "ParameterExpressionPostProcess" (after the range mapping instead of before it).
    YTinyString expressionText{kLiteral, "x"};
    bool expressionEnabled = false;
    bool expressionPostProcess = false;
    // Made at the first compile that succeeds; guarded by the expression lock.
    std::unique_ptr<YLinkExpression> expression;
    YSharedExclusiveLock expressionLock;
    // Set once the expression object is made (it is kept from then on): a reader that finds it
    // clear has no expression and needs no expression lock.
    std::atomic<bool> expressionMade{false};

    // The target value of a bank (Banks mode), 0..kMaxBankCount: 0.5 until the link holds bank
    // values of its own. Audio thread; allocates nothing.
    double GetBankValue(int32_t bank) const noexcept
    {
        const double* values = bankValues.load(std::memory_order_acquire);
        return values != nullptr ? values[bank] : kDefaultBankValue;
    }
    // The kBankValueCount bank values for writing. Only links of multiparameters in the Banks or
    // Meter mode need them, so they are made (every one 0.5) on the first call and kept until the
    // link goes. Loading, editor or GUI thread, never the audio thread.
    double* EditBankValues();
    // Whether the bank values are made.
    bool HasBankValues() const noexcept { return bankValues.load(std::memory_order_acquire) != nullptr; }

    // "Interpolate" (between neighbouring banks).
    bool interpolate = true;

private:
    // Evaluates the expression for x under a tried expression lock; false when the lock is busy.
    bool EvaluateExpression(double x, double& out) noexcept;
    // The curve with its evaluator.
    struct YShape
    {
        YShape();
        YEnvelope envelope;
        YEnvelopeEvaluator evaluator;
    };
    // Owned; null until EditBankValues makes them, then published with release.
    std::atomic<double*> bankValues{nullptr};
    // Made by the first GetShape and kept until the link goes; the audio thread reads it only while
    // "ShapeEnabled" is on, which only a made shape turns on.
    std::unique_ptr<YShape> shape;
};

using YParameterLinkArray = YObjectArray<YParameterLink>;

// The element-level loop of a link list. Storing appends one new child named name per link, in
// order, and stores the link into it. Loading empties the array first when clearFirst is set,
// then makes one link for the plug-in from each child named name (any case, in document order),
// whatever its target resolves to. Child contexts carry both inherited bits.
void StoreLinkArray(YStoreContext& context, YParameterLinkArray& links, const char* name, bool clearFirst,
                    YAudioPlugin* plugin);
// The same with each link's value backup ("ValueBackup"): the modulators' form.
void StoreLinkArrayWithBackup(YStoreContext& context, YParameterLinkArray& links, const char* name, bool clearFirst,
                              YAudioPlugin* plugin);
// The same with each link's bank values (StoreWithBanks): the form of a multiparameter's links.
void StoreParameterLinks(YStoreContext& context, YParameterLinkArray& links, const char* name, bool clearFirst,
                         YAudioPlugin* plugin, const YMultiParameter& owner);

} // namespace corvale
