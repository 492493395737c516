#include "inifile.h"

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "lasterror.h"

namespace {

std::string trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

// Profiles are a few kilobytes. Reading stops after this many bytes, so that
// a damaged or planted file (millions of lines, or one huge line) costs
// bounded memory and time; what lies beyond is dropped at the next write.
constexpr std::size_t kMaxIniBytes = 1 << 20;

// The file's first kMaxIniBytes bytes.
std::string readCapped(const char* fileName) {
    std::ifstream in(fileName, std::ios::binary | std::ios::ate);
    if (!in) return {};
    const std::streamoff end = in.tellg();
    std::string bytes(static_cast<std::size_t>(std::clamp<std::streamoff>(end, 0, kMaxIniBytes)), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

std::vector<std::string> splitLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::istringstream in(bytes);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
    }
    return lines;
}

// Every key read looks at the file; the lines of the last file are kept
// while its bytes are the same, so that loading a profile splits it once,
// not once per key.
std::mutex cacheLock;
std::string cachedPath, cachedBytes;
std::shared_ptr<const std::vector<std::string>> cachedLines;

std::shared_ptr<const std::vector<std::string>> readLines(const char* fileName) {
    std::string bytes = readCapped(fileName);
    std::lock_guard<std::mutex> hold(cacheLock);
    if (cachedLines && cachedPath == fileName && cachedBytes == bytes) return cachedLines;
    cachedLines = std::make_shared<const std::vector<std::string>>(splitLines(bytes));
    cachedPath = fileName;
    cachedBytes = std::move(bytes);
    return cachedLines;
}

// The section name of a "[name]" line.
std::optional<std::string> sectionOf(const std::string& line) {
    const std::string text = trimmed(line);
    if (text.size() < 2 || text.front() != '[') return std::nullopt;
    const size_t close = text.find(']');
    if (close == std::string::npos) return std::nullopt;
    return trimmed(std::string_view(text).substr(1, close - 1));
}

// The key of a "key=value" line, and where its value starts.
std::optional<std::string> keyOf(const std::string& line, size_t* valueAt = nullptr) {
    const size_t equals = line.find('=');
    if (equals == std::string::npos) return std::nullopt;
    if (valueAt != nullptr) *valueAt = equals + 1;
    return trimmed(std::string_view(line).substr(0, equals));
}

bool sameName(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// Index of the line of [section], or lines.size() when it is missing.
size_t findSection(const std::vector<std::string>& lines, const char* section) {
    for (size_t i = 0; i < lines.size(); ++i) {
        if (const auto name = sectionOf(lines[i]); name && sameName(*name, section)) return i;
    }
    return lines.size();
}

// One past the last line of the section that starts at header.
size_t sectionEnd(const std::vector<std::string>& lines, size_t header) {
    size_t end = header + 1;
    while (end < lines.size() && !sectionOf(lines[end])) ++end;
    return end;
}

std::optional<std::string> findValue(const char* section, const char* key, const char* fileName) {
    if (section == nullptr || key == nullptr || fileName == nullptr) return std::nullopt;
    const std::shared_ptr<const std::vector<std::string>> kept = readLines(fileName);
    const std::vector<std::string>& lines = *kept;
    const size_t header = findSection(lines, section);
    if (header == lines.size()) return std::nullopt;
    const size_t end = sectionEnd(lines, header);
    for (size_t i = header + 1; i < end; ++i) {
        size_t valueAt = 0;
        if (const auto name = keyOf(lines[i], &valueAt); name && sameName(*name, key)) {
            std::string value = trimmed(std::string_view(lines[i]).substr(valueAt));
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
            return value;
        }
    }
    return std::nullopt;
}

DWORD errorForErrno(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case ENOSPC:
            return ERROR_DISK_FULL;
        default:
            return ERROR_ACCESS_DENIED;
    }
}

bool writeLines(const char* fileName, const std::vector<std::string>& lines) {
    const std::string temporary = std::string(fileName) + ".tmp" + std::to_string(getpid());
    std::FILE* out = std::fopen(temporary.c_str(), "wb");
    if (out == nullptr) {
        SetLastError(errorForErrno(errno));
        return false;
    }
    bool written = true;
    for (const std::string& line : lines) {
        written = written && std::fwrite(line.data(), 1, line.size(), out) == line.size() &&
                  std::fwrite("\r\n", 1, 2, out) == 2;
    }
    written = std::fclose(out) == 0 && written;
    if (!written || std::rename(temporary.c_str(), fileName) != 0) {
        SetLastError(errorForErrno(errno));
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size,
                               LPCSTR fileName) {
    if (buffer == nullptr || size == 0) return 0;
    const std::optional<std::string> value = findValue(section, key, fileName);
    const std::string text = value ? *value : trimmed(defaultValue != nullptr ? defaultValue : "");
    const size_t copied = std::min<size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), copied);
    buffer[copied] = '\0';
    return static_cast<DWORD>(copied);
}

UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName) {
    const std::optional<std::string> value = findValue(section, key, fileName);
    if (!value) return static_cast<UINT>(defaultValue);
    return static_cast<UINT>(std::strtol(value->c_str(), nullptr, 10));
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
    if (section == nullptr || fileName == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A line break would end the line early and let the rest of a value
    // (a user's text) stand in the file as keys or sections of its own.
    const auto breaksLine = [](LPCSTR text) { return text != nullptr && std::strpbrk(text, "\r\n") != nullptr; };
    if (breaksLine(section) || breaksLine(key) || breaksLine(value)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<std::string> lines = *readLines(fileName);
    size_t header = findSection(lines, section);
    if (key == nullptr) {
        if (header < lines.size()) lines.erase(lines.begin() + static_cast<long>(header),
                                               lines.begin() + static_cast<long>(sectionEnd(lines, header)));
        return writeLines(fileName, lines) ? TRUE : FALSE;
    }
    if (header == lines.size()) {
        if (value == nullptr) return TRUE;
        lines.push_back(std::string("[") + section + "]");
    }
    const size_t end = sectionEnd(lines, header);
    size_t keyLine = end;
    for (size_t i = header + 1; i < end; ++i) {
        if (const auto name = keyOf(lines[i]); name && sameName(*name, key)) {
            keyLine = i;
            break;
        }
    }
    if (value == nullptr) {
        if (keyLine == end) return TRUE;
        lines.erase(lines.begin() + static_cast<long>(keyLine));
    } else if (keyLine == end) {
        // New keys go after the section's last key, before any blank lines.
        size_t at = end;
        while (at > header + 1 && trimmed(lines[at - 1]).empty()) --at;
        lines.insert(lines.begin() + static_cast<long>(at), std::string(key) + "=" + value);
    } else {
        // The key keeps the spelling it has in the file.
        lines[keyLine] = *keyOf(lines[keyLine]) + "=" + value;
    }
    return writeLines(fileName, lines) ? TRUE : FALSE;
}
