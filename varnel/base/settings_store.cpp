/*
 * Reads and writes integers and texts in INI files through the private-profile calls. A store
 * holds two paths, the profile's and the one in use, which are equal unless the caller names
 * another settings file. Nothing is cached here, so there is no load or save step. The list
 * functions stand apart from the store.
 */
#include "base/settings_store.h"

#include <cstdlib>
#include <vector>

#include "base/messages.h"  // for DropIncompleteTail
#include "inifile.h"

namespace varnel {
namespace {

// Profile texts may be longer than those of a settings file (fonts, mail
// addresses and paths all fit).
constexpr size_t kProfileTextBytes = 4096;

// The default goes in as text and returns through the same atoi: for a missing key, -5 becomes
// "-5" and then -5 again.
int readIntFrom(const std::string& file, const char* section, const char* key, int defaultValue) {
    const std::string fallback = std::to_string(defaultValue);
    char value[SettingsStore::kTextBytes] = {};
    GetPrivateProfileStringA(section, key, fallback.c_str(), value, sizeof value, file.c_str());
    return std::atoi(value);
}

}  // namespace

// m_profileFile is declared, and so initialised, before m_path; the fallback must copy the member
// because the parameter has been moved from by then.
SettingsStore::SettingsStore(std::string profileFile, const char* file)
    : m_profileFile(std::move(profileFile)), m_path(file != nullptr && file[0] != '\0' ? file : m_profileFile) {}

int SettingsStore::readInt(const char* section, const char* key, int defaultValue) const {
    return readIntFrom(m_path, section, key, defaultValue);
}

std::string SettingsStore::readText(const char* section, const char* key, const char* defaultValue,
                                    size_t maxBytes) const {
    // A request for 1000 bytes gets 260 from a settings file but 1000 from the profile.
    const size_t bytes = std::min(maxBytes, usesSettingsFile() ? kTextBytes : kProfileTextBytes);
    std::vector<char> value(bytes, '\0');
    GetPrivateProfileStringA(section, key, defaultValue != nullptr ? defaultValue : "", value.data(),
                             static_cast<DWORD>(bytes), m_path.c_str());
    DropIncompleteTail(value.data());
    return value.data();
}

bool SettingsStore::writeInt(const char* section, const char* key, int value) const {
    return WritePrivateProfileStringA(section, key, std::to_string(value).c_str(), m_path.c_str()) != FALSE;
}

bool SettingsStore::writeText(const char* section, const char* key, const std::string& value) const {
    return WritePrivateProfileStringA(section, key, value.c_str(), m_path.c_str()) != FALSE;
}

bool SettingsStore::removeSection(const char* section) const {
    // The null key makes the call delete the whole section; a key with a null value would delete
    // that key alone.
    return WritePrivateProfileStringA(section, nullptr, nullptr, m_path.c_str()) != FALSE;
}

int SettingsStore::readProfileInt(const char* section, const char* key, int defaultValue) const {
    return readIntFrom(m_profileFile, section, key, defaultValue);
}

bool SettingsStore::writeProfileInt(const char* section, const char* key, int value) const {
    return WritePrivateProfileStringA(section, key, std::to_string(value).c_str(), m_profileFile.c_str()) != FALSE;
}

size_t ParseIntList(const std::string& text, std::span<int> values) {
    size_t filled = 0;
    size_t start = 0;
    while (filled < values.size() && start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        // "3,,7" fills two slots, 3 and 7.
        if (comma > start) values[filled++] = std::atoi(text.substr(start, comma - start).c_str());
        start = comma + 1;
    }
    return filled;
}

std::string FormatIntList(std::span<const int> values, bool finalComma) {
    std::string text;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) text += ',';
        text += std::to_string(values[i]);
    }
    // The final comma adds no value when ParseIntList reads the text back.
    if (finalComma && !values.empty()) text += ',';
    return text;
}

}  // namespace varnel
