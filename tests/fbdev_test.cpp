// Frame-buffer devices through the public host calls and the kernel's own device layer: what is not
// a frame buffer is refused with a reason, and the previous display stays. Devices with screens
// are covered by the device tests in platform/, which put a memory-backed device in place.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/guarded_display.h"
#include "tavrine.h"
#include "tavrine_host.h"

using tavrine_test::GuardedDisplay;

namespace {

TEST(FramebufferDevice, RefusesWhatIsNotAFrameBuffer) {
    const std::string longPath = "/nonexistent/" + std::string(400, 'x');
    const struct {
        const char *path;
        const char *reason;
        const char *shown;  // how the path appears in the reason
    } cases[] = {
        {"/nonexistent/fb0", "cannot open: No such file or directory", "/nonexistent/fb0"},
        {"/dev/null", "not a frame-buffer device", "/dev/null"},
        {"/", "cannot open: Is a directory", "fbdev: /:"},
        {"", "no device path given", "fbdev"},
        {nullptr, "no device path given", "fbdev"},
        {"/nonexistent/\x1b[2Jfb", "cannot open", "/nonexistent/?[2Jfb"},
        {longPath.c_str(), "cannot open", "xxx...:"},
    };
    for (const auto &c : cases) {
        const std::string label = c.path != nullptr ? c.path : "(null)";
        GuardedDisplay d(6, 4, TAVRINE_FORMAT_555);
        ASSERT_TRUE(d.Install());
        EXPECT_EQ(TavrineHost_UseFramebufferDevice(c.path), 0) << label;
        const std::string error = TavrineHost_LastError();
        EXPECT_NE(error.find(c.reason), std::string::npos) << label << ": " << error;
        EXPECT_NE(error.find(c.shown), std::string::npos) << label << ": " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        EXPECT_EQ(error.find('\x1b'), std::string::npos) << error;

        TavrineDisplayProperties p{};
        ASSERT_EQ(TavrineHost_GetDisplayProperties(&p), 1);
        EXPECT_EQ(p.width, 6u) << label;
        EXPECT_EQ(p.formatFlags, TAVRINE_FORMAT_555) << label;
        uint16_t *surface = nullptr;
        EXPECT_EQ(Tavrine_BeginDraw(&surface), d.surface()) << label;
        Tavrine_EndDraw(&surface, 0);
    }
}

TEST(FramebufferDevice, LastErrorFollowsTheLastChoice) {
    static const TavrineDisplayProperties zero{};
    const struct {
        int (*choose)();
        const char *error;  // "" for a choice that succeeds
    } steps[] = {
        {[] { return TavrineHost_UseFramebufferDevice("/dev/null"); },
         "fbdev: /dev/null: not a frame-buffer device: Inappropriate ioctl for device"},
        {[] { return TavrineHost_UseMemoryDisplay(4, 4, TAVRINE_FORMAT_565); }, ""},
        {[] { return TavrineHost_UseMemoryDisplay(0, 4, TAVRINE_FORMAT_565); },
         "memory display: zero width or height"},
        {[] { return TavrineHost_UseMemoryDisplay(0xFFFFFFFF, 2, TAVRINE_FORMAT_565); },
         "memory display: 4294967295x2 is too large"},
        {[] { return TavrineHost_UseExternalDisplay(&zero, nullptr, nullptr, nullptr); },
         "external display: zero width or height"},
        {[] { return TavrineHost_UseExternalDisplay(nullptr, nullptr, nullptr, nullptr); },
         "external display: no display record"},
        {[] { return TavrineHost_UseMemoryDisplay(1, 1, TAVRINE_FORMAT_555); }, ""},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        EXPECT_EQ(steps[i].choose(), steps[i].error[0] == '\0' ? 1 : 0) << i;
        EXPECT_STREQ(TavrineHost_LastError(), steps[i].error) << i;
    }
}

// DRM cards through the same public calls and the kernel's own card calls: what exists here is
// refused with the reason, and the previous display stays.
TEST(DrmDevice, RefusesWhatIsNotACard) {
    const struct {
        const char *path;
        const char *reason;
    } cases[] = {
        {"/nonexistent/card0", "drm: /nonexistent/card0: cannot open: No such file or directory"},
        // The system's reason follows; an emulator may give another errno than the kernel.
        {"/dev/null", "drm: /dev/null: not a DRM card: "},
        {"/", "drm: /: cannot open: Is a directory"},
        {"", "drm: no device path given"},
    };
    for (const auto &c : cases) {
        GuardedDisplay d(6, 4, TAVRINE_FORMAT_555);
        ASSERT_TRUE(d.Install());
        for (uint32_t format : {TAVRINE_FORMAT_565, TAVRINE_FORMAT_555}) {
            EXPECT_EQ(TavrineHost_UseDrmDevice(c.path, format), 0) << c.path;
            EXPECT_EQ(std::string(TavrineHost_LastError()).rfind(c.reason, 0), 0u)
                << TavrineHost_LastError();
            TavrineDisplayProperties p{};
            ASSERT_EQ(TavrineHost_GetDisplayProperties(&p), 1);
            EXPECT_EQ(p.width, 6u) << c.path;
            uint16_t *surface = nullptr;
            EXPECT_EQ(Tavrine_BeginDraw(&surface), d.surface()) << c.path;
            Tavrine_EndDraw(&surface, 0);
        }
    }
    if (FILE *f = fopen("/dev/dri", "r")) {
        fclose(f);
        GTEST_SKIP() << "this machine has DRM cards; their screens are not the test's to take";
    }
    EXPECT_EQ(TavrineHost_UseDrmDevice(nullptr, TAVRINE_FORMAT_565), 0);
    EXPECT_STREQ(TavrineHost_LastError(), "drm: no DRM card in /dev/dri");
}

}  // namespace
