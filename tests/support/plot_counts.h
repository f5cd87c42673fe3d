// Counts how many times each pixel is written by a drawing call. The display starts white and the
// call runs blended with alpha 0, under which every write lowers each nonzero field by exactly one
// step whatever the colour: a 5-6-5 red field of 31 - n means n writes (up to 31).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "support/guarded_display.h"
#include "tavrine.h"

namespace tavrine_test {

using Point = std::pair<uint32_t, uint32_t>;  // (x, y)
using PlotCounts = std::map<Point, int>;

// `draw` gets the surface; `clip` picks the checked or the direct blended mode, which is left
// set, with the blend factor 0. The display must be 5-6-5.
template <class Draw>
PlotCounts CountPlots(GuardedDisplay &d, bool clip, Draw draw) {
    d.Fill(0xFFFF);
    EXPECT_TRUE(d.Install());
    Tavrine_SetDrawMode((clip ? DM_CLIP : DM_NOCLIP) | DM_ALPHA);
    Tavrine_SetAlpha(0);
    draw(d.surface());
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

// Success when both give every point the same count; else names the first point, in row order,
// whose counts differ, with both counts, and how many points differ in all.
inline testing::AssertionResult SamePlots(const PlotCounts &got, const PlotCounts &want) {
    const auto rowOrder = [](const Point &a, const Point &b) {
        return std::pair(a.second, a.first) < std::pair(b.second, b.first);
    };
    std::vector<Point> points;
    for (const auto &[p, n] : got)
        points.push_back(p);
    for (const auto &[p, n] : want)
        if (!got.count(p)) points.push_back(p);
    std::sort(points.begin(), points.end(), rowOrder);
    const auto countAt = [](const PlotCounts &counts, const Point &p) {
        const auto it = counts.find(p);
        return it == counts.end() ? 0 : it->second;
    };
    size_t differing = 0;
    Point first{};
    for (const Point &p : points) {
        if (countAt(got, p) != countAt(want, p) && differing++ == 0) first = p;
    }
    if (differing == 0) return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "pixel (" << first.first << ", " << first.second << ") is plotted "
           << countAt(got, first) << " times, expected " << countAt(want, first) << " ("
           << differing << " pixels differ)";
}

// The counts a list of plots gives, repeats included.
inline PlotCounts Tally(const std::vector<Point> &plots) {
    PlotCounts counts;
    for (const Point &p : plots)
        ++counts[p];
    return counts;
}

}  // namespace tavrine_test
