// Counts how many times each pixel is written by a drawing call. The display starts white and the
// call runs blended with alpha 0, under which every write lowers each nonzero field by exactly one
// step whatever the colour: a 5-6-5 red field of 31 - n means n writes (up to 31).
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "support/guarded_display.h"
#include "tavrine.h"

namespace tavrine_test {

using Point = std::pair<uint32_t, uint32_t>;  // (x, y)
using PlotCounts = std::map<Point, int>;

// `draw` gets the surface; `clip` picks the checked or the unchecked blended mode. The display must
// be 5-6-5.
template <class Draw>
PlotCounts CountPlots(GuardedDisplay &d, bool clip, Draw draw) {
    d.Fill(0xFFFF);
    EXPECT_TRUE(d.Install());
    Tavrine_SetDrawMode((clip ? DM_CLIP : DM_NOCLIP) | DM_ALPHA);
    Tavrine_SetAlpha(0);
    draw(d.surface());
    Tavrine_SetAlpha(255);
    EXPECT_TRUE(d.GuardsIntact());
    PlotCounts counts;
    for (uint32_t y = 0; y < d.height(); ++y) {
        for (uint32_t x = 0; x < d.width(); ++x) {
            const int n = 31 - (d.at(x, y) >> 11);
            if (n != 0) counts[{x, y}] = n;
        }
    }
    return counts;
}

// The counts a list of plots gives, repeats included.
inline PlotCounts Tally(const std::vector<Point> &plots) {
    PlotCounts counts;
    for (const Point &p : plots)
        ++counts[p];
    return counts;
}

}  // namespace tavrine_test
