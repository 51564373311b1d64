/*
 * Carries parameter edits into a signal generator and marks it for an update. The apply and set
 * steps let the base class handle the value first and then notify the generator or regenerate its
 * harmonics; the commit steps finish by committing the generator's edited state. Without a
 * generator the parameters work on their own.
 */
#include "modulators/YGeneratorPercentParameter.h"

#include "module/YEvent.h"

namespace corvale
{

void NotifyGenerator(YSignalGenerator* generator, bool harmonics) noexcept
{
    if (generator == nullptr)
        return;
    // Both flags are set before the event is posted, so they stand even if posting fails.
    generator->changed.store(true);
    generator->harmonicsDirty.store(harmonics);
    // An exception leaving this noexcept function would end the program, so it is caught here.
    try
    {
        generator->changedEvent.PostOnceWithoutWaiting(&GetGlobalEventQueue(),
                                                       YSignalGeneratorEventPayload{nullptr, generator});
    }
    catch (...)
    {
        // No room for the queue entry: the generator's own update posts the event again.
    }
}

bool YGeneratorListParameter::SetNormalizedValue(double normalized)
{
    const bool changed = YListParameter::SetNormalizedValue(normalized);
    // Runs even when the value did not change; the result only tells the caller.
    NotifyGenerator(generator, false);
    return changed;
}

void YGeneratorListParameter::Commit()
{
    if (generator != nullptr)
        generator->CommitState();
}

void YGeneratorSwitchParameter::ApplyNormalizedValue(double normalized)
{
    YToggleParameter::ApplyNormalizedValue(normalized);
    NotifyGenerator(generator, false);
}

void YGeneratorSwitchParameter::Commit()
{
    if (generator != nullptr)
        generator->CommitState();
}

void YGeneratorHarmonicParameter::ApplyNormalizedValue(double normalized)
{
    YNumberParameter::ApplyNormalizedValue(normalized);
    NotifyGenerator(generator, true);
}

bool YGeneratorHarmonicParameter::SetNormalizedValue(double normalized)
{
    // The harmonics are regenerated after the base has taken the value, whether or not it reports
    // a change.
    const bool changed = YNumberParameter::SetNormalizedValue(normalized);
    if (generator != nullptr)
        generator->GenerateHarmonics(generator->editedHarmonics);
    return changed;
}

void YGeneratorFloatParameter::Setup(YParameterOwner* owner, const YString& name, const YString& shortName,
                                     const YTinyString& description)
{
    Initialize(owner, name, shortName, description);
    Flags &= ~uint32_t(kImmediate);
    committedValue = property.defaultValue;
    // This moves the bound value as well, so a set-up after Bind overwrites the generator's edited
    // setting with the default.
    property.Write(property.defaultValue);
}

void YGeneratorFloatParameter::Bind(YSignalGenerator* owner, float* edited, float* rendering) noexcept
{
    generator = owner;
    property.holder.Bind(edited);
    property.holder.changed = true;
    BindApplied(rendering);
}

void YGeneratorFloatParameter::ApplyNormalizedValue(double normalized)
{
    YFloatParameter::ApplyNormalizedValue(normalized);
    NotifyGenerator(generator, false);
}

void YGeneratorFloatParameter::Commit()
{
    // The applied value and the committed copy are brought up to date before the generator commits
    // its own state.
    SyncAppliedValue();
    committedValue = property.Get();
    property.holder.changed = true;
    if (generator != nullptr)
        generator->CommitState();
}

} // namespace corvale
