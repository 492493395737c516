// Requests that another program (the shell, or a second start of this
// program) sends to the running one, in the shell's DDE command form:
// [open("file")], [print("file")], [printto("file")].
#pragma once

#include <string>

namespace varnel {

enum class ShellRequestKind {
    Open,
    Print,
    PrintTo,
    Other,      // not one of the three: left to the framework
    Malformed,  // one of the three without its closing double quote
};

struct ShellRequest {
    ShellRequestKind kind = ShellRequestKind::Other;
    std::string fileName;  // UTF-8
};

// Reads one command. The file name runs from the opening quote to the next
// double quote; for an open command ending in "\")]" it runs to that final
// quote, so that a name holding a double quote comes through whole.
ShellRequest ParseShellRequest(const char* command);
// The open command for path.
std::string MakeOpenRequest(const std::string& path);

}  // namespace varnel
