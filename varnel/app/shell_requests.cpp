#include "app/shell_requests.h"

#include <QUtf8StringView>
#include <cstring>

namespace varnel {
namespace {

struct Prefix {
    const char* text;
    ShellRequestKind kind;
};

// Longest first is not needed: each prefix ends in "(\"", so none is the
// start of another.
constexpr Prefix kPrefixes[] = {
    {"[open(\"", ShellRequestKind::Open},
    {"[print(\"", ShellRequestKind::Print},
    {"[printto(\"", ShellRequestKind::PrintTo},
};

constexpr std::string_view kWholeEnding = "\")]";

// Marks a camera medium's root on the command line.
constexpr std::string_view kCameraSwitch = "/D:";
// The longest path the system takes (PATH_MAX, bytes with the zero); a
// longer camera request is no path.
constexpr std::size_t kMaxPathBytes = 4096;

// The root text of an argument holding the camera switch.
std::string_view cameraRootText(std::string_view argument) {
    const std::size_t at = argument.find(kCameraSwitch);
    return at > 0 ? argument.substr(0, at) : argument.substr(kCameraSwitch.size());
}

}  // namespace

ShellRequest ParseShellRequest(const char* command) {
    ShellRequest request;
    if (command == nullptr) return request;
    const std::string_view text(command);
    for (const Prefix& prefix : kPrefixes) {
        const std::string_view start(prefix.text);
        if (text.substr(0, start.size()) != start) continue;
        const std::string_view rest = text.substr(start.size());
        // Only an open request carries one name to its end; the others have
        // further arguments after it.
        if (prefix.kind == ShellRequestKind::Open && rest.size() >= kWholeEnding.size() &&
            rest.substr(rest.size() - kWholeEnding.size()) == kWholeEnding) {
            request.kind = prefix.kind;
            request.fileName = std::string(rest.substr(0, rest.size() - kWholeEnding.size()));
            return request;
        }
        const size_t quote = rest.find('"');
        if (quote == std::string_view::npos) {
            request.kind = ShellRequestKind::Malformed;
            return request;
        }
        request.kind = prefix.kind;
        request.fileName = std::string(rest.substr(0, quote));
        return request;
    }
    return request;
}

std::string MakeOpenRequest(const std::string& path) { return "[open(\"" + path + "\")]"; }

bool IsCameraArgument(const std::string& argument) {
    return !argument.empty() && argument[0] != '-' && argument.find(kCameraSwitch) != std::string::npos;
}

std::string CameraRootOfArgument(const std::string& argument) {
    return IsCameraArgument(argument) ? std::string(cameraRootText(argument)) : std::string();
}

std::string MakeCameraRequest(const std::string& root) { return std::string(kCameraSwitch) + root; }

CameraRequest ParseCameraRequest(const std::string& request) {
    CameraRequest parsed;
    if (!IsCameraArgument(request)) return parsed;
    parsed.check = CameraRequestCheck::Refused;
    if (request.size() >= kMaxPathBytes || request.find('\0') != std::string::npos ||
        !QUtf8StringView(request).isValidUtf8())
        return parsed;
    const std::string_view root = cameraRootText(request);
    if (root.empty() || root.front() != '/') return parsed;
    parsed.check = CameraRequestCheck::Accepted;
    parsed.root = std::string(root);
    return parsed;
}

}  // namespace varnel
