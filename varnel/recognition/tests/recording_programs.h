// Recording stand-ins of the outside programs that the program hands work
// to: scripts in a folder of the test's own that keep a copy of the files
// they are given (in "handed" there) and write their arguments, each ended
// by a NUL byte, to "<name>.calls".
#pragma once

#include <gtest/gtest.h>

#include <QTest>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

namespace varnel::testing {

// Writes the stand-ins of the named programs into folder.
inline void writeRecordingPrograms(const std::string& folder, std::initializer_list<const char*> names) {
    std::filesystem::create_directories(folder + "/handed");
    for (const char* name : names) {
        const std::string script = folder + "/" + name;
        std::ofstream(script) << "#!/bin/sh\n"
                                 "dir=$(/usr/bin/dirname \"$0\")\n"
                                 "for a in \"$@\"; do [ -f \"$a\" ] && /bin/cp \"$a\" \"$dir/handed/\"; done\n"
                                 "for a in \"$@\"; do printf '%s\\000' \"$a\"; done > \"$dir/"
                              << name << ".calls.part\"\n"
                              << "/bin/mv \"$dir/" << name << ".calls.part\" \"$dir/" << name << ".calls\"\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    }
}

// The arguments of the call of the stand-in in folder, once it was made
// (within waitMs); the note is taken away, for the next call.
inline std::vector<std::string> recordedCall(const std::string& folder, const char* name, int waitMs) {
    const std::string calls = folder + "/" + name + ".calls";
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(calls); }, waitMs)) << name << " was started";
    std::vector<std::string> arguments;
    std::ifstream in(calls);
    for (std::string argument; std::getline(in, argument, '\0');) arguments.push_back(argument);
    std::filesystem::remove(calls);
    return arguments;
}

}  // namespace varnel::testing
