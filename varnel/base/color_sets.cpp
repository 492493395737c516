/*
 * Fills the profile's colour sets from the built-in defaults. Values already stored under the
 * current version are kept, and only gaps are written.
 */
#include "base/color_sets.h"

#include <string>
#include <utility>

#include "base/settings_keys.h"
#include "base/settings_store.h"

namespace varnel {

namespace {

constexpr const char* kSection = "Colors";
// What a missing colour reads as: no colour is negative.
constexpr int kMissing = -1;

}  // namespace

void InitColorSets(const SettingsStore& profile) {
    // A profile without the key reads -1, so a first run takes this branch too. The version is
    // written after the removal, which would otherwise take it away.
    if (profile.readInt(kSection, keys::kVersion, kMissing) != kColorSetsVersion) {
        profile.removeSection(kSection);
        profile.writeInt(kSection, keys::kVersion, kColorSetsVersion);
    }
    for (int n = 1; n <= kColorSetCount; ++n) {
        const ColorSet& set = kDefaultColorSets[static_cast<size_t>(n - 1)];
        // Keys count from 1, the array from 0: n = 10 writes "Color10.start" from element 9.
        const std::string stem = "Color" + std::to_string(n);
        for (const auto& [key, colour] : {std::pair{stem + ".start", set.start}, std::pair{stem + ".end", set.end}})
            if (profile.readInt(kSection, key.c_str(), kMissing) == kMissing)
                profile.writeInt(kSection, key.c_str(), static_cast<int>(colour));
        if (profile.readText(kSection, (stem + ".name").c_str(), "").empty())
            profile.writeText(kSection, (stem + ".name").c_str(), set.name);
    }
}

}  // namespace varnel
