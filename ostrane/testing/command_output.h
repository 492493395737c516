// What a shell command prints, for tests that check files with an
// independent reader; the command must end with status 0.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace testing_tools {

inline std::string commandOutput(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
        EXPECT_EQ(pclose(pipe), 0) << command;
    }
    return output;
}

}  // namespace testing_tools
