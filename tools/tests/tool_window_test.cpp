// tavrine-show and tavrine-demo in a window on a private X server, run as a user runs them: the
// window shows the display at the scale that fits the screen (or the one chosen), closing it ends
// the program with status 0, and the PNG is written as the options say.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <time.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "png_output.h"
#include "png_reader.h"
#include "support/image_files.h"
#include "tool_run.h"
#include "x_server.h"
#include "x_window.h"

namespace {

namespace fs = std::filesystem;

const testing::Environment *const g_xServer =
    testing::AddGlobalTestEnvironment(new tavrine_x_test::PrivateXServer);

void Pause() {
    const timespec pause = {0, 10 * 1000 * 1000};
    nanosleep(&pause, nullptr);
}

// A program that runs until its window is closed: its standard output is read line by line.
class RunningTool {
  public:
    RunningTool(const fs::path &dir, const std::string &command)
        : errFile_((dir / "stderr.txt").string()) {
        const std::string line =
            "cd '" + dir.string() + "' && exec " + command + " 2>'" + errFile_ + "'";
        pipe_ = popen(line.c_str(), "r");
    }
    ~RunningTool() {
        if (pipe_ != nullptr) pclose(pipe_);
    }

    // The next line of standard output, or "" once there is none.
    std::string ReadLine() {
        char chunk[512];
        if (pipe_ == nullptr || fgets(chunk, sizeof chunk, pipe_) == nullptr) return "";
        return chunk;
    }

    // Waits for the program to end; its exit status, or -1 when it did not exit by itself.
    int Finish(std::string &rest, std::string &err) {
        for (std::string line; !(line = ReadLine()).empty();)
            rest += line;
        const int status = pclose(pipe_);
        pipe_ = nullptr;
        std::ifstream in(errFile_);
        err.assign(std::istreambuf_iterator<char>(in), {});
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    std::string errFile_;
    FILE *pipe_ = nullptr;
};

// The window titled `title`, once it is there (up to ten seconds).
unsigned long WaitForWindow(const std::string &title) {
    for (int i = 0; i < 1000; ++i) {
        if (const unsigned long id = FindWindowNamed(title); id != 0) return id;
        Pause();
    }
    return 0;
}

// The number of screen pixels that do not show the picture at `scale`: the top bits of each
// channel must be the 5-6-5 pixel's fields, however the window widened them.
size_t Mismatches(const tavrine_x_test::Screenshot &shot, const tavrine_test::Picture &p,
                  int scale) {
    size_t bad = 0;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            const tavrine_test::Rgb c = p.at(uint32_t(x / scale), uint32_t(y / scale));
            const unsigned char *rgb = &shot.rgb[(size_t(y) * shot.width + x) * 3];
            if (rgb[0] >> 3 != c.r >> 3 || rgb[1] >> 2 != c.g >> 2 || rgb[2] >> 3 != c.b >> 3) {
                ++bad;
            }
        }
    }
    return bad;
}

class ToolWindowTest : public tavrine_tools_test::ToolTest {
  protected:
    std::string WriteBmp(const std::string &name, const tavrine_test::Picture &p) {
        const tavrine_test::Bytes bytes = tavrine_test::BmpFile(p);
        std::ofstream((dir_ / name).string(), std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
        return name;
    }
};

TEST_F(ToolWindowTest, ShowFitsTheScreenAndEndsWhenTheWindowCloses) {
    SKIP_WITHOUT_X();
    const tavrine_test::Picture p = tavrine_test::RandomPicture(40, 30, 12);
    WriteBmp("photo.bmp", p);
    const struct {
        const char *options;
        int scale;       // 40x30 fits 1024x768 four times, the most the tools take by themselves
        bool writesPng;  // only when --out is given
    } cases[] = {
        {"", 4, false},
        {"--scale 3 --out shown.png", 3, true},
    };
    for (const auto &c : cases) {
        RunningTool tool(dir_, std::string(TAVRINE_SHOW " --window ") + c.options + " photo.bmp");
        std::string out = tool.ReadLine();
        if (c.writesPng) {
            EXPECT_EQ(out,
                      "tavrine-show: photo.bmp (40x30 24-bit BMP) on a 40x30 5-6-5 display: wrote "
                      "shown.png\n");
            out = tool.ReadLine();
        }
        EXPECT_EQ(out,
                  "tavrine-show: showing photo.bmp (40x30 24-bit BMP) on a 40x30 5-6-5 display at "
                  "scale " +
                      std::to_string(c.scale) + "; close the window to quit\n");
        const unsigned long id = WaitForWindow("tavrine-show photo.bmp");
        ASSERT_NE(id, 0u) << c.options;
        // The first frame may reach the server a moment after the program says it is shown.
        tavrine_x_test::Screenshot shot;
        size_t bad = 1;
        for (int i = 0; i < 500 && bad != 0; ++i) {
            if (!tavrine_x_test::TakeScreenshot(id, shot) || shot.width != 40 * c.scale) continue;
            bad = Mismatches(shot, p, c.scale);
            if (bad != 0) Pause();
        }
        EXPECT_EQ(shot.width, 40 * c.scale) << c.options;
        EXPECT_EQ(shot.height, 30 * c.scale) << c.options;
        EXPECT_EQ(bad, 0u) << c.options;

        ASSERT_TRUE(SendCloseRequest(id));
        std::string rest, err;
        EXPECT_EQ(tool.Finish(rest, err), 0) << c.options << ": " << err;
        EXPECT_EQ(rest, "");
        EXPECT_EQ(err, "");
        EXPECT_EQ(fs::exists(dir_ / "shown.png"), c.writesPng);
        EXPECT_FALSE(fs::exists(dir_ / "photo.png")) << "no PNG without --out";
    }
}

TEST_F(ToolWindowTest, DemoRunsUntilTheWindowCloses) {
    SKIP_WITHOUT_X();
    // 400x300 fits 1024x768 twice, not three times.
    RunningTool tool(dir_, TAVRINE_DEMO " --window --display 400x300:555");
    EXPECT_EQ(tool.ReadLine(),
              "tavrine-demo: showing a 400x300 5-5-5 display in a window at scale 2; close the "
              "window to stop\n");
    const unsigned long id = WaitForWindow("tavrine-demo");
    ASSERT_NE(id, 0u);
    tavrine_x_test::Screenshot shot;
    ASSERT_TRUE(tavrine_x_test::TakeScreenshot(id, shot));
    EXPECT_EQ(shot.width, 800);
    EXPECT_EQ(shot.height, 600);
    ASSERT_TRUE(SendCloseRequest(id));
    std::string out, err;
    EXPECT_EQ(tool.Finish(out, err), 0) << err;
    EXPECT_EQ(err, "");
    EXPECT_NE(out.find(" on a 400x300 5-5-5 window in "), std::string::npos) << out;
    tavrine_tools_test::PngPicture png;
    ASSERT_TRUE(tavrine_tools_test::ReadPng((dir_ / "tavrine-demo.png").string(), png));
    EXPECT_EQ(png.width, 400u);
    EXPECT_EQ(png.height, 300u);
}

}  // namespace
