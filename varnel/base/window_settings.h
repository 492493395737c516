// What the windows read and write in the settings profile by meaning rather
// than by section and key: the text window's font and caret, the reading
// options of a page's source, the fonts of the recognised typefaces and the
// choices that the dialogs keep between runs.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "base/settings_profile.h"

namespace varnel {

// Where a page's image comes from, as the reading options tell them apart.
enum class ReadingSource { Scanner, ImageFile };

// The text window's font of "Settings" (face, points, character set, style).
struct TextFontSetting {
    std::string face;
    int pointSize = 0;
    int charset = 0;
    int weight = 0;
    bool italic = false;
};
TextFontSetting TextFontOf(const SettingsProfile& settings);
int CaretShapeOf(const SettingsProfile& settings);

// The whole character-class colour table: the fixed colours, then the
// user-defined ones.
std::array<unsigned, kClassColorTableSize> ClassColorTableOf(const SettingsProfile& settings);

// The symbols of the half-width list that are switched on, in list order
// (UTF-8); nullopt when the list itself is switched off.
std::optional<std::string> HalfWidthSymbolsOf(const SettingsProfile& settings);

// The stored switches of reading pages from the source: extracting inverted
// areas, extracting photos, correcting a blurred image (image files only).
int InvertedExtractionOf(const SettingsProfile& settings, ReadingSource source);
int PhotoExtractionOf(const SettingsProfile& settings, ReadingSource source);
int FileBlurCorrectionOf(const SettingsProfile& settings);

// The grid of the distortion correction dialogs: kind 1 rectangle
// correction, 2 barrel correction; 0 (and nothing stored) for another kind.
int CorrectionGridOf(const SettingsProfile& settings, int kind);
void StoreCorrectionGrid(SettingsProfile& settings, int kind, int value);

// The display font of a recognised typeface.
struct TypefaceFont {
    std::string face;
    int weight = 0;
    int italic = 0;
};
// Typeface 1 Mincho, 2 Gothic, 3 round Gothic, 4 textbook; nullopt for
// another typeface.
std::optional<TypefaceFont> RecognisedTypefaceFontOf(const SettingsProfile& settings, int typeface);
void SetRecognisedTypefaceFont(SettingsProfile& settings, int typeface, const TypefaceFont& font);
inline constexpr int kRecognisedTypefaces = 4;

// The file kinds sent to a transfer target: 0 Evernote, 1 SugarSync,
// 2 Dropbox, 3 smartphone, 4 SkyDrive; 1 for another target.
int TransferFileKindsOf(const SettingsProfile& settings, int target);

// The language of the text analysis dictionary.
enum class AnalysisLanguage { Japanese = 0, English = 1, None = 2 };
AnalysisLanguage AnalysisLanguageOf(const SettingsProfile& settings);

// The text window's display: 0 simple, 1 layout display, -1 neither.
int TextDisplayModeOf(const SettingsProfile& settings);

// The recognition attribute and character spec number of new areas.
void StoreDefaultCharSpec(SettingsProfile& settings, int attribute, int specNumber);

// Forgets the PDF passwords when the setting "PdfPasswordClear" says so.
void ClearPdfPasswordsWhenAsked(SettingsProfile& settings);

}  // namespace varnel
