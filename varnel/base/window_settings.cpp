/*
 * Turns questions about fonts, colours, reading options and dialog choices into look-ups in a
 * SettingsProfile, and stores some of the answers back. The functions keep no state of their own
 * and work on the profile passed in. Numbered choices go through small key tables or selectors,
 * and a number outside them ends in a fallback instead of a look-up.
 */
#include "base/window_settings.h"

#include <algorithm>
#include <iterator>

#include "base/command_ids.h"
#include "base/settings_keys.h"

namespace varnel {
namespace {

constexpr const char* kSettings = "Settings";
constexpr const char* kAutoProc = "AutoProc";
constexpr const char* kRecognitionConditions = "認識条件";

// The symbols of "半角字種" after its on/off flag, in list order.
constexpr const char* kHalfWidthSymbols[] = {
    "！", "“", "”", "＃", "＄", "％", "＆", "’", "（", "）", "＊", "＋", "，", "－", "．", "／", "：", "；", "＜",
    "＝", "＞", "？", "＠", "［", "］", "￥", "＾", "＿", "‘", "｛", "｜", "｝", "。", "「", "」", "、", "・", "　"};
// Slot 0 of halfWidthKinds is the list's own switch, so symbol i belongs to slot i + 1. The check
// catches a changed count but not a changed order, which would silently attach stored flags to
// other symbols.
static_assert(std::size(kHalfWidthSymbols) + 1 == std::tuple_size_v<decltype(SettingsProfile::halfWidthKinds)>);

// Null stands for an unknown kind; both callers test for it before they use the key.
const char* correctionGridKey(int kind) {
    return kind == 1 ? keys::kImageDCRectangleGrid : kind == 2 ? keys::kImageDCBarretGrid : nullptr;
}

}  // namespace

TextFontSetting TextFontOf(const SettingsProfile& settings) {
    TextFontSetting font;
    font.face = settings.textValue(kSettings, keys::kTextFont);
    font.pointSize = settings.intValue(kSettings, keys::kTextSize);
    font.charset = settings.intValue(kSettings, keys::kTextType);
    font.weight = settings.intValue(kSettings, keys::kTextBold);
    font.italic = settings.intValue(kSettings, keys::kTextItalic) != 0;
    return font;
}

std::array<unsigned, kClassColorTableSize> ClassColorTableOf(const SettingsProfile& settings) {
    std::array<unsigned, kClassColorTableSize> table{};
    std::copy(kFixedClassColors.begin(), kFixedClassColors.end(), table.begin());
    // Only the low 24 bits of a user colour are kept: 0x01FF8040 becomes 0xFF8040. The copy starts
    // right after the fixed colours and has no bounds check, so both groups together must fit
    // kClassColorTableSize.
    std::transform(settings.customColors.begin(), settings.customColors.end(), table.begin() + kFixedClassColors.size(),
                   [](long colour) { return static_cast<unsigned>(colour) & 0xFFFFFFu; });
    return table;
}

int CaretShapeOf(const SettingsProfile& settings) { return settings.intValue(kSettings, keys::kCaretShape); }

std::optional<std::string> HalfWidthSymbolsOf(const SettingsProfile& settings) {
    // Keeps "list off" apart from "list on with no symbol chosen", which returns an empty string.
    if (settings.halfWidthKinds[0] == 0) return std::nullopt;
    std::string symbols;
    for (size_t i = 0; i < std::size(kHalfWidthSymbols); ++i) {
        // Only the value 1 selects a symbol, while any non-zero value switches the list on. Slots
        // 1, 1, 0, 1 followed by zeros give the first and third symbols.
        if (settings.halfWidthKinds[i + 1] == 1) symbols += kHalfWidthSymbols[i];
    }
    return symbols;
}

int InvertedExtractionOf(const SettingsProfile& settings, ReadingSource source) {
    return settings.intValue(
        kAutoProc, source == ReadingSource::ImageFile ? keys::kFileReadAutoReverse : keys::kScanReadAutoReverse);
}

int PhotoExtractionOf(const SettingsProfile& settings, ReadingSource source) {
    return settings.intValue(kAutoProc,
                             source == ReadingSource::ImageFile ? keys::kFileReadExPhoto : keys::kScanReadExPhoto);
}

int FileBlurCorrectionOf(const SettingsProfile& settings) {
    return settings.intValue(kAutoProc, keys::kFileReadTebureCrrect);
}

int CorrectionGridOf(const SettingsProfile& settings, int kind) {
    const char* key = correctionGridKey(kind);
    return key != nullptr ? settings.intValue(kSettings, key) : 0;
}

void StoreCorrectionGrid(SettingsProfile& settings, int kind, int value) {
    if (const char* key = correctionGridKey(kind)) settings.setIntValue(kSettings, key, value);
}

namespace {
struct TypefaceKeys {
    const char* face;
    const char* bold;
    const char* italic;
};
// The row is the typeface number minus one, so typeface 3 reads row 2. The rows must keep this
// order, and their count must agree with kRecognisedTypefaces in the header.
constexpr TypefaceKeys kTypefaces[] = {{keys::kMinchoFont, keys::kMinchoBold, keys::kMinchoItalic},
                                       {keys::kGothicFont, keys::kGothicBold, keys::kGothicItalic},
                                       {keys::kRoundGothicFont, keys::kRoundGothicBold, keys::kRoundGothicItalic},
                                       {keys::kTextbookFont, keys::kTextbookBold, keys::kTextbookItalic}};
// Accepts 1 to 4; 0 and 5 give null. The result points into the constant table, so callers need
// not free it.
const TypefaceKeys* typefaceKeys(int typeface) {
    if (typeface < 1 || typeface > static_cast<int>(std::size(kTypefaces))) return nullptr;
    return &kTypefaces[typeface - 1];
}
}  // namespace

std::optional<TypefaceFont> RecognisedTypefaceFontOf(const SettingsProfile& settings, int typeface) {
    const TypefaceKeys* keys = typefaceKeys(typeface);
    if (keys == nullptr) return std::nullopt;
    return TypefaceFont{settings.textValue(kSettings, keys->face), settings.intValue(kSettings, keys->bold),
                        settings.intValue(kSettings, keys->italic)};
}

void SetRecognisedTypefaceFont(SettingsProfile& settings, int typeface, const TypefaceFont& font) {
    const TypefaceKeys* keys = typefaceKeys(typeface);
    // An unknown typeface leaves the profile unchanged.
    if (keys == nullptr) return;
    settings.setTextValue(kSettings, keys->face, font.face);
    settings.setIntValue(kSettings, keys->bold, font.weight);
    settings.setIntValue(kSettings, keys->italic, font.italic);
}

int TransferFileKindsOf(const SettingsProfile& settings, int target) {
    // The position is the target number, counted from 0 unlike the typefaces, so a new target
    // belongs at the end. Both -1 and 5 take the fallback of 1.
    static constexpr const char* kTargets[] = {"EvernoteFSpec", "SugarSync", "Dropbox", "SmartPhone", "SkyDrive"};
    constexpr int kUnknownTargetKinds = 1;
    if (target < 0 || target >= static_cast<int>(std::size(kTargets))) return kUnknownTargetKinds;
    return settings.intValue(kSettings, kTargets[target]);
}

// The profile holds the menu command of the chosen dictionary, not the enum value; a command that
// is neither of the two gives None.
AnalysisLanguage AnalysisLanguageOf(const SettingsProfile& settings) {
    if (settings.analysisDictCommand == kCmdDictJapanese) return AnalysisLanguage::Japanese;
    return settings.analysisDictCommand == kCmdDictEnglish ? AnalysisLanguage::English : AnalysisLanguage::None;
}

int TextDisplayModeOf(const SettingsProfile& settings) {
    if (settings.textDisplayMode == kCmdTextSimpleDisplay) return 0;
    return settings.textDisplayMode == kCmdTextLayoutDisplay ? 1 : -1;
}

void StoreDefaultCharSpec(SettingsProfile& settings, int attribute, int specNumber) {
    // Both numbers are narrowed to 16 bits before they are stored, so 65537 would be kept as 1.
    settings.setIntValue(kRecognitionConditions, keys::kDefRecgAttr, static_cast<short>(attribute));
    settings.setIntValue(kRecognitionConditions, keys::kDefRecgSpecNo, static_cast<short>(specNumber));
}

// The integer entries and the password strings are reset together so that they do not disagree.
// The setting that asks for this is left as it is, so a later call clears again.
void ClearPdfPasswordsWhenAsked(SettingsProfile& settings) {
    if (settings.intValue(kSettings, keys::kPdfPasswordClear) == 0) return;
    settings.setIntValue(kSettings, keys::kPdfOwnePassword, 0);
    settings.setIntValue(kSettings, keys::kPdfUserPassword, 0);
    settings.pdfOwnerPassword.clear();
    settings.pdfUserPassword.clear();
}

}  // namespace varnel
