// General lines: an error-accumulating walk that moves one pixel along the major axis per step
// and plots after every step, so the start point is never plotted and lines drawn head to tail
// plot each joint once. The kernels, and how they read coordinates, are in line_kernels.h; here
// is the walk's arithmetic, apart from the kernels' table (line.cpp) so that the kernels call it
// as they always have.
#include <algorithm>
#include <cstdint>

#include "core/state.h"
#include "draw/line_kernels.h"
#include "tavrine.h"

namespace tavrine {

LineWalk MakeLineWalk(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
    const int64_t ax = int32_t(x0), ay = int32_t(y0), bx = int32_t(x1), by = int32_t(y1);
    const uint64_t dx = uint64_t(ax < bx ? bx - ax : ax - bx);
    const uint64_t dy = uint64_t(ay < by ? by - ay : ay - by);
    const int64_t sx = ax < bx ? 1 : -1;
    const int64_t sy = ay < by ? 1 : -1;
    LineWalk w;
    w.xMajor = dx > dy;
    w.major0 = w.xMajor ? ax : ay;
    w.minor0 = w.xMajor ? ay : ax;
    w.majorStep = w.xMajor ? sx : sy;
    w.minorStep = w.xMajor ? sy : sx;
    w.steps = w.xMajor ? dx : dy;
    w.rise = w.xMajor ? dy : dx;
    w.err0 = w.steps >> 1;
    return w;
}

uint64_t MinorMovesAfter(const LineWalk &w, uint64_t k) {
    const uint64_t t = w.err0 + k * w.rise;
    return t == 0 ? 0 : (t - 1) / w.steps;
}

StepRange MajorStepsWithin(const LineWalk &w, int64_t lo, int64_t hi) {
    if (w.majorStep > 0) return {lo - w.major0, hi - w.major0};
    return {w.major0 - hi, w.major0 - lo};
}

StepRange MinorStepsWithin(const LineWalk &w, int64_t lo, int64_t hi) {
    int64_t fewest = w.minorStep > 0 ? lo - w.minor0 : w.minor0 - hi;
    int64_t most = w.minorStep > 0 ? hi - w.minor0 : w.minor0 - lo;
    fewest = std::max<int64_t>(fewest, 0);
    most = std::min<int64_t>(most, int64_t(w.rise));
    if (fewest > most) return {1, 0};
    StepRange range = {0, int64_t(w.steps)};
    if (fewest > 0) {
        // Moves >= fewest  <=>  err0 + k * rise >= fewest * steps + 1 (rise > 0 here, as
        // fewest <= rise).
        const uint64_t need = uint64_t(fewest) * w.steps + 1 - w.err0;
        range.first = int64_t((need + w.rise - 1) / w.rise);
    }
    if (uint64_t(most) < w.rise) {
        // Moves <= most  <=>  err0 + k * rise <= (most + 1) * steps.
        range.last = int64_t(((uint64_t(most) + 1) * w.steps - w.err0) / w.rise);
    }
    return range;
}

}  // namespace tavrine
