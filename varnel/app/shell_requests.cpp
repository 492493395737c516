#include "app/shell_requests.h"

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

}  // namespace varnel
