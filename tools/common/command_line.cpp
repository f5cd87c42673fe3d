// The command-line pieces tavrine-show and tavrine-demo share, so that the two say the same
// things the same way.
#include "command_line.h"

#include "display_option.h"

namespace tavrine_tools {

int Program::Fail(const std::string &message) const {
    std::fprintf(stderr, "%s: %s\n", name_, message.c_str());
    return kFailed;
}

int Program::UsageError(const std::string &message) const {
    std::fprintf(stderr, "%s: %s\n", name_, message.c_str());
    PrintUsage(stderr);
    return kUsage;
}

OptionRead ReadCommonOption(const Program &program, int argc, char **argv, int &i,
                            CommonOptions &options, int &status) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--help" || arg == "-h") {
        program.PrintUsage(stdout);
        status = 0;
        return OptionRead::kExit;
    } else if (arg == "--display" && hasValue) {
        options.display = argv[++i];
    } else if (arg == "--out" && hasValue) {
        options.out = argv[++i];
    } else if (arg == "--scale" && hasValue) {
        if (!ParseCount(argv[++i], 64, options.scale)) {
            status = program.UsageError(
                std::string("--scale wants a whole number from 1 to 64, not \"") + argv[i] + "\"");
            return OptionRead::kExit;
        }
    } else if (arg == "--window") {
        options.window = true;
    } else {
        return OptionRead::kNotCommon;
    }
    return OptionRead::kRead;
}

}  // namespace tavrine_tools
