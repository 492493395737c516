// A settings file is checked before the program takes anything from it: a
// file written by another installation or edited by hand may hold lines that
// the reader would take wrongly. Such lines are refused one by one and the
// rest is kept.
#pragma once

#include <string>
#include <vector>

namespace varnel {

// Why a line of a settings file is refused.
enum class SettingsLineFault {
    UnknownSection,  // an entry of a section the profile does not keep
    TooLong,         // a value longer than the reader takes whole
    Broken,          // neither a section, an entry, a comment nor blank
};

struct RefusedSettingsLine {
    int number;  // counted from 1
    SettingsLineFault fault;
    std::string text;
};

struct CheckedSettingsFile {
    std::string kept;  // the lines that passed, each ending in '\n'
    std::vector<RefusedSettingsLine> refused;
};

// The section "@" of a settings file, which holds its version mark.
inline constexpr char kSettingsFileMarkSection[] = "@";

CheckedSettingsFile CheckSettingsFile(const std::string& text);

// The message that lists refused lines (at most a screenful, then how many more).
std::string DescribeRefusedLines(const std::vector<RefusedSettingsLine>& refused);

}  // namespace varnel
