// The console reporter of Tavrine's benchmark programs.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <sstream>
#include <string>

namespace bench {

// Debian builds Google Benchmark's own library without NDEBUG, so its console reporter warns
// "Library was built as DEBUG. Timings may be affected." whatever this program's build. The
// warning concerns the harness's bookkeeping between runs: the timed loops are the benchmarks'
// own code, compiled here in Release. The context is printed without that line, and the note
// below says what it was about.
class ConsoleWithoutHarnessWarning : public benchmark::ConsoleReporter {
  public:
    // In colour on a terminal only, as the reporter the library would have made.
    ConsoleWithoutHarnessWarning()
        : ConsoleReporter(isatty(STDOUT_FILENO) != 0 ? OO_Color : OO_None) {}

    bool ReportContext(const Context &context) override {
        std::ostream &out = GetErrorStream();
        std::ostringstream text;
        SetErrorStream(&text);
        const bool ok = ConsoleReporter::ReportContext(context);
        SetErrorStream(&out);
        std::istringstream lines(text.str());
        for (std::string line; std::getline(lines, line);) {
            if (line.find("Library was built as DEBUG") != std::string::npos) {
                out << "Google Benchmark's library is Debian's build, without NDEBUG; "
                       "the timed loops are this program's own\n";
            } else {
                out << line << '\n';
            }
        }
        return ok;
    }
};

// The main of a benchmark program, once its benchmarks are registered: the library's own, with
// the reporter above.
inline int RunBenchmarks(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    ConsoleWithoutHarnessWarning console;
    benchmark::RunSpecifiedBenchmarks(&console);
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench
