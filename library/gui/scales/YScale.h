#pragma once

#include "core/containers/YArray.h"
#include "core/threads/YCriticalSection.h"
#include "core/strings/YString.h"
#include "gui/YBitmap.h"
#include "gui/scales/YAxisCache.h"
#include "gui/scales/YScaleItem.h"

#include <cstdint>

namespace corvale
{

class YDrawer;

// The alignment of every scale label's caption.
inline constexpr uint8_t kScaleLabelAlignment = 24;

// One row of the frequency scale's table: the frequency, its tick level and its label.
struct YFrequencyScaleRow
{
    double frequency;
    int64_t level;
    const char* label;
};

// 1 Hz to 20 kHz: the mantissas 1 to 9.5 in halves of each decade up to 1 kHz (1, 2 and 5
// major, the other whole mantissas middle, the halves minor), then 10k, 12k, 15k, 18k and 20k.
inline constexpr int32_t kFrequencyScaleRows = 77;
extern const YFrequencyScaleRow FrequencyScaleTable[kFrequencyScaleRows];

// The steps below a major step of a scale: ticks on multiples of the middle and minor steps get
// levels 1 and 2, the generators step by the finest.
struct YScaleSubdivision
{
    int32_t middle;
    int32_t minor;
    int32_t finest;
};
YScaleSubdivision SubdivideScaleStep(int32_t majorStep);

// The ticks an axis or a meter shows, in increasing position, filled by one of the generators and
// laid out along an axis by LayoutLabels. Every generator first empties the scale; a range or
// step that gives no sensible ticks (an empty range, a step of 0 or less, a frequency range
// starting below 1 Hz) leaves it empty. The lock guards the items: generators hold it while they
// refill, the layout while it reads. Built and laid out on the GUI thread.
class YScale
{
public:
    // A tick end of a time scale meaning "the end of the scale".
    static constexpr double kNoTickEnd = 1.7e308;

    YScale() = default;
    // A linear scale (BuildLinearSteps).
    YScale(double low, double high, int32_t majorStep, const YString& unit);
    YScale(const YScale&) = delete;
    YScale& operator=(const YScale&) = delete;
    virtual ~YScale();

    // Places the labels of the shown part [start, end] of the scale along the axis rectangle
    // (orientation 1 horizontal, else vertical with position 0 at the bottom) into the cache:
    // the first and last ticks always get a label, the others level by level as long as they
    // keep the gap to the labels already placed; the rest become bare ticks. labelFont, when not
    // -1, is the style font index set on every measured label. Answers whether the axis shows
    // enough: a view of at least 0.2 of the scale or at least four visible ticks. False without
    // items, leaving the cache untouched.
    virtual bool LayoutLabels(YDrawer& drawer, const YRect& rect, int32_t orientation, YAxisCache& cache,
                              const YScaleLabelOptions& options, double start, double end, int32_t labelFont);

    // Every value from start to end inclusive, labelled "20%".
    void BuildPercentSteps(int32_t start, int32_t end, int32_t majorStep);
    // Every value from start to end inclusive, labelled in decimal.
    void BuildIntegerSteps(int32_t start, int32_t end, int32_t majorStep);
    // The values from start up to end exclusive, then an unlabelled major tick at 1.
    void BuildStepTicks(int32_t start, int32_t end, int32_t majorStep);
    // Whole values between low and high labelled "-48 dB" (or plain without a unit); a range
    // that crosses 0 starts on a multiple of the major step, so 0 gets a tick.
    void BuildLinearSteps(double low, double high, int32_t majorStep, const YString& unit);
    // Times in seconds from start to end labelled by the duration formatter. Whole milliseconds
    // are subdivided like integers and run to the tick end when one is given; other times step
    // by the step, every tick major.
    void BuildTimeSteps(double start, double end, double step, double tickEnd = kNoTickEnd);
    // "silence", then every whole dB from -120 to the maximum on a square-root amplitude axis.
    void BuildDecibelMeterSteps(int32_t maximum);
    // "silence", then every whole dB from -90 to the maximum on a linear amplitude axis.
    void BuildDecibelAmplitudeSteps(int32_t maximum);
    // The table rows from low to high Hz at logarithmic positions.
    void BuildFrequencySteps(int32_t low, int32_t high);
    // Four bars of four beats.
    void BuildMusicalSteps();

    int32_t GetCount() const noexcept { return items.Count(); }
    // The item at the index; throws "Index out of range." outside the items.
    const YScaleItem& GetItem(int32_t index) const { return *items.At(index); }
    YLockable& GetLock() noexcept { return lock; }
    // Empties the scale and frees its item array.
    void Clear();
    // One tick at the position (0 to 1) labelled with the text, at the level (0 major).
    void AddItem(double position, const YString& text, uint8_t level);

private:
    void Append(double position, YSharedCaption caption, uint8_t level);
    // Every value from start to end (inclusive or not) in finest steps, levelled by
    // divisibility, labelled by the value and the suffix.
    void AppendIntegerRange(int32_t start, int32_t end, int32_t majorStep, bool includeEnd, const char* suffix);

    YCriticalSection lock;
    YObjectArray<YScaleItem> items;
};

} // namespace corvale
