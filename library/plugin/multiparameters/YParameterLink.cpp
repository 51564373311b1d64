/*
 * Maps a position between 0 and 1 to a normalised value for a target parameter, and loads and
 * saves the links that do so. Map runs the position through the optional shape, the optional
 * expression and the range settings, with the expression moved to the end in post-process mode;
 * SetTargetValue delivers a result to the target. The target is stored by name and used by index,
 * so ResolveTarget has to run before the index means anything. Shape, expression and bank values
 * are created on demand, and evaluating or compiling the expression is guarded by expressionLock.
 * The free functions at the end store whole arrays, differing only in which storing method they
 * call for each link.
 */
#include "plugin/multiparameters/YParameterLink.h"

#include "core/YErrorReporting.h"
#include "core/YException.h"
#include "core/maps/YHashedName.h"
#include "core/threads/YScopedLock.h"
#include "io/store/YStoreContext.h"
#include "io/store/YStoreKeys.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLNode.h"
#include "platform/BlockCode.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/multiparameters/YMultiParameter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <memory>

namespace corvale
{

namespace
{

constexpr double kStoreEpsilon = 1e-10;

// The bank block is the values' bytes as they lie in memory: little-endian doubles or floats.
static_assert(std::endian::native == std::endian::little);

// Handles both directions with the same storeOne: saving adds one sub-item per link, loading makes
// one link per sub-item. Without clearFirst, loaded links are appended to those already present.
template <typename StoreOne>
void StoreLinks(YStoreContext& context, YParameterLinkArray& links, const char* name, bool clearFirst,
                YAudioPlugin* plugin, StoreOne storeOne)
{
    if (context.IsStoring())
    {
        for (YParameterLink* link : links)
        {
            YStoreContext child = context.ChildContext(context.node->AddSubItem(name));
            storeOne(*link, child);
        }
        return;
    }
    if (clearFirst)
        links.DeleteAll();
    YXMLSubItemIterator children(*context.node, name);
    while (children.Next())
    {
        // The link stays owned here until storeOne has finished, so an exception while loading
        // frees it and leaves no half-loaded link in the array.
        auto link = std::make_unique<YParameterLink>(plugin);
        YStoreContext child = context.ChildContext(children.GetCurrent());
        storeOne(*link, child);
        links.Add(link.release());
    }
}

// Every bank value at 0.5: what a link without bank values of its own stores.
const double* DefaultBankValues() noexcept
{
    // Built once on first use and shared by every link, so it may only be read.
    static const auto kValues = [] {
        std::array<double, YParameterLink::kBankValueCount> values;
        values.fill(YParameterLink::kDefaultBankValue);
        return values;
    }();
    return kValues.data();
}

} // namespace

YParameterLink::YParameterLink(YAudioPlugin* owner) : plugin(owner)
{
    // The settings belong to the plug-in but are not entered in its list: the link stores them.
    value.property.SetRange(0.0, 1.0);
    value.property.SetDefault(0.0);
    value.Setup(nullptr, YString::Literal("Value"), YString(), YTinyString());
    maxValue.property.SetRange(0.0, 1.0);
    maxValue.property.SetDefault(1.0);
    maxValue.Setup(nullptr, YString::Literal("MaxValue"), YString(), YTinyString());
    range.property.SetRange(0.0, 1.0);
    range.property.SetDefault(1.0);
    range.Setup(nullptr, YString::Literal("Range"), YString(), YTinyString());
    Bind(owner, nullptr);
}

// The evaluator is prepared at once, so a newly made shape can be evaluated before UpdateShape is
// called.
YParameterLink::YShape::YShape()
{
    envelope.Reset(0.0, 1.0);
    evaluator.Prepare(envelope, true, true);
}

YParameterLink::~YParameterLink() { delete[] bankValues.load(std::memory_order_acquire); }

// The array is filled before the release store, so a thread that loads the pointer with acquire
// sees either null or a complete set of 0.5 values. The link owns the array and its destructor
// frees it.
double* YParameterLink::EditBankValues()
{
    if (double* values = bankValues.load(std::memory_order_acquire))
        return values;
    auto made = std::make_unique<double[]>(size_t(kBankValueCount));
    std::fill(made.get(), made.get() + kBankValueCount, kDefaultBankValue);
    double* values = made.release();
    bankValues.store(values, std::memory_order_release);
    return values;
}

void YParameterLink::Bind(YAudioPlugin* owner, YLockable* lock) noexcept
{
    plugin = owner;
    listLock = lock;
    for (YLinkSettingParameter* setting : {&value, &maxValue})
    {
        setting->Owner = owner;
        setting->BindTarget(owner, &targetIndex);
        setting->SetTextLock(lock);
    }
    // The range is a width, not a position on the target, so it gets the owner but neither the
    // target index nor the text lock.
    range.Owner = owner;
}

// Tells whether there is a name to look for, not whether a parameter was found: with an empty
// table it returns true and the index is -1. It clears assigned for an empty name but does not set
// it otherwise; that is left to the caller.
bool YParameterLink::ResolveTarget()
{
    if (targetName.IsEmpty())
    {
        assigned = false;
        targetIndex = 0;
        return false;
    }
    // A table that holds nothing yet (a load while the owner builds no table, as the product's
    // built-in chain loads) has no name to find: the lookup waits for the table, whose building
    // resolves every link again.
    targetIndex = plugin != nullptr && plugin->GetParameterCount() > 0 ? plugin->ResolveParameterName(targetName) : -1;
    return true;
}

// Checks only the bounds. An unassigned link has index 0, which can lie inside them, so assigned
// must be tested separately.
bool YParameterLink::HasValidTarget() const noexcept
{
    const int32_t index = GetTargetIndex();
    return plugin != nullptr && index >= 0 && index < plugin->GetParameterCount();
}

CORVALE_BLOCK_CODE YParameter* YParameterLink::GetTarget() const noexcept
{
    return plugin != nullptr ? plugin->GetParameter(GetTargetIndex()) : nullptr;
}

// Without the assigned test, a link with no target would match the parameter at index 0.
bool YParameterLink::Targets(const YParameter* parameter) const noexcept
{
    return assigned && parameter != nullptr && GetTarget() == parameter;
}

void YParameterLink::SetValue(double normalized) noexcept
{
    const double held = ClampToRange(normalized);
    if (held != value.property.Get())
        value.property.Write(held);
    // Runs even when the number did not change, since the applied value can still differ from the
    // property.
    value.SyncAppliedValue();
}

double YParameterLink::ClampToRange(double normalized) const noexcept
{
    const auto& property = value.property;
    // std::clamp would hand NaN straight back, so it is replaced by the default first.
    if (std::isnan(normalized))
        return property.defaultValue;
    // std::clamp needs its lower bound first; taking min and max keeps that true for a range set
    // from high to low.
    return std::clamp(normalized, std::min(property.minimum, property.maximum),
                      std::max(property.minimum, property.maximum));
}

double YParameterLink::ApplyShape(double w) noexcept
{
    return shapeEnabled && shape != nullptr ? shape->evaluator.GetValue(w) : w;
}

// Returns false, with out untouched, when the lock is not obtained. With no active expression, x
// passes through unchanged.
bool YParameterLink::EvaluateExpression(double x, double& out) noexcept
{
    if (!expressionLock.Lock(false, true, false))
        return false;
    if (HasActiveExpression())
        x = expression->Evaluate(x);
    expressionLock.Unlock(true);
    out = x;
    return true;
}

// Returns false without writing out when the expression could not be evaluated, so the caller must
// not use out then.
bool YParameterLink::Map(double w, const YParameterLink* first, bool withExpression, double& out) noexcept
{
    const bool expressionStage = withExpression && expressionEnabled;
    w = ApplyShape(w);
    if (expressionStage && !expressionPostProcess && !EvaluateExpression(w, w))
        return false;
    // The shape or the expression can leave 0..1, and MapRange expects a position inside it: 1.4
    // becomes 1.0 and NaN becomes 0.
    w = std::isnan(w) ? 0.0 : std::clamp(w, 0.0, 1.0);
    // The first link can lend its mode, value, range and maximum, but invert always comes from
    // this link.
    const YParameterLink& settings = first != nullptr && first != this && useFirstRange ? *first : *this;
    double f = MapRange(w, settings.rangeMode, settings.GetValue(), settings.GetRange(), settings.GetMaxValue(), invert);
    if (expressionStage && expressionPostProcess)
    {
        if (!EvaluateExpression(f, f))
            return false;
        f = std::isnan(f) ? 0.0 : std::clamp(f, 0.0, 1.0);
    }
    out = f;
    return true;
}

// False means only that the target's owner is set aside and nothing was sent. A link without a
// target returns true, as there is nothing to deliver.
bool YParameterLink::SetTargetValue(double normalized)
{
    YParameter* target = GetTarget();
    if (target == nullptr)
        return true;
    if (target->Owner != nullptr && target->Owner->IsSetAside())
        return false;
    // Applied only when setting reports a change; a multiparameter's Value, for one, reports none
    // for moves below 1e-8.
    if (target->SetNormalizedValue(normalized))
        target->ApplyNormalizedValue(normalized);
    return true;
}

// Must follow each edit of the envelope, because ApplyShape reads the evaluator and not the
// envelope itself.
void YParameterLink::UpdateShape()
{
    GetShapeEvaluator().Prepare(GetShape(), true, true);
}

YEnvelope& YParameterLink::GetShape()
{
    if (shape == nullptr)
        shape = std::make_unique<YShape>();
    return shape->envelope;
}

YEnvelopeEvaluator& YParameterLink::GetShapeEvaluator()
{
    GetShape();
    return shape->evaluator;
}

void YParameterLink::Store(YStoreContext& context)
{
    YXMLNode* element = context.node;
    if (context.IsStoring())
    {
        // Written only when the link is off, so a missing attribute loads as assigned.
        if (!assigned)
            element->SetAttribute(YHashedName("ParameterEnabled"), YVariant(int8_t(0)));
        element->SetAttribute(YHashedName("ParameterName"), YVariant(targetName));
    }
    else
    {
        const YVariant* enabled = FindStoredValue(element, "ParameterEnabled");
        assigned = enabled == nullptr || enabled->GetBool();
        const YVariant* name = FindStoredValue(element, "ParameterName");
        // A link stored without a name ends its loading here; the remaining settings keep the
        // values they had.
        if (name == nullptr)
        {
            targetName.Clear();
            assigned = false;
            targetIndex = 0;
            return;
        }
        targetName = name->GetString();
        // Runs after assigned was read, so an empty stored name overrides an enabled flag.
        ResolveTarget();
    }
    StoreSparseText(context, "Name", caption, YString());
    value.StoreValue(context, YString::Literal("Value"), kStoredValueDefault);
    maxValue.StoreValue(context, YString::Literal("MaxValue"), 1.0);
    range.StoreValue(context, YString::Literal("Range"), 1.0);
    // Saving writes the mode even when it is 0, unlike the sparse settings around it; loading
    // takes a missing one as 0.
    if (context.IsStoring())
        element->SetAttribute(YHashedName("FullRange"), YVariant(rangeMode));
    else
        StoreSparseInt(context, "FullRange", rangeMode, 0);
    StoreSparseFlag(context, "Invert", invert, false);
    StoreSparseFlag(context, "UseFirstRange", useFirstRange, false);
    StoreSparseFlag(context, "ParameterExpressionEnabled", expressionEnabled, false);
    StoreSparseFlag(context, "ParameterExpressionPostProcess", expressionPostProcess, false);
    StoreSparseText(context, "ParameterExpression", expressionText, YString::Literal("x"));
    if (context.IsStoring())
    {
        if (shapeEnabled)
        {
            element->SetAttribute(YHashedName("ShapeEnabled"), YVariant(int8_t(1)));
            YStoreContext child = context.ChildContext(element->AddSubItem("Shape"));
            GetShape().Store(child, false);
        }
        return;
    }
    // Only a stored shape switches the shape on; a link stored without one maps without it.
    YXMLNode* shapeElement = element->FindSubItem("Shape");
    shapeEnabled = false;
    if (shapeElement != nullptr)
    {
        // Made before the switch can turn on: the audio thread reads a shape only behind it.
        GetShape();
        StoreSparseFlag(context, "ShapeEnabled", shapeEnabled, false);
        if (shapeEnabled)
        {
            YStoreContext child = context.ChildContext(shapeElement);
            GetShape().Store(child, true);
            UpdateShape();
        }
    }
    // The text of a switched-off expression is loaded but not compiled here, so switching it on
    // later needs a call to CompileExpression.
    if (expressionEnabled)
    {
        try
        {
            CompileExpression(false);
        }
        catch (const YException& exception)
        {
            // The text stays as stored (and is stored again as written); the link maps without it.
            LogMessage(exception.GetMessage());
        }
    }
}

void YParameterLink::StoreWithBackup(YStoreContext& context)
{
    Store(context);
    if (context.IsStoring())
    {
        // A backup of -1 is left out of the store: 1 + -1 is 0, below the epsilon. A backup of
        // 0.25 gives 1.25 and is written.
        if (std::abs(1.0 + valueBackup) >= kStoreEpsilon)
            context.node->SetAttribute(YHashedName("ValueBackup"), YVariant(valueBackup));
        return;
    }
    valueBackup = LoadStoredDouble(context.node, "ValueBackup", kNoBackup);
}

int32_t YParameterLink::ClampBankCount(int32_t bankCount) noexcept
{
    // StoreWithBanks relies on this upper limit, because its read buffers hold kMaxBankCount
    // values.
    return std::clamp(bankCount, kMinBankCount, kMaxBankCount);
}

void YParameterLink::StoreWithBanks(YStoreContext& context, bool banks, int32_t bankCount)
{
    Store(context);
    if (!banks)
    {
        // A link without bank values reads 0.5 for each already.
        if (double* values = bankValues.load(std::memory_order_acquire))
            std::fill(values, values + kBankValueCount, kDefaultBankValue);
        // Values are reset in place and not freed, so a pointer obtained from EditBankValues stays
        // valid.
        interpolate = true;
        return;
    }
    StoreSparseFlag(context, "Interpolate", interpolate, true);
    const int32_t count = ClampBankCount(bankCount);
    YXMLNode* element = context.node;
    if (context.IsStoring())
    {
        // Marks the block as doubles. Loading takes a block without this mark as floats, so 4
        // banks are 32 bytes with it and 16 without.
        element->SetAttribute(YHashedName("ExtRes"), YVariant(int8_t(1)));
        const double* values = bankValues.load(std::memory_order_acquire);
        element->SetValueData(values != nullptr ? values : DefaultBankValues(), int64_t(count) * int64_t(sizeof(double)),
                              false);
        return;
    }
    const YVariant* resolution = FindStoredValue(element, "ExtRes");
    const bool doubles = resolution != nullptr && resolution->GetInt() == 1;
    double* const values = EditBankValues();
    // Every value is reset first, so those beyond the stored block do not keep numbers from before
    // the load.
    std::fill(values, values + kBankValueCount, kDefaultBankValue);
    // A block shorter than the count gives only its whole values; the others stay at 0.5.
    const auto held = [](double loaded) { return std::isnan(loaded) ? kDefaultBankValue : std::clamp(loaded, 0.0, 1.0); };
    if (doubles)
    {
        double read[kMaxBankCount];
        const int64_t bytes = element->GetValueData(read, int64_t(count) * int64_t(sizeof(double)), false, 1);
        // Integer division drops a cut-off value: 28 bytes hold 3 whole doubles, and the last 4
        // bytes are ignored.
        const int64_t whole = bytes / int64_t(sizeof(double));
        for (int64_t i = 0; i < whole; ++i)
            values[i] = held(read[i]);
    }
    else
    {
        float read[kMaxBankCount];
        const int64_t bytes = element->GetValueData(read, int64_t(count) * int64_t(sizeof(float)), false, 1);
        const int64_t whole = bytes / int64_t(sizeof(float));
        for (int64_t i = 0; i < whole; ++i)
            values[i] = held(double(read[i]));
    }
}

void YParameterLink::StoreWithBanks(YStoreContext& context, const YMultiParameter& owner)
{
    // Depends on the order of the mode enumeration: modes from kBanks upwards store bank values.
    StoreWithBanks(context, owner.mode >= YMultiParameter::kBanks, owner.bankCount);
}

void YParameterLink::UpdateDependencies(int32_t ownerIndex)
{
    if (plugin == nullptr)
        return;
    // Held while the references are walked, so CompileExpression cannot replace them meanwhile.
    YScopedLock hold(expressionLock);
    if (expression == nullptr || !expression->IsValid())
        return;
    const int32_t count = plugin->GetMultiParameterCount();
    for (const YLinkExpression::YReference& reference : expression->GetReferences())
    {
        // Expression references may name a multiparameter that does not exist, so the index is
        // checked against the current count.
        if (reference.kind == 1 && reference.index >= 0 && reference.index < count)
            plugin->GetMultiParameter(reference.index)->AddDependent(ownerIndex);
    }
    // The target (resolved when the link was loaded) may be another multiparameter's Value. The
    // Value knows its multiparameter, so this holds wherever the Values stand in the table.
    if (const auto* value = dynamic_cast<const YMultiParameterValue*>(GetTarget()))
    {
        // A Value can be without a multiparameter or belong to another plug-in; ownerIndex is
        // registered only within this one.
        if (YMultiParameter* driven = value->GetMultiParameter(); driven != nullptr && driven->GetPlugin() == plugin)
            driven->AddDependent(ownerIndex);
    }
}

// Uses plain Store, so neither the value backup nor bank values take part.
void StoreLinkArray(YStoreContext& context, YParameterLinkArray& links, const char* name, bool clearFirst,
                    YAudioPlugin* plugin)
{
    StoreLinks(context, links, name, clearFirst, plugin,
               [](YParameterLink& link, YStoreContext& child) { link.Store(child); });
}

void StoreLinkArrayWithBackup(YStoreContext& context, YParameterLinkArray& links, const char* name, bool clearFirst,
                              YAudioPlugin* plugin)
{
    StoreLinks(context, links, name, clearFirst, plugin,
               [](YParameterLink& link, YStoreContext& child) { link.StoreWithBackup(child); });
}

// A caller that already holds expressionLock passes true, and the lock is then not taken again
// here.
void YParameterLink::CompileExpression(bool lockHeld)
{
    YScopedLock hold(lockHeld ? nullptr : &expressionLock);
    if (expression == nullptr)
    {
        // Compiled before it is moved into the member, so an exception from the first compile
        // leaves expression null. The flag is set last, with release, so a thread that reads it as
        // true with acquire also sees the pointer.
        auto compiled = std::make_unique<YLinkExpression>();
        compiled->Compile(expressionText);
        expression = std::move(compiled);
        expressionMade.store(true, std::memory_order_release);
        return;
    }
    if (expression->NeedsCompile(expressionText))
        expression->Compile(expressionText);
}

double YParameterLink::MapRange(double w, int32_t mode, double value, double range, double maxValue,
                                bool invert) noexcept
{
    // Turns w into a swing from -1 to 1 and a sweep from 0 to 1, both reversed by invert: w = 0.25
    // inverted gives 0.5 and 0.75.
    const double bipolar = invert ? 1.0 - 2.0 * w : 2.0 * w - 1.0;
    const double unipolar = (bipolar + 1.0) * 0.5;
    double f = value;
    switch (mode)
    {
    case 0:
        // Swings evenly around the value, narrowed so that neither side leaves 0..1. Value 0.2
        // with range 1 swings by min(0.2, 0.8, 0.5) = 0.2, from 0 to 0.4.
        f = value + bipolar * std::min({value, 1.0 - value, range * 0.5});
        break;
    case 1:
    {
        // Keeps the full width and shifts the centre instead. Value 0.2 with range 0.6 moves the
        // centre to 0.3 and covers 0 to 0.6.
        const double centre = std::max(range * 0.5, std::min(value, 1.0 - range * 0.5));
        f = centre + bipolar * range * 0.5;
        break;
    }
    case 2:
        // Sweeps upwards from the value and stops at 1: value 0.7 with range 0.5 has 0.3 left, so
        // w = 0.5 gives 0.85.
        f = value + unipolar * std::min(range, 1.0 - value);
        break;
    case 3:
        // The downward counterpart, stopping at 0: value 0.2 with range 0.5 reaches 0 at w = 1.
        f = value - unipolar * std::min(range, value);
        break;
    case 4:
        // Sweeps from the value to maxValue and ignores range. A maxValue below the value sweeps
        // downwards: from 0.8 to 0.2, w = 0.5 gives 0.5.
        f = value + unipolar * (maxValue - value);
        break;
    // An unknown mode, as a stored number may hold, leaves the result at the value whatever w is.
    default:
        break;
    }
    return std::isnan(f) ? 0.0 : std::clamp(f, 0.0, 1.0);
}

// The owner's mode and bank count decide how each link's block is read, so both must be loaded
// before its links.
void StoreParameterLinks(YStoreContext& context, YParameterLinkArray& links, const char* name, bool clearFirst,
                         YAudioPlugin* plugin, const YMultiParameter& owner)
{
    StoreLinks(context, links, name, clearFirst, plugin,
               [&owner](YParameterLink& link, YStoreContext& child) { link.StoreWithBanks(child, owner); });
}

} // namespace corvale
