#pragma once
// What a fuzz target does when a property it checks does not hold: say which, and
// stop, so that libFuzzer keeps the input that broke it.

#include <cstdio>
#include <cstdlib>

#define FRAMETICK_FUZZ_CHECK(condition)                                                          \
    do {                                                                                         \
        if (!(condition)) {                                                                      \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);   \
            std::abort();                                                                        \
        }                                                                                        \
    } while (false)
