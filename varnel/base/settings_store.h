// Where the main window's settings are read and written: the settings
// profile (an INI file in the user's configuration folder, one section per
// feature), or a settings file of the same layout that the caller names.
// Integers are decimal text in both; a text that is not a number reads as 0,
// not as the default, as the original's INI reads do.
#pragma once

#include <span>
#include <string>

namespace varnel {

class SettingsStore {
public:
    // profileFile: the profile's INI file. file: a settings file to use
    // instead (nullptr or empty: the profile).
    SettingsStore(std::string profileFile, const char* file);

    int readInt(const char* section, const char* key, int defaultValue) const;
    // At most maxBytes - 1 bytes, cut at a character boundary.
    std::string readText(const char* section, const char* key, const char* defaultValue,
                         size_t maxBytes = kTextBytes) const;
    bool writeInt(const char* section, const char* key, int value) const;
    bool writeText(const char* section, const char* key, const std::string& value) const;
    // Deletes the section with all its keys.
    bool removeSection(const char* section) const;

    // The profile whatever file the store uses (keys that always live there).
    int readProfileInt(const char* section, const char* key, int defaultValue) const;
    bool writeProfileInt(const char* section, const char* key, int value) const;

    const std::string& path() const { return m_path; }
    bool usesSettingsFile() const { return m_path != m_profileFile; }

    // Texts of a settings file are read into 260 bytes.
    static constexpr size_t kTextBytes = 260;

private:
    std::string m_profileFile;
    std::string m_path;
};

// Comma lists of integers. Parsing: the characters between two commas form
// one number (atoi); empty fields are skipped without taking a slot; a
// trailing number without a comma counts; at most values.size() slots are
// filled, the others keep what they held. Returns the slots filled.
size_t ParseIntList(const std::string& text, std::span<int> values);
// "%d" per value joined by commas, with a final comma when asked.
std::string FormatIntList(std::span<const int> values, bool finalComma);

}  // namespace varnel
