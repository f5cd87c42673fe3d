// A private X server for the window tests of the window library and of the tools, and a screenshot
// of a window taken from outside the process that drew it.
//
// The server is Xvfb (no window manager, no compositor, a 1024x768 screen of depth 24), started
// once per test program; without Xvfb the tests use $DISPLAY, and without either they are skipped
// with the reason, unless TAVRINE_REQUIRE_WINDOW_TEST is set (as scripts/check.sh does), which
// makes that a failure. Programs the tests start inherit DISPLAY and SDL_VIDEODRIVER=x11.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace tavrine_x_test {

// Empty when the window tests can run, otherwise why not.
const std::string &NoWindowReason();

class PrivateXServer : public testing::Environment {
  public:
    void SetUp() override;
    void TearDown() override;

  private:
    bool Start(std::string &display);

    pid_t pid_ = 0;
    std::string log_;
};

// Skips the test (or fails it, under TAVRINE_REQUIRE_WINDOW_TEST) when there is no X server.
#define SKIP_WITHOUT_X()                                                                    \
    do {                                                                                    \
        if (!tavrine_x_test::NoWindowReason().empty()) {                                    \
            if (std::getenv("TAVRINE_REQUIRE_WINDOW_TEST") != nullptr) {                    \
                FAIL() << "the window test must run: " << tavrine_x_test::NoWindowReason(); \
            }                                                                               \
            GTEST_SKIP() << tavrine_x_test::NoWindowReason();                               \
        }                                                                                   \
    } while (0)

struct Screenshot {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;  // row 0 first, three bytes a pixel
};

// The window's contents as the X server has them, read by xwd and turned into a binary PPM.
bool TakeScreenshot(unsigned long windowId, Screenshot &shot);

}  // namespace tavrine_x_test
