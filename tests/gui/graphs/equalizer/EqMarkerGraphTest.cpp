/*
 * Checks the marker's mapping between log10 frequencies and positions 0 to 1, which holds
 * out-of-range input at the ends in both directions.
 */
#include "gui/graphs/equalizer/EqMarkerGraph.h"

#include "eq/YEqualizerBand.h"

#include <gtest/gtest.h>

namespace corvale
{
namespace eq_marker_graph_test
{

TEST(EqMarkerGraphTest, MapsLogFrequenciesToPositionsAndBack)
{
    EqMarkerGraph marker;
    EXPECT_EQ(marker.form, YValueGraph::Form::Vertical);
    EXPECT_NEAR(marker.GetPosition(kBandXMin), 0.0, 1e-12);
    EXPECT_NEAR(marker.GetPosition(kBandXMax), 1.0, 1e-12);
    EXPECT_EQ(marker.GetPosition(0.5), 0.0);
    EXPECT_EQ(marker.GetPosition(6.0), 1.0);
    // The range spans three decades, so half way is 1.5 above the minimum.
    EXPECT_NEAR(marker.GetValue(0.5), kBandXMin + 1.5, 1e-12);
    EXPECT_EQ(marker.GetValue(2.0), kBandXMax);
    EXPECT_EQ(marker.GetValueText(3.0), YString("1000 Hz"));
}

} // namespace eq_marker_graph_test
} // namespace corvale
