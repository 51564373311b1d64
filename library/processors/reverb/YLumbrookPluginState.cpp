#include "processors/reverb/YLumbrookPlugin.h"

#include "core/YException.h"

namespace corvale
{

namespace
{

// Stores or loads one part of the reverb's state in the child of that name: found in any letter
// case, appended when storing. A load without the child leaves the part as it is and the document
// as it came.
template <typename Part>
void StorePart(YStoreContext& context, const YString& name, Part&& part)
{
    YXMLNode* child = context.IsStoring() ? context.node->GetOrAddSubItem(YTextRef(name))
                                          : context.node->FindSubItem(YTextRef(name));
    if (child == nullptr)
        return;
    YStoreContext childContext = context.ChildContext(child);
    part(childContext);
}

} // namespace

void YLumbrookPlugin::Store(YStoreContext& context)
{
    const bool failedBefore = HasStoreFailure();
    YProcessorModule::Store(context);
    // The base ended early: its failure stands and nothing further is stored or loaded.
    if (context.node == nullptr || (HasStoreFailure() && !failedBefore))
        return;
    try
    {
        for (int32_t i = 0; i < kEarlyGeneratorCount; ++i)
        {
            YString name = YString::Literal("ERTaps");
            name.Append(YString::FromInteger(i).GetRef());
            StorePart(context, name, [&](YStoreContext& part) { earlyGenerators[i].StoreTaps(part); });
        }
        StorePart(context, YString::Literal("Eq"),
                  [&](YStoreContext& part) { equalizers[0].equalizer.StoreEditorState(part); });
        StorePart(context, YString::Literal("Analyzer"),
                  [&](YStoreContext& part) { equalizers[0].analyzer.Store(part); });
        StorePart(context, YString::Literal("EqMS"),
                  [&](YStoreContext& part) { equalizers[1].equalizer.StoreEditorState(part); });
        StorePart(context, YString::Literal("AnalyzerMS"),
                  [&](YStoreContext& part) { equalizers[1].analyzer.Store(part); });
        StorePart(context, YString::Literal("DynamicMeters2"),
                  [&](YStoreContext& part) { dynamics.meters.Store(part); });
    }
    catch (const YException& exception)
    {
        // As the base does: the store routine that called learns that it did not complete.
        storeFailed = true;
        storeFailure = exception.GetMessage();
    }
}

bool YLumbrookPlugin::StoreParameter(YParameter* parameter, YStoreContext& context)
{
    const bool stored = YProcessorModule::StoreParameter(parameter, context);
    for (YReverbEarlyGenerator& generator : earlyGenerators)
    {
        if (parameter == &generator.early)
        {
            generator.StoreTaps(context);
            return true;
        }
    }
    return stored;
}

} // namespace corvale
