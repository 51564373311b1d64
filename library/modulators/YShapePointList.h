#pragma once

#include "core/strings/YString.h"
#include "dsp/envelopes/YEnvelope.h"
#include "module/YEvent.h"
#include "plugin/parameters/YParameter.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace corvale
{

class YAudioPluginBase;
class YShapePointList;
class YSignalGenerator;

// One value of one point of a shape point list as a parameter of its own: it holds no value and
// hands every value and text operation on to its list with its index (4 per point: X, Y,
// curvature, smoothness). Made and deleted by its list.
class YShapePointParameter : public YParameter
{
public:
    YShapePointParameter(YShapePointList* list, int32_t index);

    int32_t GetKind() const override;
    // The processing side of the point (audio thread too), then the parameter's own notification.
    void ApplyNormalizedValue(double normalized) override;
    // The live point; posts this parameter's deferred change when the point exists.
    bool SetNormalizedValue(double normalized) override;
    double GetAppliedNormalizedValue() const override;
    double GetNormalizedValue() const override;
    YString GetName(bool forHost) const override;
    YString GetValueText() const override;
    YString NormalizedToText(double normalized) const override;
    double TextToNormalized(const YString& text) const override;

    YShapePointList* GetList() const noexcept { return list; }
    int32_t GetElementIndex() const noexcept { return index; }

private:
    friend class YShapePointList;

    YShapePointList* list;
    int32_t index;
    // A processing-side edit that found the shape's lock busy, applied at the next edit that
    // gets it (NaN: none).
    std::atomic<double> pendingPosition;
};

// The points of one envelope (a signal generator's drawn shape or one of its transformation
// curves) as parameters, four per point: X, Y, curvature and smoothness, parameter index =
// 4 x point + component. The element parameters exist while the envelope's "Assignable" or the
// configuration's "ACM" is on. GUI-side operations take the envelope's lock and wait; the
// processing-side edit (automation, modulation on the audio thread) only tries it and keeps a
// busy edit for its next call. Events are posted without waiting.
class YShapePointList : public YEventSubscriber
{
public:
    static constexpr int32_t kPointSlots = 32;
    static constexpr int32_t kAutomatablePoints = 5;

    YShapePointList() = default;
    ~YShapePointList() override;
    YShapePointList(const YShapePointList&) = delete;
    YShapePointList& operator=(const YShapePointList&) = delete;

    // Owner, envelope and name; listens to the envelope's change event; makes or deletes the
    // element parameters.
    void Attach(YAudioPluginBase* ownerPlugin, YEnvelope* shape, const YString& listName);
    // Makes the 128 element parameters when needed and there are none, deletes them when not
    // needed; answers whether there are (or were) any.
    bool UpdateParameters();
    // Marks the envelope's points as exposed (its audio side reads the published copy) and adds
    // every element parameter to the plug-in's table under the list's name.
    virtual void RegisterParameters(YAudioPluginBase& plugin);

    // The indexed operations of the element parameters. Every one answers 0, an empty text or
    // nothing without element parameters or for a negative index; the point operations also for
    // a point at or beyond the envelope's point count.
    virtual int32_t GetKind(int32_t index) const;
    // Audio thread too: edits the published copy of the point and marks the generator.
    virtual void SetProcessingValue(int32_t index, double position);
    virtual bool SetValue(int32_t index, double position);
    virtual double GetProcessingPosition(int32_t index) const;
    virtual double GetPosition(int32_t index) const;
    // Copies the first min(count, 32) live points into the envelope's published copy.
    virtual void PublishPoints();
    virtual YString GetName(int32_t index) const;
    virtual YString GetText(int32_t index) const;
    virtual YString PositionToText(int32_t index, double position) const;
    virtual double TextToPosition(int32_t index, const YString& text) const;

    // The envelope changed (payload's point, or all of them for a negative index): the element
    // parameters of those points announce it, the published copy is refreshed.
    void OnEnvelopeChanged(const YEnvelopeEventPayload& payload);

    int32_t GetParameterCount() const noexcept { return int32_t(elements.size()); }
    YShapePointParameter* GetParameter(int32_t index) const noexcept
    {
        return index >= 0 && index < GetParameterCount() ? elements[size_t(index)].get() : nullptr;
    }
    YEnvelope* GetEnvelope() const noexcept { return envelope; }
    const YString& GetListName() const noexcept { return name; }
    void SetListName(const YString& listName) { name = listName; }

    uint32_t versionNumber = 90000;
    uint8_t automatable = 0;
    YAudioPluginBase* owner = nullptr;
    int32_t pointSlots = kPointSlots;
    int32_t automatablePoints = kAutomatablePoints;
    // Marked for re-rendering after a processing-side edit (null in lists that serve none).
    YSignalGenerator* generator = nullptr;

private:
    // Edits a point by the position of one component, within the neighbours' x (live points).
    void EditPoint(YEnvelopePoint& point, int32_t pointIndex, int32_t component, double position) const;
    // Applies the processing-side edits that were kept while the lock was busy (lock held).
    void ApplyPendingEdits();
    bool IsValidPoint(int32_t index) const;
    void CountChange();

    YEnvelope* envelope = nullptr;
    std::vector<std::unique_ptr<YShapePointParameter>> elements;
    YString name;
    std::atomic<bool> hasPendingEdits{false};
};

} // namespace corvale
