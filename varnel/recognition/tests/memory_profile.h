// The multilingual library's settings profile kept in memory for tests.
#pragma once

#include <cstdlib>
#include <map>
#include <string>

#include "recognition/txb_api.h"  // for ProfileAccess

namespace varnel::recognition::testing {

// Keeps numbers and texts as strings in one shared map, so a number from writeInt reads back
// through getString as decimal text.
class MemoryProfile : public ProfileAccess {
public:
    int getInt(const char* section, const char* key, int defaultValue) const override {
        const auto it = values.find(std::string(section) + "/" + key);
        // The default answers only for a missing key: a stored "12ab" gives 12, and text without a
        // leading number gives 0.
        return it != values.end() ? std::atoi(it->second.c_str()) : defaultValue;
    }
    void writeInt(const char* section, const char* key, int value) override {
        values[std::string(section) + "/" + key] = std::to_string(value);
    }
    std::string getString(const char* section, const char* key, const char* defaultValue) const override {
        const auto it = values.find(std::string(section) + "/" + key);
        // Without an entry the default becomes a std::string, so it must not be null.
        return it != values.end() ? it->second : defaultValue;
    }
    void writeString(const char* section, const char* key, const char* value) override {
        values[std::string(section) + "/" + key] = value;
    }
    // Keyed "section/key", case-sensitive; a later write replaces the earlier value.
    std::map<std::string, std::string> values;
};

}  // namespace varnel::recognition::testing
