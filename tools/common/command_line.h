// What tavrine-show and tavrine-demo share on their command lines: messages under the program's
// name, the exit statuses, and the options both take.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace tavrine_tools {

constexpr int kFailed = 1;  // what was asked could not be done
constexpr int kUsage = 2;   // the command line is wrong

class Program {
  public:
    constexpr Program(const char *name, void (*printUsage)(std::FILE *to))
        : name_(name), printUsage_(printUsage) {}

    // "NAME: message" on standard error; returns kFailed.
    int Fail(const std::string &message) const;
    // The same followed by the usage; returns kUsage.
    int UsageError(const std::string &message) const;
    void PrintUsage(std::FILE *to) const { printUsage_(to); }

  private:
    const char *name_;
    void (*printUsage_)(std::FILE *to);
};

// The options both programs take, holding each program's defaults until given.
struct CommonOptions {
    std::string display, out;
    bool window = false;
    uint32_t scale = 2;
};

enum class OptionRead {
    kNotCommon,  // argv[i] is for the program itself to read
    kRead,
    kExit,  // main returns `status`: 0 after --help, kUsage after a bad --scale
};

// Reads argv[i] when it is --help, --display, --out, --scale or --window, moving i past the
// value of those that take one; one without its value is not read.
OptionRead ReadCommonOption(const Program &program, int argc, char **argv, int &i,
                            CommonOptions &options, int &status);

}  // namespace tavrine_tools
