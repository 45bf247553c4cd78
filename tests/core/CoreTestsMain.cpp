// The core tests' entry. After the last test the engine ends and the process leaves at once, without
// the libraries' exit handlers: a whole run holds the engine state of hundreds of tests, and tearing
// it down through them has crashed now and then after every test had passed. The result stays the
// tests' own; under the sanitizers the leak check still runs.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "db/fb/FbConnection.h"

#if defined(__SANITIZE_ADDRESS__)
#define RENDO_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RENDO_LEAK_CHECK 1
#endif
#endif
#ifdef RENDO_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    FbShutdownEngine();
#ifdef RENDO_LEAK_CHECK
    __lsan_do_leak_check();
#endif
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(result);
}
