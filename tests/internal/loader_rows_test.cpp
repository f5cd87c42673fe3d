// The loaders clip once and draw through the row kernels: in every mode, the direct ones
// included, each call of the current mode's row kernel (of triples or of packed colours) lies
// wholly on the display and draws at
// least one pixel, and no pixel is handed over twice, whatever variant the file is and however
// much larger than the display it claims to be. The test is built from the library's sources and
// puts checking row kernels in front of the mode's own.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/mode_kernels.h"
#include "core/state.h"
#include "support/guarded_display.h"
#include "support/image_files.h"
#include "tavrine.h"
#include "tavrine_host.h"

using tavrine::g_state;
using namespace tavrine_test;

namespace {

struct RowCheck {
    tavrine::RowWriter forward = nullptr;
    tavrine::PackedRowWriter forwardPacked = nullptr;
    std::vector<uint8_t> handed;  // per display pixel: how many times it was handed over
    uint64_t calls = 0, badCalls = 0, twice = 0;
};
RowCheck g_check;

// Counts the call and its pixels; false where it does not lie wholly on the display.
bool CheckCall(uint32_t x, uint32_t y, uint32_t count) {
    ++g_check.calls;
    const uint32_t w = g_state.display.width, h = g_state.display.height;
    if (count == 0 || y >= h || x >= w || count > w - x) {
        ++g_check.badCalls;
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t &n = g_check.handed[size_t(y) * w + x + i];
        if (n++ != 0) ++g_check.twice;
    }
    return true;
}

void CheckingRow(uint16_t *surface, uint32_t x, uint32_t y, const uint8_t *bgr, uint32_t count) {
    if (CheckCall(x, y, count)) g_check.forward(surface, x, y, bgr, count);
}

void CheckingPackedRow(uint16_t *surface, uint32_t x, uint32_t y, const uint16_t *pixels,
                       uint32_t count) {
    if (CheckCall(x, y, count)) g_check.forwardPacked(surface, x, y, pixels, count);
}

TEST(LoaderRows, EveryRowCallLiesOnTheDisplayAndNoPixelComesTwice) {
    const std::vector<std::string> files = {
        "im_pal1.bmp",   "im_pal4.bmp",         "im_rle8.bmp",        "made_rle4.bmp",
        "im_os2_24.bmp", "im_565.bmp",          "im_4444.bmp",        "made_rgba32_v3.bmp",
        "im_rgb24.pcx",  "im_rgba32.pcx",       "nb_planes4.pcx",     "nb_packed2.pcx",
        "pil_bw1.pcx",   "im_rgb24_stored.pcx", "im_pal8_stored.pcx", "../pillow.pcx"};
    for (const std::string &name : files) {
        const std::string path = TestDataPath("variants/" + name);
        const bool bmp = name.ends_with(".bmp");
        ASSERT_FALSE(ReadFileBytes(path).empty()) << path;
        // Smaller than the 23 x 13 images, larger, and a rotated layout.
        for (const DisplayShape &shape : {DisplayShape{7, 5, 2, 14}, DisplayShape{30, 20, 2, 60},
                                          DisplayShape{9, 17, -34, 2}}) {
            for (int32_t mode : kEveryMode) {
                SCOPED_TRACE(testing::Message() << name << " mode " << mode << " display "
                                                << shape.width << "x" << shape.height);
                GuardedDisplay d = MakeDisplay(shape, TAVRINE_FORMAT_565);
                ASSERT_TRUE(d.Install());
                Tavrine_SetDrawMode(mode);
                tavrine::ModeKernels checked = *g_state.mode;
                g_check = RowCheck{};
                g_check.forward = checked.writeRow;
                g_check.handed.assign(size_t(shape.width) * shape.height, 0);
                checked.writeRow = CheckingRow;
                // The blended modes have no kernel for packed colours, and none may be called.
                g_check.forwardPacked = checked.writePackedRow;
                if (checked.writePackedRow != nullptr) checked.writePackedRow = CheckingPackedRow;
                const tavrine::ModeKernels *own = g_state.mode;
                g_state.mode = &checked;
                const int32_t result = bmp ? Tavrine_LoadBMP(path.c_str(), d.surface())
                                           : Tavrine_LoadPCX(path.c_str(), d.surface());
                g_state.mode = own;
                EXPECT_EQ(result, 1);
                EXPECT_GT(g_check.calls, 0u);
                EXPECT_EQ(g_check.badCalls, 0u);
                EXPECT_EQ(g_check.twice, 0u);
                EXPECT_TRUE(d.GuardsIntact());
            }
        }
    }
}

}  // namespace
