// The private X server and the screenshots of the window tests.
#include "x_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>

extern char **environ;

namespace tavrine_x_test {
namespace {

std::string g_noWindowReason;  // empty when the window tests can run

bool OnPath(const char *program) {
    const std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

}  // namespace

const std::string &NoWindowReason() {
    return g_noWindowReason;
}

void PrivateXServer::SetUp() {
    setenv("SDL_VIDEODRIVER", "x11", 1);
    if (!OnPath("xwd") || !OnPath("convert")) {
        g_noWindowReason =
            "xwd or ImageMagick's convert is missing (Debian: x11-apps, imagemagick)";
        return;
    }
    if (!OnPath("Xvfb")) {
        if (std::getenv("DISPLAY") == nullptr) {
            g_noWindowReason =
                "no X server: Xvfb is not installed (Debian: xvfb) and DISPLAY "
                "is not set";
        }
        return;
    }
    std::string display;
    if (!Start(display)) {
        g_noWindowReason = "Xvfb did not start; its output is in " + log_;
        return;
    }
    setenv("DISPLAY", display.c_str(), 1);
}

void PrivateXServer::TearDown() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    std::remove(log_.c_str());
}

// Xvfb picks a free display number itself and writes it to the descriptor it is given, so
// test runs side by side cannot pick the same one.
bool PrivateXServer::Start(std::string &display) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    log_ = testing::TempDir() + "tavrine_xvfb_" + std::to_string(getpid()) + ".log";
    const std::string fd = std::to_string(fds[1]);
    // -noreset: by default the server starts over whenever its last client leaves, and
    // refuses connections meanwhile; every window closed in a test is such a moment.
    const char *argv[] = {"Xvfb",        "-displayfd", fd.c_str(), "-screen",  "0",
                          "1024x768x24", "-nolisten",  "tcp",      "-noreset", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const int spawned =
        posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char *const *>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        pid_ = 0;
        close(fds[0]);
        return false;
    }
    std::string number;
    pollfd ready{fds[0], POLLIN, 0};
    char c;
    // Xvfb is ready for clients once it has written the number; give it ten seconds.
    while (poll(&ready, 1, 10000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (number.empty()) return false;
    display = ":" + number;
    return true;
}

// The window's contents as the X server has them, read by xwd and turned into a binary PPM.
bool TakeScreenshot(unsigned long windowId, Screenshot &shot) {
    const std::string command =
        "xwd -silent -id " + std::to_string(windowId) + " | convert xwd:- -depth 8 ppm:-";
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return false;
    std::vector<unsigned char> data;
    unsigned char chunk[65536];
    for (size_t n; (n = fread(chunk, 1, sizeof chunk, pipe)) > 0;) {
        data.insert(data.end(), chunk, chunk + n);
    }
    if (pclose(pipe) != 0) return false;
    // "P6", width, height, maximum value, each followed by white space, then the pixels.
    size_t at = 2;
    int fields[3] = {};
    if (data.size() < 2 || data[0] != 'P' || data[1] != '6') return false;
    for (int &field : fields) {
        while (at < data.size() && (std::isspace(data[at]) != 0 || data[at] == '#')) {
            if (data[at] == '#') {
                while (at < data.size() && data[at] != '\n')
                    ++at;
            } else {
                ++at;
            }
        }
        for (; at < data.size() && std::isdigit(data[at]) != 0; ++at) {
            field = field * 10 + (data[at] - '0');
        }
    }
    ++at;
    shot.width = fields[0];
    shot.height = fields[1];
    if (fields[2] != 255 || data.size() - at != size_t(shot.width) * shot.height * 3) return false;
    shot.rgb.assign(data.begin() + long(at), data.end());
    return true;
}

}  // namespace tavrine_x_test
