#pragma once

#include <cstdint>

namespace corvale
{

struct YTapPoint;

// The editor side of an early generator's taps graph: the graph item over the generator's tap
// records and the graph editor that shows it, when one is attached. The GUI library implements it
// and installs a factory; a generator without one has no display, and its taps, their storing and
// the enabled flags work the same. GUI thread.
class YTapsGraphDisplay
{
public:
    virtual ~YTapsGraphDisplay() = default;
    // The attached editor's horizontal value range becomes 0 to the generator's length in seconds
    // (its axis then reads in seconds) and the editor repaints; nothing without an editor.
    virtual void SetTimeRange(double seconds) = 0;
    // Repaints the graph in the attached editor; nothing without one.
    virtual void Invalidate() = 0;
};

// Builds the display of count tap records drawn with the unscaled handle radius (null for none).
using YTapsGraphDisplayFactory = YTapsGraphDisplay* (*)(YTapPoint* points, int32_t count, int32_t radius);

// Installs the factory the generators use from then on; answers the previous one.
YTapsGraphDisplayFactory SetTapsGraphDisplayFactory(YTapsGraphDisplayFactory factory) noexcept;
YTapsGraphDisplayFactory GetTapsGraphDisplayFactory() noexcept;

} // namespace corvale
