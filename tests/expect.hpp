// Checks on a whole run of the program.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "harness.hpp"

// The run ended by itself with `status`, wrote exactly `out` and nothing to standard error.
inline void expect_run(const harness::Result& run, const std::string& out, int status) {
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.status, status);
    EXPECT_EQ(run.out, out);
    EXPECT_EQ(run.err, "");
}
