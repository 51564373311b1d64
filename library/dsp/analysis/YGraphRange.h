#pragma once

#include <cstdint>

namespace corvale
{

class YStoreContext;

// The stored view range of a graph: normalised view limits and the zoomers' two zoom locks. Plain
// data owned by whoever keeps a view (the spectrum analyzer's zoom); the graph editor binds its
// zoomers to it.
struct YGraphRange
{
    double MinX = 0.0;
    double MaxX = 1.0;
    double MinY = 0.0;
    double MaxY = 1.0;
    bool LX = false;
    bool LY = false;

    // Stores or loads the range as the attributes "MinX", "MaxX", "MinY", "MaxY", "LX" and "LY" of
    // the child of that name (taken or added), each written only when it differs from its default.
    // After either direction the minimums are at most 0.9999999999; a loaded maximum is at most 1
    // and at least its minimum + 1e-10. A child left empty is removed.
    void Store(YStoreContext& context, const char* childName);
};

} // namespace corvale
