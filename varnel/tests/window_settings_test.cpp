// The settings that windows read by meaning: which key each one takes and
// what it gives for values outside its range.
#include <gtest/gtest.h>

#include "base/command_ids.h"
#include "base/window_settings.h"

namespace varnel {
namespace {

// Slot 0 switches the whole list and the later slots stand for one symbol each. Slots 1 and 38
// hold 1 and give their symbols in slot order; slot 2 holds 2 and adds nothing.
TEST(WindowSettings, HalfWidthSymbolsFollowTheirSwitches) {
    SettingsProfile settings;
    settings.halfWidthKinds.fill(0);
    settings.halfWidthKinds[1] = 1;
    EXPECT_EQ(HalfWidthSymbolsOf(settings), std::nullopt) << "the list is switched off";
    settings.halfWidthKinds[0] = 1;
    settings.halfWidthKinds[38] = 1;  // the ideographic space
    settings.halfWidthKinds[2] = 2;   // not switched on: only 1 is
    EXPECT_EQ(HalfWidthSymbolsOf(settings), "！　");
}

TEST(WindowSettings, SourcesPickTheirReadingSettings) {
    struct Row {
        const char* key;
        int (*read)(const SettingsProfile&);
    } const rows[] = {
        {"FileReadAutoReverse", [](const SettingsProfile& s) { return InvertedExtractionOf(s, ReadingSource::ImageFile); }},
        {"ScanReadAutoReverse", [](const SettingsProfile& s) { return InvertedExtractionOf(s, ReadingSource::Scanner); }},
        {"FileReadExPhoto", [](const SettingsProfile& s) { return PhotoExtractionOf(s, ReadingSource::ImageFile); }},
        {"ScanReadExPhoto", [](const SettingsProfile& s) { return PhotoExtractionOf(s, ReadingSource::Scanner); }},
        {"FileReadTebureCrrect", [](const SettingsProfile& s) { return FileBlurCorrectionOf(s); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        SettingsProfile settings;
        // With all keys at 0 and one at 1, a reader that took a neighbour's key would give 0: in
        // the ScanReadExPhoto row, reading FileReadExPhoto fails.
        for (const Row& other : rows) settings.setIntValue("AutoProc", other.key, 0);
        settings.setIntValue("AutoProc", row.key, 1);
        EXPECT_EQ(row.read(settings), 1);
    }
}

TEST(WindowSettings, TransferTargetsAndTypefaces) {
    SettingsProfile settings;
    // Nothing is stored beforehand, so these are the answers for a fresh profile.
    EXPECT_EQ(TransferFileKindsOf(settings, 2), 15);
    EXPECT_EQ(TransferFileKindsOf(settings, 7), 1) << "another target";
    const std::optional<TypefaceFont> gothic = RecognisedTypefaceFontOf(settings, 2);
    // An ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(gothic.has_value());
    EXPECT_EQ(gothic->face, "ＭＳ ゴシック");
    // Typefaces without a font give an empty optional rather than a default face, so callers have
    // to test it.
    EXPECT_FALSE(RecognisedTypefaceFontOf(settings, 5).has_value());
    EXPECT_FALSE(RecognisedTypefaceFontOf(settings, 0).has_value());
}

TEST(WindowSettings, CorrectionGridsKeepTheirKinds) {
    SettingsProfile settings;
    // Three different values make a mix-up of kinds visible. Kind 1 is also read by its raw key,
    // since a store and a read that agreed on a wrong key would otherwise pass.
    StoreCorrectionGrid(settings, 1, 7);
    StoreCorrectionGrid(settings, 2, 9);
    StoreCorrectionGrid(settings, 3, 11);
    EXPECT_EQ(settings.intValue("Settings", "ImageDCRectangleGrid"), 7);
    EXPECT_EQ(CorrectionGridOf(settings, 1), 7);
    EXPECT_EQ(CorrectionGridOf(settings, 2), 9);
    EXPECT_EQ(CorrectionGridOf(settings, 3), 0) << "no grid of another kind";
}

TEST(WindowSettings, PdfPasswordsGoOnlyWhenAsked) {
    // With 0 both the password and its flag must survive; with 1 the text is emptied and the flag
    // falls to 0.
    for (const int clear : {0, 1}) {
        SCOPED_TRACE(clear);
        SettingsProfile settings;
        settings.setIntValue("Settings", "PdfPasswordClear", clear);
        settings.setIntValue("Settings", "PdfUserPassword", 1);
        settings.pdfUserPassword = "secret";
        ClearPdfPasswordsWhenAsked(settings);
        EXPECT_EQ(settings.pdfUserPassword.empty(), clear == 1);
        EXPECT_EQ(settings.intValue("Settings", "PdfUserPassword"), clear == 1 ? 0 : 1);
    }
}

TEST(WindowSettings, MenuChoicesAsCodes) {
    SettingsProfile settings;
    settings.analysisDictCommand = kCmdDictEnglish;
    settings.textDisplayMode = kCmdTextLayoutDisplay;
    EXPECT_EQ(AnalysisLanguageOf(settings), AnalysisLanguage::English);
    EXPECT_EQ(TextDisplayModeOf(settings), 1);
    // The second round sets the opposite commands, so a function that ignored its field and gave a
    // constant would fail in one of the two.
    settings.analysisDictCommand = kCmdDictJapanese;
    settings.textDisplayMode = kCmdTextSimpleDisplay;
    EXPECT_EQ(AnalysisLanguageOf(settings), AnalysisLanguage::Japanese);
    EXPECT_EQ(TextDisplayModeOf(settings), 0);
}

}  // namespace
}  // namespace varnel
