// Property: any bytes imported as an envelope's CSV text give at most one point per line, every
// point finite and inside the envelope's ranges, the points the import adds to those it had (in x
// order, the same points as sorting after every line), and an envelope that evaluates to finite
// values; a failed import (a file that cannot be read) changes nothing.

#include "core/YException.h"
#include "core/threads/YSharedExclusiveLock.h"
#include "dsp/envelopes/YEnvelope.h"
#include "dsp/envelopes/YEnvelopeEvaluator.h"
#include "dsp/envelopes/YEnvelopePoint.h"
#include "gui/graphs/envelopes/YEnvelopeCsv.h"
#include "gui/graphs/envelopes/YEnvelopeHolder.h"

#include "FuzzSupport.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

using namespace corvale;

namespace
{

class FuzzHolder : public YEnvelopeHolder
{
public:
    explicit FuzzHolder(bool wide)
    {
        envelope.SetLock(&lock);
        if (wide)
        {
            envelope.minX = -5.0;
            envelope.maxX = 5.0;
            envelope.minY = -100.0;
            envelope.maxY = 100.0;
        }
        envelope.AddPoint(new YEnvelopePoint(envelope.minX, envelope.minY, 0.0));
        envelope.AddPoint(new YEnvelopePoint(envelope.maxX, envelope.maxY, 0.0));
        envelope.Update();
    }
    YEnvelope* GetEnvelope() override { return &envelope; }
    YLockable* GetEnvelopeLock() override { return &lock; }
    void NotifyEnvelopeChanged() override { ++notified; }

    YSharedExclusiveLock lock;
    YEnvelope envelope;
    int32_t notified = 0;
};

void Seeds(fuzz::SeedWriter& seeds)
{
    seeds.Add("0.275;0.2\r\n0.438;0.5\r\n0.775;0.67\r\n");
    seeds.Add("0,5;0,25\n0.5,0.25\n0.5\t0.25\n1,5,2\nx;y\n\n2;-1");
    seeds.Add("-1e999;nan\n  +3.5e-2 ; inf\r\n");
}

} // namespace

CORVALE_FUZZ_SEEDS(Seeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const bool wide = size > 0 && (data[0] & 1) != 0;
    size_t lines = 1;
    for (char c : text)
        lines += c == '\n' || c == '\0' ? 1 : 0;

    FuzzHolder holder(wide);
    const int32_t count = ImportEnvelopeCsv(holder, text, false);
    YEnvelope& envelope = holder.envelope;
    if (count < 0 || size_t(count) > lines || envelope.GetPointCount() != count + 2 || holder.notified != 1)
        std::abort();
    for (int32_t i = 0; i < envelope.GetPointCount(); ++i)
    {
        const YEnvelopePoint& point = *envelope.GetPoint(i);
        if (!std::isfinite(point.x) || !std::isfinite(point.y) || point.x < envelope.minX || point.x > envelope.maxX ||
            point.y < envelope.minY || point.y > envelope.maxY)
            std::abort();
        if (i > 0 && point.x < envelope.GetPoint(i - 1)->x)
            std::abort();
    }

    // The same points as the import that sorts after every line.
    FuzzHolder perLine(wide);
    std::vector<YEnvelopeCsvPoint> parsed;
    ParseEnvelopeCsv(text, perLine.envelope.minX, perLine.envelope.maxX, perLine.envelope.minY,
                     perLine.envelope.maxY, parsed);
    for (const YEnvelopeCsvPoint& point : parsed)
    {
        perLine.envelope.AddPoint(new YEnvelopePoint(point.x, point.y, 0.0));
        perLine.envelope.SortPoints();
        perLine.envelope.Update();
    }
    if (perLine.envelope.GetPointCount() != envelope.GetPointCount())
        std::abort();
    for (int32_t i = 0; i < envelope.GetPointCount(); ++i)
        if (perLine.envelope.GetPoint(i)->x != envelope.GetPoint(i)->x ||
            perLine.envelope.GetPoint(i)->y != envelope.GetPoint(i)->y)
            std::abort();

    YEnvelopeEvaluator evaluator;
    evaluator.Prepare(envelope, true, false);
    for (int32_t i = 0; i <= 64; ++i)
        if (!std::isfinite(evaluator.GetValue(envelope.minX + (envelope.maxX - envelope.minX) * i / 64.0)))
            std::abort();

    // A file that cannot be read leaves the envelope as it was, "Replace" included.
    const int32_t before = envelope.GetPointCount();
    try
    {
        ImportEnvelopeCsvFile(YString("/nonexistent/envelope.csv"), holder, true);
        std::abort();
    }
    catch (const YException&)
    {
    }
    if (envelope.GetPointCount() != before || holder.notified != 1)
        std::abort();
    return 0;
}
