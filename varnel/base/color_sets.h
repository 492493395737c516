// The text colour sets of the profile's section "Colors": ten pairs of a
// start and an end colour (0x00BBGGRR) with a name, set up on the first run
// and mended when a key is missing.
#pragma once

#include <array>

namespace varnel {

class SettingsStore;

struct ColorSet {
    unsigned start;
    unsigned end;
    const char* name;
};

inline constexpr int kColorSetCount = 10;
// The section's layout version; another version is dropped whole.
inline constexpr int kColorSetsVersion = 2;
inline constexpr std::array<ColorSet, kColorSetCount> kDefaultColorSets{{
    {0xFFFFFF, 0xF9D2C3, "スカイブルー"},
    {0xFFFFFF, 0xEFECCB, "ペパーミント"},
    {0xFFFFFF, 0xE0EFCB, "アクアグリーン"},
    {0xFFFFFF, 0xCBEFDA, "グリーンイエロー"},
    {0xEFFFFF, 0xA5D3C6, "オリーブグリーン"},
    {0xFFFFFF, 0xCBEFEC, "ライトオリーブ"},
    {0xFFFFFF, 0xACC9EF, "サンドブラウン"},
    {0xFFFFFF, 0xECCBEF, "ローズピンク"},
    {0xFFFFFF, 0xEFCBCE, "ラベンダー"},
    {0xFFFFFF, 0xEFE9E5, "スノーシルバー"},
}};

// Drops the section when its version is not kColorSetsVersion, then gives
// each set's missing colour or empty name its default.
void InitColorSets(const SettingsStore& profile);

}  // namespace varnel
