#pragma once

#include <cstdint>

namespace corvale
{

// A point of an envelope curve, owned by the envelope's point list and kept in order of position
// by SortEnvelopePoints (core/YSort.h). A plain record: copied as bytes, used on the GUI thread
// and by the envelope evaluator.
struct YEnvelopePoint
{
    // Position along the envelope.
    double x = 0.0;
    // Bits 0 and 1 both set put this point before another one at the same position.
    uint8_t flags = 0;
};

} // namespace corvale
