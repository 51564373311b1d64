#pragma once

#include "core/YArray.h"
#include "core/YSharedExclusiveLock.h"
#include "core/YString.h"
#include "plugin/YLinkExpression.h"

#include <cstdint>
#include <memory>

namespace corvale
{

class YAudioPlugin;
class YLockable;
class YParameter;
class YStoreContext;

// One entry of a link list: a target parameter of the plug-in, named and indexed in its parameter
// table, with the link's value inside its range. The parameter lock keeps a locked parameter's
// normalised value in it across a load; the modulators keep a value backup beside it. The record
// also holds its expression with the lock that guards it (nested inside the list's lock). Owned
// by its list; used under the list's lock.
class YParameterLink
{
public:
    // "Value" loads and stores against this default (the parameter store rule).
    static constexpr double kStoredValueDefault = 0.5;
    // A value backup of -1 means none.
    static constexpr double kNoBackup = -1.0;

    explicit YParameterLink(YAudioPlugin* owner) noexcept : plugin(owner) {}
    YParameterLink(const YParameterLink&) = delete;
    YParameterLink& operator=(const YParameterLink&) = delete;

    // Looks the target up by its stored name. An empty name unassigns the link (index 0) and
    // answers false; otherwise the index is the plug-in's name resolution (-1 when nothing fits,
    // or without a plug-in) and the answer is true.
    bool ResolveTarget();
    // Whether the target index names a record of the plug-in's table.
    bool HasValidTarget() const noexcept;
    // The target parameter, or null when the index names none.
    YParameter* GetTarget() const noexcept;
    // Whether the link is assigned and names this parameter.
    bool Targets(const YParameter* parameter) const noexcept;
    // The value limited to the link's range.
    double ClampToRange(double normalized) const noexcept;
    // Compiles "ParameterExpression" under the expression lock (taken unless lockHeld). The first
    // compile makes the expression object and installs it only when the text compiled; later
    // ones compile again only when the text differs from the compiled one (without regard to
    // case). A parse error throws YException; after a failed recompile the expression has no
    // tree, so the link maps without it.
    void CompileExpression(bool lockHeld);
    // The range mapping of a source w (0..1) into the target's normalised scale, limited to 0..1.
    // The source is flipped around 0.5 first when invert is set. Modes: 0 centred on value with
    // half-width range / 2 narrowed at the edges; 1 centred with the centre pushed inside; 2
    // upwards from value by at most range; 3 downwards; 4 from value to maxValue; any other mode
    // gives value. Audio thread.
    static double MapRange(double w, int32_t mode, double value, double range, double maxValue, bool invert) noexcept;

    // Stores or loads the link in the context's element: "ParameterEnabled" (written only when
    // off), "ParameterName" (always; a missing name unassigns the link and ends the load), "Value"
    // (written when it differs from 0.5; loaded into the range, a missing or non-finite value
    // giving 0.5). A loaded name is resolved at once.
    void Store(YStoreContext& context);
    // Store, then "ValueBackup": written unless it is -1, loaded as -1 when missing.
    void StoreWithBackup(YStoreContext& context);

    // The plug-in whose table the index refers to (not owned) and the lock of the list that holds
    // the link (given by the list).
    YAudioPlugin* plugin = nullptr;
    YLockable* listLock = nullptr;

    // "ParameterName": the target's name as stored.
    YString targetName;
    // The target's index in the plug-in's table; -1 or out of range: none.
    int32_t targetIndex = 0;
    // "ParameterEnabled": an unassigned link sets nothing.
    bool assigned = true;
    // "Value": a normalised value of the target, inside the range.
    double value = 0.0;
    double rangeMinimum = 0.0;
    double rangeMaximum = 1.0;
    // Set when the parameter lock captured the target's value into the link.
    bool valueSet = false;
    // "ValueBackup" of the modulators' links; -1: none.
    double valueBackup = kNoBackup;
    // The link drives other multiparameters.
    bool drivesMultiParameters = false;

    // "ParameterExpression" with its switches "ParameterExpressionEnabled" and
    // "ParameterExpressionPostProcess" (after the range mapping instead of before it).
    YString expressionText = YString::Literal("x");
    bool expressionEnabled = false;
    bool expressionPostProcess = false;
    // Made at the first compile that succeeds; guarded by the expression lock.
    std::unique_ptr<YLinkExpression> expression;
    YSharedExclusiveLock expressionLock;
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

} // namespace corvale
