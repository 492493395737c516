// A file's bytes, for tests that check what the program wrote; empty when
// the file cannot be read.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

namespace testing_tools {

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace testing_tools
