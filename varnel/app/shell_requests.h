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

// A camera medium named on the command line: a file argument that holds
// "/D:" (and does not begin with '-'). The medium's root folder is the text
// in front of "/D:" ("<root>/D:"), or the text after it when nothing stands
// in front ("/D:<root>").
bool IsCameraArgument(const std::string& argument);
// The root folder of a camera argument, as it stands there.
std::string CameraRootOfArgument(const std::string& argument);

// The request a later start hands to the running copy for a camera
// medium's root (absolute): "/D:" and the root.
std::string MakeCameraRequest(const std::string& root);

enum class CameraRequestCheck {
    NotCamera,  // no camera request: left to the other requests
    Refused,    // a camera request that is no usable path (see below)
    Accepted,
};
struct CameraRequest {
    CameraRequestCheck check = CameraRequestCheck::NotCamera;
    std::string root;  // UTF-8, absolute; only when accepted
};
// Reads a camera request handed over by another process, which may be any
// local program of the user: refused when it is longer than a path may be,
// not UTF-8, holds a zero byte, or names no absolute root. The
// root is only ever used as a folder to look in, never run or expanded.
CameraRequest ParseCameraRequest(const std::string& request);

}  // namespace varnel
