// The checks of the Windows test programs run under Wine: a failed check prints where and what,
// and is counted for the exit code.
#pragma once

#include <cstdio>

namespace vunttest {

inline int Failures = 0;

// Prints the tally and gives the program's exit code: 1 when a check failed.
inline int Tally() {
    std::printf(Failures == 0 ? "all checks passed\n" : "%d checks failed\n", Failures);
    return Failures == 0 ? 0 : 1;
}

} // namespace vunttest

#define CHECK(condition, ...)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            ++vunttest::Failures;                                                                  \
            std::printf("FAIL %s:%d: %s: ", __FILE__, __LINE__, #condition);                       \
            std::printf(__VA_ARGS__);                                                              \
            std::printf("\n");                                                                     \
        }                                                                                          \
    } while (0)
