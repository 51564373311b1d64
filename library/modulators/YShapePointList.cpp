/*
 * Exposes the points of an envelope as a flat row of parameters, four for each point, and keeps
 * two views of the shape in step. Calls from the editing side lock the envelope, change its points
 * and refresh the snapshot. Calls from the processing side work on the snapshot only and do not
 * wait: if the lock is refused, the position is parked in the element and applied by a later call.
 * Changes made to the envelope elsewhere come back through its change event, which notifies the
 * parameters.
 */
#include "modulators/YShapePointList.h"

#include "core/strings/YFormatter.h"
#include "core/threads/YScopedLock.h"
#include "core/values/YValueText.h"
#include "modulators/YGeneratorPercentParameter.h"
#include "plugin/YAudioPluginBase.h"
#include "plugin/YPluginConfiguration.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvale
{

namespace
{

// The component is index % 4 and the point is index / 4, so index 6 is the curvature of the second
// point. The numbers must match the order of the name templates in GetName.
constexpr int32_t kComponentX = 0;
constexpr int32_t kComponentY = 1;
constexpr int32_t kComponentCurvature = 2;
constexpr int32_t kComponentSmoothness = 3;
// NaN marks an empty slot because every real number, 0 included, can be a position. The setters
// reject NaN, so it cannot arrive as an edit.
constexpr double kNoPending = std::numeric_limits<double>::quiet_NaN();

double ClampedFraction(double value, double low, double high) noexcept
{
    const double range = high - low;
    // An empty range would divide by zero and gives 0 instead. A NaN passes this test and is
    // caught after the division, since std::clamp would let it through. For 2.5 in 0 to 10 the
    // result is 0.25.
    if (!(range != 0.0))
        return 0.0;
    const double fraction = (value - low) / range;
    return std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
}

// The position of one component of a point.
double PositionOf(const YEnvelope& envelope, const YEnvelopePoint& point, int32_t component) noexcept
{
    switch (component)
    {
    case kComponentX:
        return ClampedFraction(point.x, envelope.minX, envelope.maxX);
    case kComponentY:
        return ClampedFraction(point.y, envelope.minY, envelope.maxY);
    case kComponentCurvature:
        // Maps -1..1 to 0..1, so -0.5 becomes 0.25; EditPoint does the reverse.
        return point.c * 0.5 + 0.5;
    default:
        // One of the two smoothness values is enough, because EditPoint sets both to the same
        // number.
        return point.SmoothX1;
    }
}

} // namespace

// --- Element parameter ---------------------------------------------------------------------------

YShapePointParameter::YShapePointParameter(YShapePointList* owningList, int32_t elementIndex)
    : list(owningList), index(elementIndex), pendingPosition(kNoPending)
{
}

int32_t YShapePointParameter::GetKind() const { return list->GetKind(index); }

void YShapePointParameter::ApplyNormalizedValue(double normalized)
{
    list->SetProcessingValue(index, normalized);
    ApplyRoot();
}

// The result tells whether the point exists. The change is posted either way.
bool YShapePointParameter::SetNormalizedValue(double normalized)
{
    const bool exists = list->SetValue(index, normalized);
    PostChangedLater();
    return exists;
}

double YShapePointParameter::GetAppliedNormalizedValue() const { return list->GetProcessingPosition(index); }

double YShapePointParameter::GetNormalizedValue() const { return list->GetPosition(index); }

YString YShapePointParameter::GetName(bool forHost) const
{
    (void)forHost;
    return list->GetName(index);
}

YString YShapePointParameter::GetValueText() const { return list->GetText(index); }

YString YShapePointParameter::NormalizedToText(double normalized) const { return list->PositionToText(index, normalized); }

double YShapePointParameter::TextToNormalized(const YString& text) const { return list->TextToPosition(index, text); }

// --- List ----------------------------------------------------------------------------------------

YShapePointList::~YShapePointList()
{
    // The elements hold a plain pointer to this list, so they go first. Unsubscribing then ends
    // the callbacks from the envelope.
    elements.clear();
    UnsubscribeAll();
}

void YShapePointList::Attach(YAudioPluginBase* ownerPlugin, YEnvelope* shape, const YString& listName)
{
    owner = ownerPlugin;
    envelope = shape;
    name = listName;
    if (envelope != nullptr)
    {
        // The processing side reads and edits the envelope's snapshot.
        envelope->KeepSnapshot();
        envelope->changeEvent.SubscribeOnce(this, &YShapePointList::OnEnvelopeChanged);
    }
    // Needs the envelope assigned above, as it decides whether there are elements at all; a null
    // shape removes them.
    UpdateParameters();
}

// Returns true when elements exist afterwards, or when this call has just removed some. Existing
// elements are kept as they are, so a later change of pointSlots does not resize the row.
bool YShapePointList::UpdateParameters()
{
    const bool needed = envelope != nullptr && (envelope->Assignable != 0 || YPluginConfiguration::IsACMOn());
    if (!needed)
    {
        const bool hadAny = !elements.empty();
        elements.clear();
        elements.shrink_to_fit();
        return hadAny;
    }
    if (!elements.empty())
        return true;
    const int32_t count = 4 * std::max(pointSlots, 0);
    elements.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i)
    {
        auto element = std::make_unique<YShapePointParameter>(this, i);
        element->Initialize(nullptr, GetName(i), YString::Literal("~"), YTinyString());
        element->AddNumber = versionNumber;
        // The limit counts points, not elements: with automatablePoints at 2, the first 8 elements
        // are automatable.
        if (automatable != 0 && i < 4 * automatablePoints)
            element->Flags |= YParameter::kAutomatable;
        else
            element->Flags &= ~uint32_t(YParameter::kAutomatable);
        elements.push_back(std::move(element));
    }
    return true;
}

void YShapePointList::RegisterParameters(YAudioPluginBase& plugin)
{
    if (envelope != nullptr)
        envelope->EnableSnapshotMode();
    // The plug-in gets plain pointers while the list keeps the ownership, so the elements must
    // outlive their use there.
    for (const std::unique_ptr<YShapePointParameter>& element : elements)
        plugin.AddParameter(element.get(), name);
}

int32_t YShapePointList::GetKind(int32_t index) const
{
    return index >= 0 && !elements.empty() ? 1 : 0;
}

bool YShapePointList::IsValidPoint(int32_t index) const
{
    return index >= 0 && !elements.empty() && envelope != nullptr && index / 4 < envelope->GetPointCount();
}

void YShapePointList::CountChange() { envelope->IncreaseChangeCounter(); }

// Callers hold the envelope's lock, because the neighbouring points are read here. Fixed points
// and locked coordinates ignore the edit without any report.
void YShapePointList::EditPoint(YEnvelopePoint& point, int32_t pointIndex, int32_t component, double position) const
{
    const uint8_t flags = point.flags;
    if ((flags & YEnvelopePoint::kFixed) != 0)
        return;
    switch (component)
    {
    case kComponentX:
    {
        if ((flags & YEnvelopePoint::kLockedX) != 0)
            return;
        double x = envelope->minX + (envelope->maxX - envelope->minX) * position;
        // Keeps the points in strict order: between neighbours at 0.2 and 0.5, a request for 0.8
        // ends at 0.5 - 1e-10. The first and last points have a neighbour on one side only.
        if (pointIndex > 0)
            x = std::max(x, envelope->GetPoint(pointIndex - 1)->x + 1e-10);
        if (pointIndex < envelope->GetPointCount() - 1)
            x = std::min(x, envelope->GetPoint(pointIndex + 1)->x - 1e-10);
        point.x = x;
        break;
    }
    case kComponentY:
        if ((flags & YEnvelopePoint::kLockedY) != 0)
            return;
        point.y = envelope->minY + (envelope->maxY - envelope->minY) * position;
        break;
    case kComponentCurvature:
        point.c = 2.0 * position - 1.0;
        break;
    default:
        point.SmoothX1 = position;
        point.SmoothX2 = position;
        break;
    }
}

void YShapePointList::PublishPoints()
{
    if (envelope != nullptr)
        envelope->RefreshSnapshot();
}

bool YShapePointList::SetValue(int32_t index, double position)
{
    if (index < 0 || elements.empty() || envelope == nullptr || std::isnan(position))
        return false;
    bool exists = false;
    {
        YScopedLock hold(envelope->GetLock(), true, true);
        const int32_t pointIndex = index / 4;
        exists = pointIndex < envelope->GetPointCount();
        if (exists)
        {
            EditPoint(*envelope->GetPoint(pointIndex), pointIndex, index % 4, position);
            // With this flag set, neither the snapshot nor the change counter is touched here; the
            // edit event is posted in both cases.
            if ((envelope->flags & YEnvelope::kOwnerFlag8) == 0)
            {
                PublishPoints();
                CountChange();
            }
            envelope->editEvent.PostOnceWithoutWaiting(&GetGlobalEventQueue(), YEnvelopeEventPayload{nullptr, envelope, pointIndex});
        }
    }
    return exists;
}

void YShapePointList::ApplyPendingEdits()
{
    // The flag is cleared before the slots are read. An edit parked in the meantime writes its
    // slot first and then sets the flag again, so it is taken now or at the next call, never lost.
    if (!hasPendingEdits.exchange(false, std::memory_order_acq_rel))
        return;
    const int32_t count = std::min(envelope->GetPointCount(), YEnvelope::kSnapshotSize);
    for (const std::unique_ptr<YShapePointParameter>& element : elements)
    {
        // The exchange empties the slot, so an edit is applied once. Each slot holds only the
        // newest position, and one for a point that no longer exists is dropped.
        const double position = element->pendingPosition.exchange(kNoPending, std::memory_order_acq_rel);
        const int32_t pointIndex = element->index / 4;
        if (!std::isnan(position) && pointIndex < count)
            EditPoint(envelope->GetSnapshotPointForEdit(pointIndex), pointIndex, element->index % 4, position);
    }
}

void YShapePointList::SetProcessingValue(int32_t index, double position)
{
    if (index >= 0 && index < GetParameterCount() && envelope != nullptr && !std::isnan(position))
    {
        YLockable* lock = envelope->GetLock();
        // An envelope without a lock counts as free.
        if (lock == nullptr || lock->Lock(false, true, false))
        {
            // Parked edits go first, so that the newer position wins when both concern the same
            // element.
            ApplyPendingEdits();
            const int32_t pointIndex = index / 4;
            if (pointIndex < std::min(envelope->GetPointCount(), YEnvelope::kSnapshotSize))
                EditPoint(envelope->GetSnapshotPointForEdit(pointIndex), pointIndex, index % 4, position);
            CountChange();
            if (lock != nullptr)
                lock->Unlock(true);
        }
        else
        {
            // The GUI side holds the shape: the edit waits for the next call that gets it.
            elements[size_t(index)]->pendingPosition.store(position, std::memory_order_release);
            // Set after the slot, so whoever sees the flag also sees the position.
            hasPendingEdits.store(true, std::memory_order_release);
        }
    }
    NotifyGenerator(generator, false);
}

// Reads the snapshot without taking the lock, whereas GetPosition locks and reads the envelope's
// own points. Positions of missing points are 0 in both.
double YShapePointList::GetProcessingPosition(int32_t index) const
{
    if (index < 0 || elements.empty() || envelope == nullptr)
        return 0.0;
    const int32_t pointIndex = index / 4;
    if (pointIndex >= std::min(envelope->GetPointCount(), YEnvelope::kSnapshotSize))
        return 0.0;
    return PositionOf(*envelope, envelope->GetSnapshotPoint(pointIndex), index % 4);
}

double YShapePointList::GetPosition(int32_t index) const
{
    if (index < 0 || elements.empty() || envelope == nullptr)
        return 0.0;
    YScopedLock hold(envelope->GetLock(), true, false);
    const int32_t pointIndex = index / 4;
    if (pointIndex >= envelope->GetPointCount())
        return 0.0;
    return PositionOf(*envelope, *envelope->GetPoint(pointIndex), index % 4);
}

YString YShapePointList::GetName(int32_t index) const
{
    // Only the index is checked, not the elements, because UpdateParameters asks for names while
    // the row is still being built.
    if (index < 0)
        return {};
    static const char* const kTemplates[] = {"Point {0} X", "Point {0} Y", "Point {0} curvature", "Point {0} smoothness"};
    YFormatter formatter{YString(kTemplates[index % 4])};
    formatter.AddInteger(index / 4 + 1);
    return formatter.GetResult();
}

YString YShapePointList::GetText(int32_t index) const
{
    if (index < 0 || elements.empty() || envelope == nullptr)
        return {};
    YScopedLock hold(envelope->GetLock(), true, false);
    const int32_t pointIndex = index / 4;
    if (pointIndex >= envelope->GetPointCount())
        return {};
    const YEnvelopePoint& point = *envelope->GetPoint(pointIndex);
    switch (index % 4)
    {
    case kComponentCurvature:
        return FormatPercent(point.c);
    case kComponentSmoothness:
        return FormatPercent(point.SmoothX1);
    default:
        return FormatPercent(PositionOf(*envelope, point, index % 4));
    }
}

YString YShapePointList::PositionToText(int32_t index, double position) const
{
    if (index < 0 || elements.empty())
        return {};
    // Curvature is shown signed: position 0.25 reads as -50 percent, while for the other
    // components it reads as 25 percent.
    return FormatPercent(index % 4 == kComponentCurvature ? 2.0 * position - 1.0 : position);
}

double YShapePointList::TextToPosition(int32_t index, const YString& text) const
{
    if (index < 0 || elements.empty())
        return 0.0;
    const double number = ParseNumberText(text);
    // The inverse of PositionToText: -50 gives -50 * 0.005 + 0.5 = 0.25 for curvature. The result
    // is not limited to 0..1 here.
    return index % 4 == kComponentCurvature ? number * 0.005 + 0.5 : number / 100.0;
}

void YShapePointList::OnEnvelopeChanged(const YEnvelopeEventPayload& payload)
{
    if (envelope == nullptr)
        return;
    if (!elements.empty())
    {
        const auto announce = [this](int32_t pointIndex) {
            for (int32_t component = 0; component < 4; ++component)
                elements[size_t(4 * pointIndex + component)]->NotifyValueChanged(true, false, true);
        };
        // A negative point index means that the whole shape changed. The loop stops at the slots,
        // the points or the elements, whichever ends first.
        if (payload.pointIndex < 0)
        {
            const int32_t count = std::min(pointSlots, envelope->GetPointCount());
            for (int32_t p = 0; p < count && 4 * p + 3 < GetParameterCount(); ++p)
                announce(p);
        }
        else if (4 * payload.pointIndex + 3 < GetParameterCount())
        {
            announce(payload.pointIndex);
        }
        // For such an envelope the notifications are all that happens here, as long as there are
        // elements.
        if ((envelope->flags & YEnvelope::kOwnerFlag8) != 0)
            return;
    }
    // Taken only after the parameters have been notified, so their listeners do not run under this
    // lock.
    YScopedLock hold(envelope->GetLock(), true, true);
    if (!elements.empty() || envelope->GetPointCount() > 0)
        PublishPoints();
    CountChange();
}

} // namespace corvale
