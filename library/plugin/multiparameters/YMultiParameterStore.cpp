#include "plugin/multiparameters/YMultiParameter.h"

#include "core/maps/YHashedName.h"
#include "core/threads/YScopedLock.h"
#include "dsp/colors/YColor.h"
#include "io/store/YStoreKeys.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLAttribute.h"
#include "io/xml/YXMLNode.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/multiparameters/YMultiParameterStoredNames.h"

#include <algorithm>

namespace corvale
{

namespace
{

constexpr double kStoredSpeedDefault = 0.2;

// A text key whose field loses its surrounding blanks after the step, in both directions.
// A small-string field trimmed after its store; the field takes the text back only where it
// differs, so that a save leaves its block alone.
void StoreTrimmedText(YStoreContext& context, const char* key, YTinyString& field)
{
    YString text(field);
    StoreSparseText(context, key, text, YString());
    text.TrimLeft();
    text.TrimRight();
    if (!field.Equals(text.GetRef()))
        field = YTinyString(text);
}

// A word of a name table written whatever its row; a missing, empty or unknown word loads row 0.
void StoreNameAlways(YStoreContext& context, const char* key, int32_t& field, const YNameIndexBase& table)
{
    if (context.IsStoring())
    {
        const int32_t row = field >= 0 && field < table.GetCount() ? field : 0;
        context.node->SetAttribute(YHashedName(key), YVariant(table.GetName(row)));
        return;
    }
    StoreSparseName(context, key, field, table, 0, 0);
}

// A switch written whatever its value; a missing key loads missingValue.
void StoreFlagAlways(YStoreContext& context, const char* key, bool& field, bool missingValue)
{
    if (context.IsStoring())
    {
        context.node->SetAttribute(YHashedName(key), YVariant(int8_t(field ? 1 : 0)));
        return;
    }
    const YVariant* stored = FindStoredValue(context.node, key);
    field = stored != nullptr ? stored->GetBool() : missingValue;
}

// A switch that is only read (older documents); the missing value when absent.
bool ReadFlag(YXMLNode* element, const char* key, bool missingValue)
{
    const YVariant* stored = FindStoredValue(element, key);
    return stored != nullptr ? stored->GetBool() : missingValue;
}

// A bank's name under the prefix and the bank's decimal number, written when not empty, as it
// is (no trimming); a missing one loads empty.
void StoreBankName(YStoreContext& context, const char* prefix, int32_t bank, YTinyString& text)
{
    YString key(prefix);
    key += YString::FromInteger(bank).GetRef();
    const YHashedName hashedKey(key);
    if (context.IsStoring())
    {
        if (!text.IsEmpty())
            context.node->SetAttribute(hashedKey, YVariant(YString(text)));
        return;
    }
    const YXMLAttribute* stored = context.node->FindAttribute(hashedKey);
    text = stored != nullptr ? YTinyString(stored->GetValue().GetString()) : YTinyString();
}

// "Banks" and "Meter" keep banks.
bool KeepsBanks(int32_t mode) noexcept { return mode == YMultiParameter::kBanks || mode == YMultiParameter::kMeter; }

} // namespace

void YMultiParameter::Store(YStoreContext& context)
{
    if (context.node == nullptr)
        return;
    const bool storing = context.IsStoring();
    const bool compact = plugin != nullptr && plugin->compactMultiParameters;

    StoreTrimmedText(context, "Name", name);
    enabled.StoreValue(context, YString::Literal("GUIEnabled"), true);
    StoreTrimmedText(context, "Group", group);
    StoreTrimmedText(context, "Info", info);
    int32_t storedMode = mode;
    StoreNameAlways(context, "Mode", storedMode, kMultiParameterModeIndex);
    if (context.IsLoading())
        mode = storedMode;

    // Settings of other modes are never kept, so a loaded multiparameter holds none of them.
    if (mode == kTrigger)
    {
        StoreSparseFlag(context, "Randomizer", randomizer, false);
        StoreSparseFlag(context, "ActLikeRandomizer", actLikeRandomizer, false);
    }
    else
    {
        randomizer = false;
        actLikeRandomizer = false;
    }
    if (mode == kBanks)
    {
        StoreSparseFlag(context, "XYPad4Banks", xyPad4Banks, false);
        StoreSparseDouble(context, "BankValuePower", bankValuePower, 1.0);
        StoreSparseDouble(context, "XYRatioPower", xyRatioPower, 3.0);
    }
    else
    {
        xyPad4Banks = false;
        xyRatioPower = 3.0;
        bankValuePower = 1.0;
    }

    // Read into a copy: the Expression display's template object comes before the mode shows.
    int32_t storedValueMode = valueMode;
    StoreNameAlways(context, "ValueMode", storedValueMode, kMultiParameterValueModeIndex);
    SetValueMode(storedValueMode);
    StoreSparseFlag(context, "MinIsOff", minIsOff, false);
    StoreSparseFlag(context, "MaxIsOff", maxIsOff, false);
    StoreSparseFlag(context, "OriginIsOff", originIsOff, false);
    if (valueMode == kValueModeExpression)
    {
        StoreSparseText(context, "VMExpression", vmExpression, YString());
        StoreSparseText(context, "VMExpressionToValue", vmExpressionToValue, YString());
    }
    else
    {
        vmExpression.Clear();
        vmExpressionToValue.Clear();
    }

    switchTime.StoreValue(context, YString::Literal("SwitchTime"), 0.0);
    stepCount.StoreValue(context, YString::Literal("StepCount"), 1);
    speed.StoreValue(context, YString::Literal("Speed"), kStoredSpeedDefault);
    StoreSparseDouble(context, "DefaultValue", value.property.defaultValue, 0.5);
    StoreSparseDouble(context, "Origin", value.property.origin, 0.0);
    value.StoreValue(context, YString::Literal("Value"), value.property.defaultValue);

    StoreEditorMode(context, compact);
    StoreFlagAlways(context, "GUISameRow", guiSameRow, compact);
    StoreSparseFlag(context, "GUISeparateCollapse", guiSeparateCollapse, false);
    visible.StoreValue(context, YString::Literal("GUIVisible"), true);
    StoreSparseFlag(context, "GUICollapsed", guiCollapsed, false);
    StoreSparseFlag(context, "GUIResizable", guiResizable, true);
    StoreSparseFlag(context, "GUIResizableY", guiResizableY, false);
    StoreSparseFlag(context, "GUIShowName", guiShowName, true);
    StoreSparseFlag(context, "GUIAllowSteppedContinous", guiAllowSteppedContinuous, false);
    StoreSparseFlag(context, "GUIFineControl", guiFineControl, false);
    StoreSparseFlag(context, "GUIAdvanced", guiAdvanced, false);
    UpdateValueIncrements(guiFineControl);
    UpdateEffectiveStepCount();

    StoreSparseFlag(context, "GUIRandomizable", guiRandomizable, true);
    StoreSparseFlag(context, "GUIFuncDisabled", guiFuncDisabled, false);
    StoreSparseFlag(context, "MachineLearningEnable", machineLearningEnable, true);
    StoreSparseFlag(context, "Storable", storable, true);
    StoreSparseFlag(context, "StorableInPresets", storableInPresets, true);
    StoreSparseFlag(context, "ControlsMPs", controlsMPs, false);
    StoreSparseFlag(context, "GenerateDoc", generateDoc, true);

    // A colour with alpha 0 is no colour: it is written as none.
    if (storing)
    {
        if ((guiColor >> 24) == 0)
            guiColor = kNoColor;
        if ((guiGroupColor >> 24) == 0)
            guiGroupColor = kNoColor;
    }
    StoreSparseColor(context, "GUIColor", guiColor, kNoColor);
    StoreSparseColor(context, "GUIGroupColor", guiGroupColor, kNoColor);

    // The selected tab belongs to a group written "name#tabs"; a group without a name before its
    // '#' has no tabs.
    int32_t tabMark = -1;
    for (int32_t i = 0; i < group.GetLength() && tabMark < 0; ++i)
    {
        if (group[i] == u'#')
            tabMark = i;
    }
    if (tabMark > 0)
        StoreSparseInt(context, "GUISelectedTab", guiSelectedTab, 0);
    StoreSparseName(context, "GUIPanelType", guiPanelType, kMultiParameterPanelTypeIndex, 0, 0);

    StoreBanks(context);

    StoreSparseFlag(context, "ParameterRangesEnabled", parameterRangesEnabled, true);
    // Documents from before the switch keep it on only where there are links to expose.
    if (!storing && parameterRangesEnabled && context.node->FindSubItem("Parameter") == nullptr)
        parameterRangesEnabled = false;
}

void YMultiParameter::StoreEditorMode(YStoreContext& context, bool compact)
{
    if (context.IsStoring())
    {
        StoreNameAlways(context, "GUIEditorMode2", guiEditorMode, kMultiParameterEditorModeIndex);
        return;
    }
    if (FindStoredValue(context.node, "GUIEditorMode2") != nullptr)
    {
        StoreNameAlways(context, "GUIEditorMode2", guiEditorMode, kMultiParameterEditorModeIndex);
        return;
    }
    if (const YVariant* older = FindStoredValue(context.node, "GUIEditorMode"))
    {
        guiEditorMode = ReadOlderEditorMode(older->GetString());
        return;
    }
    // The oldest documents had a size switch and a check-box switch.
    const bool big = ReadFlag(context.node, "GUISize", !compact);
    const bool checkBoxes = ReadFlag(context.node, "GUICheckBoxes", false);
    guiEditorMode = checkBoxes ? kEditorModeCheckBoxes : big ? kEditorModeBig : kEditorModeNormal;
}

void YMultiParameter::StoreBanks(YStoreContext& context)
{
    if (!KeepsBanks(mode))
    {
        if (context.IsLoading())
            ResetBanks();
        return;
    }
    StoreSparseInt(context, "BankCount", bankCount, 4);
    // A damaged count would size the names without bound and reach past the links' bank values.
    if (context.IsLoading())
        bankCount = YParameterLink::ClampBankCount(bankCount);
    ResizeBankNames();
    StoreSparseFlag(context, "CyclicMode", cyclicMode, false);
    for (int32_t i = 0; i < bankCount; ++i)
    {
        StoreBankName(context, "BankName", i, bankNames[i]);
        StoreBankName(context, "BankNameCheck", i, bankNameChecks[i]);
    }
}

void YMultiParameter::StoreParameters(YStoreContext& context)
{
    if (context.node == nullptr)
        return;
    StoreLinks(context);
    if (context.IsLoading())
        ResetRuntimeState();
}

bool YMultiParameter::StoreLinks(YStoreContext& context)
{
    return StoreLinksWith(context, [this](YStoreContext& listContext, YParameterLinkArray& list,
                                          const char* elementName, bool clearFirst, YAudioPlugin* owner) {
        StoreParameterLinks(listContext, list, elementName, clearFirst, owner, *this);
    });
}

} // namespace corvale
