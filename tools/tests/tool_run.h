// Runs a program as a user runs it, from a scratch directory, for the tools' and the demo's tests.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace tavrine_tools_test {

struct ToolResult {
    int exitCode = -1;  // -1 when the program did not exit by itself
    std::string out, err;
};

// A scratch directory, the programs' working directory, removed afterwards.
class ToolTest : public testing::Test {
  protected:
    void SetUp() override {
        std::string name = testing::TempDir() + "tavrine_tool_XXXXXX";
        ASSERT_NE(mkdtemp(name.data()), nullptr);
        dir_ = name;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Runs `command` (a program and its arguments, as the shell reads them) in the scratch
    // directory. Standard error goes through a file there, which is removed again.
    ToolResult RunCommand(const std::string &command) {
        const std::string errFile = (dir_ / "stderr.txt").string();
        const std::string line =
            "cd '" + dir_.string() + "' && " + command + " 2>'" + errFile + "'";
        ToolResult r;
        FILE *pipe = popen(line.c_str(), "r");
        if (pipe == nullptr) return r;
        char chunk[256];
        while (fgets(chunk, sizeof chunk, pipe) != nullptr)
            r.out += chunk;
        const int status = pclose(pipe);
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream err(errFile);
        r.err.assign(std::istreambuf_iterator<char>(err), {});
        std::filesystem::remove(errFile);
        return r;
    }

    std::filesystem::path dir_;
};

}  // namespace tavrine_tools_test
