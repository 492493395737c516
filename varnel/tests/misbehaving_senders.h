// Local senders that misbehave on the running copy's socket (any process of
// the same user can connect to it): one table, tried against the socket's
// own class and against the whole started program.
#pragma once

#include <QByteArray>
#include <cstdint>
#include <string>
#include <vector>

namespace varnel::testing {

// A request as a later start sends it: its length (32 bits, little-endian), then its bytes.
inline QByteArray framedRequest(const std::string& request) {
    QByteArray bytes;
    const auto length = static_cast<std::uint32_t>(request.size());
    for (int shift = 0; shift < 32; shift += 8) bytes.append(static_cast<char>((length >> shift) & 0xFF));
    bytes.append(request.data(), static_cast<qsizetype>(request.size()));
    return bytes;
}

struct MisbehavingSender {
    const char* name;
    QByteArray bytes;  // what it writes
    bool leaves;       // it disconnects after writing
};

// cutRequest: a well-formed request, of which one sender writes only a part.
inline std::vector<MisbehavingSender> misbehavingSenders(const std::string& cutRequest) {
    QByteArray garbage(64 * 1024, '\0');
    for (qsizetype i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>((i * 7919 + 13) & 0xFF);
    return {
        {"connects and says nothing", {}, false},
        {"64 KiB of garbage", garbage, false},
        {"a length beyond the limit", framedRequest(std::string(70 * 1024, 'x')), false},
        {"leaves in the middle of a request", framedRequest(cutRequest).left(9), true},
        {"half a length", QByteArray("\x10\x00", 2), false},
    };
}

}  // namespace varnel::testing
