// The walk the circle kernels step through (draw/circle_kernels.h) against the exact walk, for
// radii whose decision term would wrap in 32 bits. The direct kernels make every pass from the
// first, so for a huge radius nothing shorter than the whole walk reaches them through the public
// calls; here the walk's first passes are taken on their own.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "draw/circle_kernels.h"
#include "support/plain_walks.h"

namespace {

using Pass = std::pair<int64_t, int64_t>;

TEST(CircleWalk, FirstPassesAreTheExactWalkAtEveryRadius) {
    // 2^30 + 43693 is the first radius whose walk a 32-bit term changes, at pass 32770; from
    // about 2^31 on it changes within the first passes.
    const uint32_t radii[] = {0,
                              1,
                              2,
                              1u << 30,
                              (1u << 30) + 43693,
                              1u << 31,
                              (1u << 31) + 1,
                              3000000000u,
                              0xFFFFFFFEu,
                              0xFFFFFFFFu};
    constexpr uint32_t kPasses = 100000;
    for (uint32_t radius : radii) {
        SCOPED_TRACE("radius " + std::to_string(radius));
        std::vector<Pass> exact, walked;
        tavrine_test::WalkPasses(
            radius,
            [&](int64_t i, int64_t y) {
                exact.push_back({i, y});
            },
            kPasses - 1);
        tavrine::ForPasses(tavrine::FirstPass(radius), kPasses - 1, [&](uint32_t i, uint32_t y) {
            walked.push_back({i, y});
        });
        ASSERT_EQ(walked.size(), exact.size());
        for (size_t k = 0; k < exact.size(); ++k)
            ASSERT_EQ(walked[k], exact[k]) << "pass " << k;
    }
}

}  // namespace
