// Circle outlines: the midpoint walk over one octant, mirrored eight ways. Here is the clipped
// walk's choice of passes, apart from the kernels' table (circle.cpp) so that the kernels call it
// as they always have.
//
// Points where octants meet are plotted once per octant that reaches them, so in the blended
// modes they blend more than once; the walk keeps that rather than tracking which points it has
// already drawn.
//
// The clipped modes skip the passes that cannot land on the display. The walk's state at any
// pass has a closed form, so the kernel jumps from one run of useful passes to the next, for
// every radius; see CircleClosedForm.
#include <algorithm>
#include <cstdint>

#include "core/state.h"
#include "draw/circle_kernels.h"
#include "draw/circle_walk.h"
#include "tavrine.h"

namespace tavrine {
namespace {

// The runs of t in 0..tMax for which base + step * t (step +1 or -1, modulo 2^32) is below size:
// over fewer than 2^32 values of t the coordinate wraps at most once, so there are at most two.
// Appends them to `out` and returns the new count.
int RunsBelow(uint32_t base, int step, uint32_t size, int64_t tMax, PassRange *out, int n) {
    constexpr int64_t kWrap = int64_t(1) << 32;
    const int64_t b = base, s = size;
    const PassRange runs[2] = {
        step > 0 ? PassRange{-b, s - 1 - b} : PassRange{b - s + 1, b},
        step > 0 ? PassRange{kWrap - b, kWrap + s - 1 - b}
                 : PassRange{b + kWrap - s + 1, b + kWrap},
    };
    for (const PassRange &run : runs) {
        const PassRange clamped = {std::max<int64_t>(run.first, 0),
                                   std::min<int64_t>(run.last, tMax)};
        if (clamped.first <= clamped.last) out[n++] = clamped;
    }
    return n;
}

}  // namespace

int ClippedCirclePassRuns(uint32_t cx, uint32_t cy, uint32_t radius, CirclePassRun *out) {
    // Every plot lies within radius of the centre on both axes (i and y never exceed it), so a
    // circle whose box is in the clip box puts every plot there and gains nothing from the clip.
    if (BoxInClip(cx, cy, radius) || radius == 0) {
        out[0] = {FirstPass(radius), UINT32_MAX};
        return 1;
    }
    const CircleClosedForm walk(radius);
    const int64_t regularEnd = walk.regularEnd();

    // Each of the eight points has i as one coordinate and y as the other, each offset from the
    // centre with a sign. A pass can land a point only if the i-coordinate lies in the clip box
    // (its distance from the box's near edge below the box's size: a run of passes per sign and
    // wrap) and y puts the other one there too (a run of y values, which the closed form turns
    // into a run of passes). Distances wrap like the coordinates, so the centre is taken from
    // the box's near edges.
    const ClipBox &clip = g_state.clip;
    const uint32_t width = clip.right - clip.left, height = clip.bottom - clip.top;
    const uint32_t bx = cx - clip.left, by = cy - clip.top;
    PassRange alongX[4], alongY[4], acrossX[4], acrossY[4];
    int nAlongX = 0, nAlongY = 0, nAcrossX = 0, nAcrossY = 0;
    for (int step : {1, -1}) {
        nAlongX = RunsBelow(bx, step, width, regularEnd, alongX, nAlongX);
        nAlongY = RunsBelow(by, step, height, regularEnd, alongY, nAlongY);
        nAcrossX = RunsBelow(bx, step, width, radius, acrossX, nAcrossX);
        nAcrossY = RunsBelow(by, step, height, radius, acrossY, nAcrossY);
    }
    for (int k = 0; k < nAcrossX; ++k)
        acrossX[k] = walk.PassesWithYWithin(uint64_t(acrossX[k].first), uint64_t(acrossX[k].last));
    for (int k = 0; k < nAcrossY; ++k)
        acrossY[k] = walk.PassesWithYWithin(uint64_t(acrossY[k].first), uint64_t(acrossY[k].last));

    // The first four points are (cx +- i, cy +- y), the last four (cx +- y, cy +- i). The pass
    // after the regular ones, if any, is always walked: it is one pass.
    PassRange runs[kMaxCirclePassRuns];
    int n = 0;
    const auto intersect = [&](const PassRange *a, int na, const PassRange *c, int nc) {
        for (int j = 0; j < na; ++j) {
            for (int k = 0; k < nc; ++k) {
                const PassRange both = {std::max(a[j].first, c[k].first),
                                        std::min(a[j].last, c[k].last)};
                if (both.first <= both.last) runs[n++] = both;
            }
        }
    };
    intersect(alongX, nAlongX, acrossY, nAcrossY);
    intersect(alongY, nAlongY, acrossX, nAcrossX);
    if (walk.lastPass() > walk.regularEnd()) runs[n++] = {regularEnd + 1, regularEnd + 1};

    // Walk the union of the runs in pass order, each pass once.
    std::sort(runs, runs + n,
              [](const PassRange &a, const PassRange &c) { return a.first < c.first; });
    int count = 0;
    for (int k = 0; k < n;) {
        PassRange merged = runs[k++];
        while (k < n && runs[k].first <= merged.last + 1)
            merged.last = std::max(merged.last, runs[k++].last);
        out[count++] = {walk.At(uint64_t(merged.first)), uint32_t(merged.last)};
    }
    return count;
}

}  // namespace tavrine
