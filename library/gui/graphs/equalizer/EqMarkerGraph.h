#pragma once

#include "gui/graphs/YValueGraph.h"

namespace corvale
{

// A pass-filter marker: a vertical line at a log10 frequency (20 Hz at the left end, 20 kHz at the
// right) that the user drags; the value is the filter's frequency parameter's.
class EqMarkerGraph : public YValueGraph
{
public:
    EqMarkerGraph();

    double GetPosition(double x) override;
    double GetValue(double position) override;
    // The frequency of 10^x ("1.00 kHz").
    YString GetValueText(double x) override;
};

} // namespace corvale
