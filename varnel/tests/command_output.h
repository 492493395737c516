// What a shell command writes to its standard output, for the outside tools
// (qpdf, pdftotext, tiffinfo, identify...) that read back the files a test
// wrote. Header-only, so that test programs without the program's libraries
// can use it too.
#pragma once

#include <cstdio>
#include <string>

namespace varnel::testing {

inline std::string runCommand(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
        pclose(pipe);
    }
    return out;
}

}  // namespace varnel::testing
