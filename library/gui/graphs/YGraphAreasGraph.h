#pragma once

#include "gui/graphs/YGraph.h"

namespace corvale
{

class YGraphAreas;

// Draws an equalizer's frequency areas (YGraphAreas, which the equalizer owns and stores) over its
// graph: each enabled area a labelled bar from its start to its end frequency on its rows. The
// item takes no input. GUI thread; the paint holds the set's lock.
class YGraphAreasGraph : public YGraph
{
public:
    explicit YGraphAreasGraph(YGraphAreas& owner) : areas(&owner) {}

    void Paint(YGraphEditor& owner, YDrawer& drawer) override;

    YGraphAreas* areas;
};

} // namespace corvale
