// Feeds arbitrary bytes through the document loader into an envelope's store routine (loading),
// then prepares an evaluator and evaluates the curve at points, over ramps and over buffers inside
// its x range and beyond it. Loading never rejects a document; nothing may crash, and an envelope
// whose numbers are moderate must evaluate to finite values.

#include "core/YException.h"
#include "dsp/envelopes/YEnvelope.h"
#include "dsp/envelopes/YEnvelopeEvaluator.h"
#include "io/streams/YMemoryStream.h"
#include "io/store/YStoreContext.h"
#include "io/xml/YXMLNode.h"

#include "FuzzSupport.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace corvale;

namespace
{

bool Moderate(const YEnvelope& envelope)
{
    auto small = [](double v) { return std::fabs(v) <= 1e3; };
    if (!small(envelope.minX) || !small(envelope.maxX) || !small(envelope.minY) || !small(envelope.maxY))
        return false;
    for (int32_t i = 0; i < envelope.GetPointCount(); ++i)
    {
        const YEnvelopePoint& point = *envelope.GetPoint(i);
        if (!small(point.x) || !small(point.y))
            return false;
    }
    return true;
}

// Envelopes with every point type, corner smoothing, stored ranges and the short preset form.
void WriteSeeds(fuzz::SeedWriter& writer)
{
    for (int32_t variant = 0; variant < 3; ++variant)
    {
        YEnvelope envelope;
        if (variant == 2)
            envelope.Reset(0.0, 1.0);
        else
        {
            if (variant == 1)
            {
                envelope.flags |= YEnvelope::kStoreRanges;
                envelope.minX = -2.0;
                envelope.maxY = 4.0;
            }
            for (int32_t type = 0; type < YEnvelopePoint::kTypeCount; ++type)
            {
                const double x = envelope.minX + (envelope.maxX - envelope.minX) * type / 12.0;
                YEnvelopePoint* point = envelope.AddPoint(new YEnvelopePoint(x, (type % 3) * envelope.maxY / 2, 0.3));
                point->type = type;
                point->cx = -0.4;
                point->SmoothX1 = type % 4 == 0 ? 0.5 : 0.0;
                point->smoothingType = type % 2;
            }
            envelope.Update();
        }
        YXMLNode root("Envelope");
        YStoreContext context(YStoreContext::kStoring, &root);
        envelope.Store(context, false);
        writer.Add(fuzz::DocumentSeed(root));
    }
}

} // namespace

CORVALE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::PoolKeeper();
    YXMLNode root("Envelope");
    if (!fuzz::LoadDocument(data, size, root))
        return 0;
    // The input's length picks the envelope's and the document's modes.
    root.DocumentFlags = (size & 1) != 0 ? YStoreContext::kPresetMark : 0;
    YEnvelope envelope;
    if ((size & 2) != 0)
        envelope.flags |= YEnvelope::kStoreRanges;
    if ((size & 4) != 0)
        envelope.flags |= YEnvelope::kSnapshotMode;
    try
    {
        YStoreContext context(0, &root);
        envelope.Store(context, (size & 8) == 0);
        YEnvelopeEvaluator evaluator;
        evaluator.Prepare(envelope, (size & 16) != 0, false);
        const bool finite = Moderate(envelope);
        const double span = envelope.maxX - envelope.minX;
        const double start = envelope.minX - 0.25 * span;
        const double step = 1.5 * span / 256;
        std::vector<float> out(256);
        std::vector<double> outD(256);
        std::vector<float> xs(256);
        evaluator.EvaluateRamp(out.data(), start, step, 256);
        evaluator.EvaluateRamp(outD.data(), start, step, 256);
        for (int32_t i = 0; i < 256; ++i)
            xs[i] = static_cast<float>(start + (i * 7919 % 256) * step);
        evaluator.EvaluateBuffer(out.data(), xs.data(), 256);
        for (int32_t i = 0; i < 256; ++i)
        {
            const double value = evaluator.GetValue(start + i * step);
            if (finite && (!std::isfinite(value) || !std::isfinite(outD[i]) || !std::isfinite(out[i])))
                std::abort();
        }
    }
    catch (const YException&)
    {
        // Loaded point types are always valid, so preparing must not fail.
        std::abort();
    }
    return 0;
}
