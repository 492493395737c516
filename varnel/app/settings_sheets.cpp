// The settings sheets of the main frame: the environment, operation and
// analysis sheets. Each opening copies the frame's settings into the pages,
// shows the sheet, and only after OK copies the pages back, applies what
// changed and writes the profile at once, so that a change survives a run
// that ends abnormally. Cancel changes nothing and writes nothing.
#include <QString>
#include <algorithm>
#include <cstring>

#include "app/auto_process.h"              // for the positions of continuous processing
#include "app/cloud_plugins.h"             // for the cloud services
#include "app/external_programs.h"         // for CheckTransferApplication
#include "app/folder_watch.h"              // for the running watch's log
#include "app/main_frame.h"
#include "app/vnl_ocr_app.h"
#include "base/settings_keys.h"
#include "base/settings_store.h"
#include "app/recognition_workspace.h"
#include "app/sound_event.h"               // for the sound page's player
#include "app/text_overlay.h"              // for the synchronised display's marker
#include "app/text_window.h"               // for ApplyTextDisplaySettings
#include "base/folders.h"                  // for GetUserDataFolder
#include "base/frame_services.h"           // for GetColorSchemeColors
#include "base/log_file_stream.h"
#include "base/save_formats.h"             // for kKindPdfFactory
#include "base/messages.h"                 // for LoadMessageString
#include "base/version_info.h"
#include "base/vocabulary.h"  // for kAsianEngineMode
#include "document/page_store.h"           // for CountPagesWithImage
#include "module.h"                        // for GetModuleFileNameA
#include "codepage.h"                      // for win::sjisToUtf8
#include "globalmem.h"                     // for the template names block
#include "ostrane/ostrane.h"                // for GetTemplateRefnameAll
#include "recognition/recognize.h"         // for TemplateOperation
#include "res/program_resources.h"         // for kIdsAppTitle
#include "ui/dialogs/display_pages.h"
#include "ui/dialogs/environment_pages.h"
#include "ui/dialogs/general_pages.h"
#include "ui/dialogs/operation_pages.h"
#include "ui/gradient_toolbar.h"           // for the bars a colour scheme paints
#include "ui/picture/picture_frame.h"
#include "ui/picture/picture_view.h"
#include "ui/text/text_frame.h"
#include "ui/text/text_view.h"

namespace varnel {
namespace {

// Section names that go with a key in each intValue and setIntValue call. A value has to be loaded
// and stored under the same section and key; with two different sections the page would show one
// entry of the profile and OK would write another.
constexpr const char* kSettings = "Settings";
constexpr const char* kAutoProc = "AutoProc";
constexpr const char* kRecognition = "認識条件";
constexpr const char* kAnalysis = "解析設定";
constexpr const char* kWatch = "WatchFolder";

// The templates of the store in folder, each with its number, as the layout
// library lists them: 88-byte records of the number (first word) and the
// Shift-JIS name from byte 8.
std::vector<std::pair<int, std::string>> storedTemplateNames(const std::string& folder) {
    // An 88-byte record with the name starting at byte 8 leaves 80 bytes for the name. Both
    // numbers are the library's layout, so a change here without a change there would cut names or
    // run from one record into the next.
    constexpr std::size_t kRecordBytes = 88, kNameOffset = 8;
    std::vector<std::pair<int, std::string>> names;
    HGLOBAL block = nullptr;
    // The call hands over a global memory block through its first argument and returns the number
    // of records in it. From here on the block belongs to this function, which has to free it.
    const int count = GetTemplateRefnameAll(&block, folder.c_str());
    // The block is locked only when there is something to read. A count of zero or less, a null
    // block or a failed lock leaves records null, so the loop below does not run and the caller
    // gets an empty list.
    const auto* records = count > 0 && block != nullptr ? static_cast<const char*>(GlobalLock(block)) : nullptr;
    for (int i = 0; records != nullptr && i < count; ++i) {
        const char* record = records + static_cast<std::size_t>(i) * kRecordBytes;
        // The number is put together byte by byte, low byte first, so neither the alignment of the
        // record nor the byte order of the machine matters. The bytes 2C 01 give 0x012C, which is
        // 300; FF FF becomes -1 through the cast to a signed 16-bit value.
        const auto number = static_cast<std::int16_t>(static_cast<unsigned char>(record[0]) |
                                                      static_cast<unsigned char>(record[1]) << 8);
        const char* name = record + kNameOffset;
        // A name that fills its field may have no terminating zero, so strnlen stops after 80
        // bytes at the latest instead of reading on into the next record. The conversion to UTF-8
        // comes after the cut, because the field length is counted in Shift-JIS bytes.
        names.emplace_back(number, win::sjisToUtf8(std::string(name, strnlen(name, kRecordBytes - kNameOffset))));
    }
    // Unlocking depends on the lock having succeeded, freeing only on the block being there: a
    // block that came with a count of zero was not locked but still has to be released. The names
    // were copied into strings before, so nothing points into the block any more.
    if (records != nullptr) GlobalUnlock(block);
    if (block != nullptr) GlobalFree(block);
    return names;
}

// What the operation command leaves in the operation status, shown or not.
constexpr int kStatusOperationSettings = 4;


// Elements of "処理選択" (counted from 1) that the operation sheet moves.
enum ProcessElement : size_t {
    // The autoprocess positions count from 0 and the elements here from 1, hence the + 1;
    // element() takes it off again. Both ways of numbering reach the same array, so a position
    // passed to element() without the + 1 would hit the neighbouring option.
    kElementAutoFromFile = autoprocess::kFromFile + 1,
    kElementAutoStopAfterInput = autoprocess::kStopAfterInput + 1,
    kElementAutoStopAfterLayout = autoprocess::kStopAfterLayout + 1,
    kElementAutoStopAfterRecognition = autoprocess::kStopAfterRecognition + 1,
    kElementAdfContinuous = 2,
    kElementScanReadMode = 3,
    kElementScanRotation = 4,
    kElementScanDeskew = 6,
    kElementFileRotation = 7,
    kElementFileDeskew = 9,
    kElementTemplateMode = 11,
    kElementTextOnPicture = autoprocess::kTextOnPicture + 1,
    kElementErrorAnalysis = autoprocess::kMisrecognitionCheck + 1,
    kElementTemplateNumber = 21,
    kElementReplaceList = autoprocess::kReplaceList + 1,
    kElementScanNoise = 23,
    kElementFileNoise = 24,
    kElementAutoLanguage = 25,
    kElementColorAreaLayout = 26,
    kElementFileAutoColorAdjust = 27,
    kElementAutoColorAdjust = 28,
    kElementFileEnlarge = 29,
    kElementSheetConfirmed1 = 30,
    kElementSheetConfirmed2 = 31,
};

// Returns a reference, so the same call reads an option when a sheet opens and assigns it after
// OK. Element 2 is processOptions[1]. The number must be at least 1: it is unsigned, and 0 would
// wrap round to a huge index.
int& element(SettingsProfile& s, size_t number) { return s.processOptions[number - 1]; }

// A switch stored inverted: 1 on the page for 0 in the profile.
int inverted(int value) { return value == 0 ? 1 : 0; }

// The ruby character kind: stored 9 kana, 10 hiragana, 11 katakana.
constexpr int kRubyKindBase = 9;

// The keys of one font of the "フォント" page.
struct FontKeys {
    // The members are key names, not values. One set of keys describes where a font lives in the
    // profile, which lets fontOf and storeFont serve the simple, the Japanese and the western font
    // alike.
    const char* charset;
    const char* face;
    const char* weight;
    const char* italic;
};
constexpr FontKeys kSimpleFontKeys{keys::kTextType, keys::kTextFont, keys::kTextBold, keys::kTextItalic};
constexpr FontKeys kJapaneseFontKeys{keys::kWWEditFontStyleJ, keys::kWWEditFontNameJ, keys::kWWEditFontBoldJ,
                                     keys::kWWEditFontItalicJ};
constexpr FontKeys kWesternFontKeys{keys::kWWEditFontStyleE, keys::kWWEditFontNameE, keys::kWWEditFontBoldE,
                                    keys::kWWEditFontItalicE};

// Collects the four separate profile entries of a font into the one value the font page works
// with. The size is not part of it; the sheet handles the sizes under keys of their own.
TextFontSetting fontOf(const SettingsProfile& s, const FontKeys& keys) {
    TextFontSetting font;
    font.charset = s.intValue(kSettings, keys.charset);
    font.face = s.textValue(kSettings, keys.face);
    font.weight = s.intValue(kSettings, keys.weight);
    font.italic = s.intValue(kSettings, keys.italic) != 0;
    return font;
}

// The reverse of fontOf, with the same keys and the same section. Italic is written as exactly 1
// or 0, whatever nonzero number stood in the profile before. A field added to one of the two
// functions belongs in the other as well.
void storeFont(SettingsProfile& s, const FontKeys& keys, const TextFontSetting& font) {
    s.setIntValue(kSettings, keys.charset, font.charset);
    s.setTextValue(kSettings, keys.face, font.face);
    s.setIntValue(kSettings, keys.weight, font.weight);
    s.setIntValue(kSettings, keys.italic, font.italic ? 1 : 0);
}

// The text-colour mode in which each character shows its class's colour.
constexpr int kCharClassColorMode = 1;

// A name without what follows its last ".".
std::string withoutExtension(const std::string& name) {
    // The last dot decides, so "result.txt" becomes "result" and "a.b.txt" becomes "a.b", while a
    // name without a dot comes back unchanged. The function expects a bare file name, because a
    // dot in a folder part would count just the same.
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// The program's internal name from its version block; the product name
// when the block has none.
std::string programInternalName() {
    // The checks below run from left to right and stop at the first failure: the path has to be
    // found, then its version block loaded, and only then is the name asked for. A failure at any
    // of the three steps ends in the product name from the messages.
    char program[4096];
    CVersionInfoReader reader;
    if (GetModuleFileNameA(nullptr, program, sizeof program) > 0 && reader.Load(program) &&
        !reader.GetInternalName().empty())
        return reader.GetInternalName();
    return LoadMessageString(kIdsAppTitle);
}

// Runs act on the watch log: the running watch's own, else the file.
template <typename Act>
auto onWatchLog(FolderWatch* watch, const std::string& path, Act act) {
    // While a watch runs, the action works on the log object the watch itself holds, not on a
    // second stream opened for the same file. Both calls of act must return the same type, since
    // the return type is deduced from them.
    if (watch != nullptr) return act(watch->log);
    // This stream lives only until the function returns, so act may use the reference it is given
    // but must not keep it. The result is passed on by value.
    CLogFileStream log;
    log.SetFileName(path.c_str());
    return act(log);
}

// "処理選択" element of the synchronised display after recognition.
constexpr size_t kElementSyncDisplay = 14;

// The colour schemes of the profile's section "Colors": "Windows 標準色",
// then "Color1.name", "Color2.name", ... up to the first missing name. A
// scheme's colours are the built-in pair unless the section gives its own.
std::vector<ColorSchemeChoice> colorSchemes(const SettingsStore& profile) {
    // The place of a scheme in the returned list equals its number n, because the loop ends at a
    // gap instead of skipping it. The window theme page gets this list together with the stored
    // scheme number, so an entry left out in the middle would shift the numbers after it.
    constexpr const char* kColors = "Colors";
    constexpr int kMostSchemes = 99;
    // Stands for a colour that the section does not give. A stored value of -1 can therefore not
    // be told from an absent one and leaves the built-in colour in place.
    constexpr int kMissing = -1;
    std::vector<ColorSchemeChoice> schemes;
    // Scheme 0 has a fixed name and is in the list even when the profile has no such section. The
    // numbers run from 0 to 99, so the list holds at least 1 and at most 100 schemes.
    for (int n = 0; n <= kMostSchemes; ++n) {
        const std::string stem = "Color" + std::to_string(n);
        ColorSchemeChoice scheme;
        scheme.name = n == 0 ? "Windows 標準色" : profile.readText(kColors, (stem + ".name").c_str(), "");
        // With names for Color1, Color2 and Color4 but none for Color3, the list ends after Color2
        // and Color4 is not reached.
        if (scheme.name.empty()) break;
        COLORREF start = 0, end = 0;
        // The built-in pair is fetched first and serves as the default for the two overrides
        // below.
        GetColorSchemeColors(n, start, end);
        scheme.start = start;
        scheme.end = end;
        // Scheme 0 keeps the built-in pair whatever the section says. For the others the two
        // colours are replaced independently: a section that gives only a start colour is combined
        // with the built-in end colour.
        if (n > 0) {
            const int storedStart = profile.readInt(kColors, (stem + ".start").c_str(), kMissing);
            const int storedEnd = profile.readInt(kColors, (stem + ".end").c_str(), kMissing);
            if (storedStart != kMissing) scheme.start = static_cast<unsigned>(storedStart);
            if (storedEnd != kMissing) scheme.end = static_cast<unsigned>(storedEnd);
        }
        schemes.push_back(scheme);
    }
    return schemes;
}

// Null both when the frame has no picture window and when the child found is of another type,
// because dynamic_cast gives null in either case. Callers have to test the result before using it.
picture::CChildFramePict* pictureWindow(CMainFrame& frame) {
    return dynamic_cast<picture::CChildFramePict*>(frame.GetChildFrame(ChildKind::Picture));
}

// Without an application object the answer is false, and the sheets then show their full set of
// pages.
bool automationMode() {
    const CVnlOcrApp* app = GetVnlApp();
    return app != nullptr && app->m_bAutomation;
}

}  // namespace

void CMainFrame::OnEnvironmentSettings() { EditEnvironmentSettings(); }

// The result of the sheet is dropped on purpose of the status: it is set after Cancel as well as
// after OK, and not before the modal sheet has closed.
void CMainFrame::OnOperationSettings() {
    EditOperationSettings(0);
    m_nOperationStatus = kStatusOperationSettings;
}

void CMainFrame::OnAnalysisSettings() { EditAnalysisSettings(); }

// The null file name selects the profile itself, where a path would write a settings file. The
// whole of m_settings goes out, not just the values of the sheet that was open, so the sheets call
// this after their last assignment.
void CMainFrame::writeSettingsAfterSheet() { SaveSettings(nullptr, kSettingsAllGroups); }

// Runs in three stages: the pages are filled from m_settings, the sheet is shown, and after OK the
// values go back and take effect. The result is true after OK, even when nothing was changed, and
// false after Cancel.
bool CMainFrame::EditEnvironmentSettings() {
    // This is a reference to the live settings, not a copy. Work on the pages stays in the page
    // objects until OK, so an assignment to s above the DoModal call would survive a Cancel.
    SettingsProfile& s = m_settings;
    const bool automation = automationMode();
    const bool asian = engineMode() == kAsianEngineMode;

    CPrpTextFont font;
    font.m_bApplyToAllPages = s.intValue(kSettings, keys::kChangeAllTextFont);
    font.m_crText = static_cast<unsigned>(s.intValue(kSettings, keys::kTextColour));
    font.m_crBack = static_cast<unsigned>(s.intValue(kSettings, keys::kTextBackground));
    font.m_nSimpleFontSize = s.intValue(kSettings, keys::kTextSize);
    font.m_simpleFont = fontOf(s, kSimpleFontKeys);
    font.m_japaneseFont = fontOf(s, kJapaneseFontKeys);
    font.m_westernFont = fontOf(s, kWesternFontKeys);
    font.m_nCandidateFontSize = s.intValue(kSettings, keys::kCandidateFontSize);
    font.m_strCandidateFont = s.textValue(kSettings, keys::kCandidateFont);
    font.m_bAsianMode = asian;
    // Typefaces are numbered from 1 and the page's array from 0, so typeface 1 sits in slot 0. A
    // typeface without a font of its own gets an empty TypefaceFont. The loop after OK uses the
    // same shift in the other direction.
    for (int typeface = 1; typeface <= kRecognisedTypefaces; ++typeface)
        font.m_typefaceFonts[static_cast<std::size_t>(typeface - 1)] =
            RecognisedTypefaceFontOf(s, typeface).value_or(TypefaceFont{});
    CPropTextColor classColors;
    classColors.m_colorIndex = s.charClassColors;
    // The page gets the address of the settings' own custom colours, not a copy, so there is no
    // line for them among those that store the pages after OK.
    classColors.m_pCustomColors = &s.customColors;
    classColors.m_bAsianMode = asian;
    CPropPageReadPDF readPdf;
    readPdf.m_nReadDpi = s.pdfOutputDpi;
    CPropPageHanSet halfWidth;
    halfWidth.m_bHalfWidthFlags = s.halfWidthKinds;
    halfWidth.m_bAsianMode = asian;
    CPropPageDragDrop dragDrop;
    dragDrop.m_nRtfDetail = inverted(s.intValue(kSettings, keys::kDragDropRTFFormat));
    dragDrop.m_nOutputKind = inverted(s.intValue(kSettings, keys::kDragDropCFFormat));
    CPropPageForwardToWord word;
    word.m_nImageTransfer = s.intValue(kSettings, keys::kDDEOptWdWithPict);
    word.m_bNewDocument = s.intValue(kSettings, keys::kDDEOptWdNewDoc);
    word.m_nSpreadSplit = s.intValue(kSettings, keys::kDDEOptWdMihirakiPage);
    word.m_bTextColor = s.intValue(kSettings, keys::kDocTextColor);
    word.m_bCenterOnPaper = s.intValue(kSettings, keys::kRTFAdjustCenter);
    // The stored number of the format and its position on the page are two different counts.
    // PositionOfStoredFormat translates here and StoredFormatOfPosition after OK; storing the bare
    // position would select another format the next time. The EPUB font size below is translated
    // in the same way.
    word.m_nOutputFormat = CPropPageForwardToWord::PositionOfStoredFormat(s.intValue(kSettings, keys::kDDEOptWdRTF));
    CPropPageForwardToExcel excel;
    excel.m_bLayoutTransfer = s.intValue(kSettings, keys::kDDEOptExNative);
    excel.m_bTransferImages = s.intValue(kSettings, keys::kDDEOptExWithPict);
    excel.m_bTablesOnly = s.intValue(kSettings, keys::kDDEOptExTableOnly);
    excel.m_bNumbersAsValues = s.intValue(kSettings, keys::kDDEOptExStr2Num);
    excel.m_bTextColor = s.intValue(kSettings, keys::kCellTextColor);
    excel.m_bCellBackground = s.intValue(kSettings, keys::kCellBkColor);
    excel.m_nEngineMode = engineMode();
    CPropPageForwardToTaro taro;
    taro.m_bTextOnly = s.intValue(kSettings, keys::kDDEOptTaroTextOnly);
    taro.m_nImageTransfer = s.intValue(kSettings, keys::kDDEOptTaroWithPict);
    taro.m_nSpreadSplit = s.intValue(kSettings, keys::kDDEOptTaroMihirakiPage);
    taro.m_bAsianMode = asian;
    CPropPageSavePDF pdf;
    pdf.m_bTaggedPdf = s.intValue(kSettings, keys::kTaggedPDF);
    pdf.m_bAuthorFromUser = s.intValue(kSettings, keys::kPDFAuthorDefault);
    // For either password the switch is an ordinary profile value, while the text has a field of
    // its own in the settings. The two are loaded and stored separately, so switching a password
    // off does not by itself clear its text here.
    pdf.m_security.permissionsPasswordOn = s.intValue(kSettings, keys::kPdfOwnePassword);
    pdf.m_security.permissionsPassword = s.pdfOwnerPassword;
    pdf.m_security.openPasswordOn = s.intValue(kSettings, keys::kPdfUserPassword);
    pdf.m_security.openPassword = s.pdfUserPassword;
    pdf.m_security.printAllowed = s.intValue(kSettings, keys::kPdfPermPrintr);
    pdf.m_security.modifyAllowed = s.intValue(kSettings, keys::kPdfPermModify);
    pdf.m_security.copyAllowed = s.intValue(kSettings, keys::kPdfPermCopy);
    pdf.m_bForgetPasswords = s.intValue(kSettings, keys::kPdfPasswordClear);
    pdf.m_bAsianMode = asian;
    CPropPageForwardToCloud cloud;
    cloud.m_nEvernoteKind = s.intValue(kSettings, keys::kEvernoteFSpec);
    cloud.m_nSugarSyncKind = s.intValue(kSettings, keys::kSugarSync);
    cloud.m_nDropboxKind = s.intValue(kSettings, keys::kDropbox);
    cloud.m_nSkyDriveKind = s.intValue(kSettings, keys::kSkyDrive);
    cloud.m_nTabletKind = s.intValue(kSettings, keys::kSmartPhone);
    cloud.m_strBaseName = s.textValue(kSettings, keys::kCloudBaseName);
    cloud.m_nFileNaming = s.intValue(kSettings, keys::kTransFileName);
    // The page is told which services have been loaded, apart from the file kind chosen for them.
    // Without an application object these four flags keep the page's own defaults.
    if (const CVnlOcrApp* app = GetVnlApp()) {
        cloud.m_bEvernoteLoaded = app->m_cloudPlugins.HasService(kCloudEvernote);
        cloud.m_bSugarSyncLoaded = app->m_cloudPlugins.HasService(kCloudSugarSync);
        cloud.m_bDropboxLoaded = app->m_cloudPlugins.HasService(kCloudDropbox);
        cloud.m_bSkyDriveLoaded = app->m_cloudPlugins.HasService(kCloudSkyDrive);
    }
    CPropPageForwardToEpub3 epub;
    epub.m_nFontSize = CPropPageForwardToEpub3::PositionOfFontSize(s.intValue(kSettings, keys::kEpubFontSize));
    epub.m_nLinePitch = s.intValue(kSettings, keys::kEpubLinePitchType);
    epub.m_bFixedFontSize = s.intValue(kSettings, keys::kEpubUseFixedFontSize);
    CPropPageSaveOcrImage figureImages;
    figureImages.m_nImageDpi = s.intValue(kSettings, keys::kColorImageOutputDpi);
    figureImages.m_nImageQuality = s.intValue(kSettings, keys::kImageSaveQuality);

    CPropPageOthers others;
    others.m_bPopupAttrBar = s.intValue(kSettings, keys::kShowPopupPropBar);
    others.m_bAutoLearnCandidate = s.intValue(kSettings, keys::kLearnChosenCandidates);
    others.m_bRestoreWorkState = s.intValue(kSettings, keys::kKeepWorkFile);
    others.m_nSearchEngine = s.intValue(kSettings, keys::kSearchEngineNum);
    others.m_bUpdateCheckAtStart = s.intValue(kSettings, keys::kAsyncUpdateCheck);
    // The folder is not a value of m_settings. It is asked for here and compared with a fresh
    // answer after OK, to see whether the user picked another one.
    others.m_strUserDataFolder = GetUserDataFolder();
    others.m_nEngineMode = engineMode();
    others.m_bAutomation = automation;
    // The pointer is tested first, so a frame without a recognition workspace counts as having no
    // pages loaded. A page counts when it has an image.
    others.m_bPagesLoaded = m_recognition && m_recognition->pages().CountPagesWithImage() > 0;

    CPropPagePictBackColor pictDisplay;
    pictDisplay.m_nColorDisplay = s.intValue(kSettings, keys::kAliasing);
    pictDisplay.m_nMonoDisplay = s.intValue(kSettings, keys::kReducedImageColour);
    CPropPagePictSync sync;
    sync.m_bSyncDisplay = element(s, kElementSyncDisplay);
    sync.m_nImageScale = s.syncMode;
    sync.m_nArrangement = s.syncInverted;
    // The page counts the other way round: a stored 1 is position 0 and everything else is
    // position 1. After OK position 0 is stored as 1 and any other position as 0, so an odd stored
    // value such as 5 comes back as 0.
    sync.m_nTextPosition = s.syncSwitch != 1 ? 1 : 0;
    sync.m_bSyncScale = s.intValue(kSettings, keys::kSyncScale);
    sync.m_nCaretShape = s.intValue(kSettings, keys::kCaretShape);
    sync.m_crReverseColor = static_cast<unsigned>(s.syncMarkerColor);
    CPropPageWindowTheme theme;
    // The schemes are read from the profile each time the sheet opens, since m_settings holds just
    // the number of the chosen one.
    theme.m_schemes = colorSchemes(SettingsStore(profileFile(), nullptr));
    theme.m_nColorScheme = s.colorScheme;
    CPropPageSoundEvent sound;
    sound.m_bSoundEnabled = s.soundOn;
    sound.m_sounds = s.soundEvents;
    if (CVnlOcrApp* app = GetVnlApp()) {
        // The callbacks keep the application pointer by value and are called by the sound page
        // while the sheet is open. Without an application object they stay unset.
        sound.hasSoundDevice = [app] { return app->m_soundEvent.HasSoundDevice(); };
        sound.playFile = [app](const std::string& path) { app->m_soundEvent.PlayWaveFile(path); };
    }
    CProppageMessage message;
    message.m_bShowTransferPageChoice = s.intValue(kSettings, keys::kShowTansPageSelection);
    message.m_nHelpPosition = s.intValue(kSettings, keys::kHelpDispPos);
    message.m_bShowScanMessage = s.intValue(kSettings, keys::kShowScanMessage);
    message.m_bShowPopupCommands = s.intValue(kSettings, keys::kShowPopCmdDlg);
    message.m_bShowIPAddressInput = s.intValue(kSettings, keys::kShowIPAddressInput);

    // The sheet is given the addresses of the pages, which are local objects. Being declared after
    // them it is destroyed before them, so it does not hold a pointer to a page that is already
    // gone.
    CPropertySheet sheet("環境設定", this, CPropertySheet::Navigation::Tree);
    sheet.SetTreeWidth(200);
    sheet.SetEmptyPageText("\"%s\" に関する設定を変更します。項目を選択してください。");
    sheet.helpHandler = [this](const char*) { openHelpPage({}); };
    sheet.AddPage(&pictDisplay);
    sheet.AddPage(&sync);
    sheet.AddPage(&font);
    sheet.AddPage(&classColors);
    sheet.AddPage(&readPdf);
    sheet.AddPage(&halfWidth);
    // The transfers to other programs have no use in automation.
    if (!automation) {
        // A page that is not added still holds the values loaded above. The lines after OK can
        // therefore store its fields without asking about automation: the settings get their own
        // values back.
        sheet.AddPage(&dragDrop);
        sheet.AddPage(&word);
        sheet.AddPage(&excel);
        sheet.AddPage(&taro);
    }
    sheet.AddPage(&pdf);
    if (!automation) sheet.AddPage(&cloud);
    sheet.AddPage(&epub);
    sheet.AddPage(&figureImages);
    sheet.AddPage(&theme);
    sheet.AddPage(&sound);
    sheet.AddPage(&others);
    sheet.AddPage(&message);
    // The only way past this line is OK. Everything that touches the settings, the windows or the
    // profile stands below it.
    if (sheet.DoModal() != IDOK) return false;

    // What is applied at once below is noted before the pages are copied back.
    const bool pictureRedrawn = pictDisplay.m_nColorDisplay != s.intValue(kSettings, keys::kAliasing) ||
                                pictDisplay.m_nMonoDisplay != s.intValue(kSettings, keys::kReducedImageColour);
    // The flags are worked out while the settings still hold the old values. After the assignments
    // further down both sides of these comparisons would be equal, and the windows would keep
    // their old look until something else redrew them.
    const bool markerRecoloured = static_cast<long>(sync.m_crReverseColor) != s.syncMarkerColor;
    const bool caretReshaped = sync.m_nCaretShape != s.intValue(kSettings, keys::kCaretShape);
    const bool schemeChanged = theme.m_nColorScheme != s.colorScheme;

    // The tab and line-feed marks are drawn apart from the text: a change
    // of theirs alone redraws the text window.
    const bool marksRecoloured =
        !std::equal(s.charClassColors.begin() + CPropTextColor::kTabPosition, s.charClassColors.end(),
                    classColors.m_colorIndex.begin() + CPropTextColor::kTabPosition);
    // The lines from here on mirror the loading part. A new setting needs a line in both, with the
    // same section and key and the reverse of whatever conversion was used on loading.
    s.setIntValue(kSettings, keys::kAliasing, pictDisplay.m_nColorDisplay);
    s.setIntValue(kSettings, keys::kReducedImageColour, pictDisplay.m_nMonoDisplay);
    s.syncMode = sync.m_nImageScale;
    s.syncInverted = sync.m_nArrangement;
    s.syncSwitch = sync.m_nTextPosition == 0 ? 1 : 0;
    s.setIntValue(kSettings, keys::kSyncScale, sync.m_bSyncScale);
    s.setIntValue(kSettings, keys::kCaretShape, sync.m_nCaretShape);
    s.syncMarkerColor = static_cast<long>(sync.m_crReverseColor);
    s.colorScheme = theme.m_nColorScheme;
    s.soundOn = sound.m_bSoundEnabled;
    s.soundEvents = sound.m_sounds;
    s.setIntValue(kSettings, keys::kShowTansPageSelection, message.m_bShowTransferPageChoice);
    s.setIntValue(kSettings, keys::kHelpDispPos, message.m_nHelpPosition);
    s.setIntValue(kSettings, keys::kShowScanMessage, message.m_bShowScanMessage);
    s.setIntValue(kSettings, keys::kShowPopCmdDlg, message.m_bShowPopupCommands);
    s.setIntValue(kSettings, keys::kShowIPAddressInput, message.m_bShowIPAddressInput);
    s.setIntValue(kSettings, keys::kChangeAllTextFont, font.m_bApplyToAllPages);
    s.setIntValue(kSettings, keys::kTextColour, static_cast<int>(font.m_crText));
    s.setIntValue(kSettings, keys::kTextBackground, static_cast<int>(font.m_crBack));
    s.setIntValue(kSettings, keys::kTextSize, font.m_nSimpleFontSize);
    storeFont(s, kSimpleFontKeys, font.m_simpleFont);
    storeFont(s, kJapaneseFontKeys, font.m_japaneseFont);
    storeFont(s, kWesternFontKeys, font.m_westernFont);
    s.setIntValue(kSettings, keys::kCandidateFontSize, font.m_nCandidateFontSize);
    s.setTextValue(kSettings, keys::kCandidateFont, font.m_strCandidateFont);
    for (int typeface = 1; typeface <= kRecognisedTypefaces; ++typeface)
        SetRecognisedTypefaceFont(s, typeface, font.m_typefaceFonts[static_cast<std::size_t>(typeface - 1)]);
    s.charClassColors = classColors.m_colorIndex;
    // The settings keep this resolution as a short, so the page's value has to stay within 32767.
    s.pdfOutputDpi = static_cast<short>(readPdf.m_nReadDpi);
    s.halfWidthKinds = halfWidth.m_bHalfWidthFlags;
    s.setIntValue(kSettings, keys::kDragDropRTFFormat, inverted(dragDrop.m_nRtfDetail));
    s.setIntValue(kSettings, keys::kDragDropCFFormat, inverted(dragDrop.m_nOutputKind));
    s.setIntValue(kSettings, keys::kDDEOptWdWithPict, word.m_nImageTransfer);
    s.setIntValue(kSettings, keys::kDDEOptWdNewDoc, word.m_bNewDocument);
    s.setIntValue(kSettings, keys::kDDEOptWdMihirakiPage, word.m_nSpreadSplit);
    s.setIntValue(kSettings, keys::kDocTextColor, word.m_bTextColor);
    s.setIntValue(kSettings, keys::kRTFAdjustCenter, word.m_bCenterOnPaper);
    s.setIntValue(kSettings, keys::kDDEOptWdRTF, CPropPageForwardToWord::StoredFormatOfPosition(word.m_nOutputFormat));
    s.setIntValue(kSettings, keys::kDDEOptExNative, excel.m_bLayoutTransfer);
    s.setIntValue(kSettings, keys::kDDEOptExWithPict, excel.m_bTransferImages);
    s.setIntValue(kSettings, keys::kDDEOptExTableOnly, excel.m_bTablesOnly);
    s.setIntValue(kSettings, keys::kDDEOptExStr2Num, excel.m_bNumbersAsValues);
    s.setIntValue(kSettings, keys::kCellTextColor, excel.m_bTextColor);
    s.setIntValue(kSettings, keys::kCellBkColor, excel.m_bCellBackground);
    s.setIntValue(kSettings, keys::kDDEOptTaroTextOnly, taro.m_bTextOnly);
    s.setIntValue(kSettings, keys::kDDEOptTaroWithPict, taro.m_nImageTransfer);
    s.setIntValue(kSettings, keys::kDDEOptTaroMihirakiPage, taro.m_nSpreadSplit);
    s.setIntValue(kSettings, keys::kTaggedPDF, pdf.m_bTaggedPdf);
    s.setIntValue(kSettings, keys::kPDFAuthorDefault, pdf.m_bAuthorFromUser);
    s.setIntValue(kSettings, keys::kPdfOwnePassword, pdf.m_security.permissionsPasswordOn);
    s.pdfOwnerPassword = pdf.m_security.permissionsPassword;
    s.setIntValue(kSettings, keys::kPdfUserPassword, pdf.m_security.openPasswordOn);
    s.pdfUserPassword = pdf.m_security.openPassword;
    s.setIntValue(kSettings, keys::kPdfPermPrintr, pdf.m_security.printAllowed);
    s.setIntValue(kSettings, keys::kPdfPermModify, pdf.m_security.modifyAllowed);
    s.setIntValue(kSettings, keys::kPdfPermCopy, pdf.m_security.copyAllowed);
    s.setIntValue(kSettings, keys::kPdfPasswordClear, pdf.m_bForgetPasswords);
    s.setIntValue(kSettings, keys::kEvernoteFSpec, cloud.m_nEvernoteKind);
    s.setIntValue(kSettings, keys::kSugarSync, cloud.m_nSugarSyncKind);
    s.setIntValue(kSettings, keys::kDropbox, cloud.m_nDropboxKind);
    s.setIntValue(kSettings, keys::kSkyDrive, cloud.m_nSkyDriveKind);
    s.setIntValue(kSettings, keys::kSmartPhone, cloud.m_nTabletKind);
    s.setTextValue(kSettings, keys::kCloudBaseName, cloud.m_strBaseName);
    s.setIntValue(kSettings, keys::kTransFileName, cloud.m_nFileNaming);
    s.setIntValue(kSettings, keys::kEpubFontSize, CPropPageForwardToEpub3::FontSizeOfPosition(epub.m_nFontSize));
    s.setIntValue(kSettings, keys::kEpubLinePitchType, epub.m_nLinePitch);
    s.setIntValue(kSettings, keys::kEpubUseFixedFontSize, epub.m_bFixedFontSize);
    s.setIntValue(kSettings, keys::kColorImageOutputDpi, figureImages.m_nImageDpi);
    s.setIntValue(kSettings, keys::kImageSaveQuality, figureImages.m_nImageQuality);
    s.setIntValue(kSettings, keys::kShowPopupPropBar, others.m_bPopupAttrBar);
    s.setIntValue(kSettings, keys::kLearnChosenCandidates, others.m_bAutoLearnCandidate);
    s.setIntValue(kSettings, keys::kKeepWorkFile, others.m_bRestoreWorkState);
    s.setIntValue(kSettings, keys::kSearchEngineNum, others.m_nSearchEngine);
    s.setIntValue(kSettings, keys::kAsyncUpdateCheck, others.m_bUpdateCheckAtStart);
    // The text window shows the new fonts and colours at once; the other
    // pages' settings are read where they are used, the next time.
    if (font.m_bChanged != 0 || marksRecoloured || s.intValue(kSettings, keys::kTextDispColor) == kCharClassColorMode)
        ApplyTextDisplaySettings(*this, font.m_bChanged != 0 && font.m_bApplyToAllPages != 0);
    // This has to follow the assignments above: the flags say what changed, but the new marker
    // colour is read from m_settings inside the call.
    applyDisplaySettings(pictureRedrawn, markerRecoloured, caretReshaped, schemeChanged);
    // The folders are compared as text, so another spelling of the same folder counts as a change.
    // An untouched entry skips the call.
    if (others.m_strUserDataFolder != GetUserDataFolder()) ChangeUserDataFolder(others.m_strUserDataFolder);
    writeSettingsAfterSheet();
    return true;
}

// The picture and text windows and the bars take the display settings that
// the environment sheet changed.
void CMainFrame::applyDisplaySettings(bool pictureRedrawn, bool markerRecoloured, bool caretReshaped,
                                      bool schemeChanged) {
    picture::CChildFramePict* picture = pictureWindow(*this);
    // Null when there is no picture window or when the window has no panel yet. The two steps for
    // the picture are then skipped, while the text window and the bars are still served.
    picture::COcrDwView* view = picture != nullptr && picture->panel() != nullptr ? &picture->panel()->view() : nullptr;
    // One rebuild covers both display modes, for colour and for monochrome images, because the
    // caller joins the two comparisons into one flag.
    if (view != nullptr && pictureRedrawn) view->RebuildDisplayImage();
    // Marking is begun again with the new colour only when it is already running. Without the
    // syncMarking test, a mere change of colour would switch on a marking that was off.
    if (view != nullptr && markerRecoloured && view->syncMarking())
        view->BeginSyncMarking(static_cast<unsigned>(m_settings.syncMarkerColor));
    if (caretReshaped) {
        auto* text = dynamic_cast<text::CChildFrameText*>(GetChildFrame(ChildKind::Text));
        // A Qt scroll area paints its contents on the viewport, so that is the widget to update.
        // The call merely schedules a repaint, which comes when control is back in the event loop.
        if (text != nullptr && text->view() != nullptr) text->view()->viewport()->update();
    }
    // The bars read the scheme's colours whenever they paint.
    if (schemeChanged && widget() != nullptr) {
        // findChildren searches through all levels below the frame's widget, so bars nested inside
        // other widgets are found too. Their update does not cover the frame itself, which follows
        // in the next line.
        for (CTxToolBar* bar : widget()->findChildren<CTxToolBar*>()) bar->update();
        widget()->update();
    }
}

// Returns 1 after OK and 0 after Cancel. startPage counts among the pages that were added, and
// automation adds fewer: position 0 is the automatic processing page in normal use but the file
// reading page in automation.
int CMainFrame::EditOperationSettings(int startPage) {
    SettingsProfile& s = m_settings;
    const bool automation = automationMode();
    // The scanner and file saving pages are given the address of this store. It is declared before
    // them so that it outlives them.
    const SettingsStore profile(profileFile(), nullptr);

    CAutoSetDlg autoSet;
    autoSet.m_bShowPanel = s.intValue(kAutoProc, keys::kPanelInAutomaticRun);
    autoSet.m_bFromFile = element(s, kElementAutoFromFile);
    autoSet.m_bFromScanner = s.scannerInput;
    autoSet.m_bUntilCapture = element(s, kElementAutoStopAfterInput);
    autoSet.m_bUntilLayout = element(s, kElementAutoStopAfterLayout);
    autoSet.m_bUntilRecognition = element(s, kElementAutoStopAfterRecognition);
    autoSet.m_bUntilSave = s.processesThroughSave;
    autoSet.m_nEngineMode = engineMode();

    CPropPageScanner scanner(&profile);
    scanner.m_nReadMode = element(s, kElementScanReadMode);
    scanner.m_nRotation = element(s, kElementScanRotation);
    scanner.m_nDeskew = element(s, kElementScanDeskew);
    scanner.m_strImageName = s.textValue(kAutoProc, keys::kImageName);
    scanner.m_bAdfContinuous = element(s, kElementAdfContinuous);
    scanner.m_nNoiseRemoval = element(s, kElementScanNoise);
    scanner.m_nDisplayScale = s.intValue(kAutoProc, keys::kScanReadDispScale);
    scanner.m_bAutoColorAdjust = element(s, kElementAutoColorAdjust);
    scanner.m_bExtractPhoto = s.intValue(kAutoProc, keys::kScanReadExPhoto);
    scanner.m_bColorCorrection = s.intValue(kSettings, keys::kScannerSCColor);
    scanner.m_bExtractReverse = s.intValue(kAutoProc, keys::kScanReadAutoReverse);

    CPropPageLayout layout;
    layout.m_nLayoutMode = element(s, kElementTemplateMode);
    layout.m_nTemplateNumber = element(s, kElementTemplateNumber);
    layout.m_bIndentBlock = s.intValue(kRecognition, keys::kIndentSplit);
    layout.m_bAutoLanguage = element(s, kElementAutoLanguage);
    layout.m_bColorAreaLayout = element(s, kElementColorAreaLayout);
    layout.m_nEuropeanLanguage = s.intValue(kAutoProc, keys::kLayoutRcgEMode);
    layout.m_bGraphTextAsFigure = s.intValue(kAutoProc, keys::kLayoutCaptionMerge);
    layout.m_nEngineMode = engineMode();
    // The folder is read when the page asks for the names, not when the sheet opens. After a
    // choice in another store the list therefore comes from that store.
    layout.templateNames = [this] { return storedTemplateNames(m_settings.templateFolder); };
    // The store browsed over the page; the folder the dialog ended in is kept.
    layout.chooseTemplate = [this, &layout](int) {
        // A negative result means that no template was chosen; a frame without a recognition
        // workspace answers the same way.
        if (!m_recognition) return -1;
        // The dialog works on a copy of the folder. The settings take it over below when the
        // dialog returns a number of 0 or more, so a dialog that was given up leaves the earlier
        // folder in place.
        std::string folder = m_settings.templateFolder;
        const int chosen = m_recognition->driver().TemplateDialog(recognition::TemplateOperation::Browse,
                                                                  layout.GetSafeHwnd(), nullptr, folder);
        if (chosen >= 0) m_settings.templateFolder = folder;
        return chosen;
    };

    CPropPageRecg recg;
    recg.m_nRubyKind = s.rubyCharKind - kRubyKindBase;
    recg.m_bKeepLayout = s.intValue(kSettings, keys::kRemainLayout);
    recg.m_bHyphenDelete = s.intValue(kRecognition, keys::kLineEndHyphens);
    recg.m_bTextOnPicture = element(s, kElementTextOnPicture);
    recg.m_bErrorAnalysis = element(s, kElementErrorAnalysis);
    recg.m_bReplaceList = element(s, kElementReplaceList);
    recg.m_bIgnoreFigureText = s.intValue(kRecognition, keys::kIgnoreTextInImage);
    recg.m_bTypefaceRecog = s.intValue(kRecognition, keys::kDoRcgFont);
    recg.m_strRubyTarget = s.rubyTargets;
    recg.m_strRubyStart = s.rubyStart;
    recg.m_strRubyEnd = s.rubyEnd;
    recg.m_strReplaceListFile = s.replaceListFile;
    recg.m_nEngineLevel = s.jEngineLevel;
    recg.m_bSlantRecog = s.intValue(kSettings, keys::kSlantRecog);
    recg.m_bLowQualityRecog = s.intValue(kSettings, keys::kLowQualityImageRecog);
    recg.m_bCameraRecog = s.intValue(kSettings, keys::kColorbaseRecog);
    recg.m_nMixedLanguages = s.intValue(kRecognition, keys::kEuropeanMultiLanguage);
    recg.m_nEngineMode = engineMode();
    // The analysis sheet opens on top of this one and is complete in itself: its own OK changes
    // m_settings and writes the profile at once. The edits on the operation pages are not in
    // m_settings at that time, so they are not written along, and a later Cancel here does not
    // take the analysis settings back.
    recg.openAnalysisSettings = [this] { EditAnalysisSettings(); };

    CPropPageFileRD fileRead;
    fileRead.m_nColorMode = s.maxColorNum;
    fileRead.m_bCameraCorrection = s.intValue(kSettings, keys::kImageZidaCame);
    fileRead.m_nCameraOptions = s.intValue(kSettings, keys::kImageDCScanClipProc);
    fileRead.m_nRotation = element(s, kElementFileRotation);
    fileRead.m_nDeskew = element(s, kElementFileDeskew);
    fileRead.m_nNoiseRemoval = element(s, kElementFileNoise);
    fileRead.m_nDisplayScale = s.intValue(kAutoProc, keys::kFileReadDispScale);
    fileRead.m_bEnlarge = element(s, kElementFileEnlarge);
    fileRead.m_bAutoColorAdjust = element(s, kElementFileAutoColorAdjust);
    fileRead.m_bExtractInverted = s.intValue(kAutoProc, keys::kFileReadAutoReverse);
    fileRead.m_bExtractPhotos = s.intValue(kAutoProc, keys::kFileReadExPhoto);
    fileRead.m_bShakeCorrection = s.intValue(kAutoProc, keys::kFileReadTebureCrrect);
    fileRead.m_nDpi = s.standardDpi;

    // No word processor or spreadsheet is registered as a send-to target
    // here: recognised text cannot be pasted into them.
    CPropPageDispCapture capture;
    capture.m_nCaptureMode = s.intValue(kSettings, keys::kDisplayCaptureMode);
    capture.m_nCaptureTarget = s.intValue(kSettings, keys::kDisplayCaptureTarget);
    capture.m_bEnlarge = s.intValue(kSettings, keys::kDisplayCaptureAutoExp);
    capture.m_nEngineMode = engineMode();

    CPropPageFileSV fileSave(&profile);
    // The autoprocess positions count from 0 and index the array directly here. The elements above
    // go through element(), which counts from 1; mixing the two would read the option next to the
    // one meant.
    fileSave.m_nSaveMode = s.processOptions[autoprocess::kAutoSave];
    fileSave.m_strFileName = s.textValue(kAutoProc, keys::kAutomaticFileName);
    fileSave.m_nFileNaming = s.processOptions[autoprocess::kSaveNaming];
    fileSave.m_strFolder = s.autoSaveFolder;
    fileSave.m_nFileKind = s.intValue(kAutoProc, keys::kSaveFileType);
    fileSave.m_nTextAreaNumber = s.intValue(kAutoProc, keys::kSaveFilenameRcgNo);
    fileSave.m_nEngineMode = engineMode();
    // Handed over as a function, so the check runs when the page asks for it and not on each
    // opening of the sheet.
    fileSave.pdfPrinterFound = [] { return CheckTransferApplication(document::kKindPdfFactory); };

    CCloudWatch cloudWatch;
    cloudWatch.m_bMinimizeAtStart = s.intValue(kWatch, keys::kMinimizeStart);
    cloudWatch.m_bMinimizeToTray = s.intValue(kWatch, keys::kMinimizeToSystemTray);
    cloudWatch.m_bShowPanelAtStart = s.intValue(kWatch, keys::kShowPanelAtStart);
    cloudWatch.m_bWriteLog = s.intValue(kWatch, keys::kWriteLogFile);
    cloudWatch.m_bPdfInput = s.intValue(kWatch, keys::kEnablePdfInput);
    cloudWatch.m_nCloudId = s.intValue(kWatch, keys::kWatchCloudID);
    cloudWatch.m_nFileKind = s.intValue(kWatch, keys::kSaveType);
    cloudWatch.m_strInputFolder = s.textValue(kWatch, keys::kFolderPath);
    cloudWatch.m_strOutputFolder = s.textValue(kWatch, keys::kAutoSavePath);
    cloudWatch.m_bCameraImages = s.intValue(kWatch, keys::kWatchCameraImage);
    if (const CVnlOcrApp* app = GetVnlApp()) {
        // The page is given those of the three services that are loaded, in this order, so the
        // list can be empty. Evernote, which the environment sheet knows as a transfer target, is
        // not among the services to watch.
        for (const int service : {kCloudSugarSync, kCloudDropbox, kCloudSkyDrive})
            if (app->m_cloudPlugins.HasService(service)) cloudWatch.m_loadedServices.push_back(service);
        cloudWatch.serviceFolder = [app](const char* name) { return app->m_cloudPlugins.GetPluginFolderPath(name); };
    }
    cloudWatch.m_strProgramName = programInternalName();
    // The watch pointer and the log path are read when the command is used. Without a running
    // watch the pointer is null and onWatchLog turns to the file of that path.
    cloudWatch.showLog = [this] { onWatchLog(m_watch.get(), m_settings.watchLogPath, [](CLogFileStream& log) { return log.ShowLogFile(); }); };
    cloudWatch.clearLog = [this] {
        return onWatchLog(m_watch.get(), m_settings.watchLogPath, [](CLogFileStream& log) { return log.ClearLog() != 0; });
    };

    CPropertySheet sheet("操作設定", this);
    sheet.helpHandler = [this](const char*) { openHelpPage({}); };
    // The tabs in the sheet's order; automation shows only those of
    // reading, layout and recognition.
    if (!automation) sheet.AddPage(&autoSet);
    // The pages left out in automation keep what was loaded into them, so the storing part below
    // needs no such test and gives the settings their own values back.
    if (!automation) sheet.AddPage(&cloudWatch);
    if (!automation) sheet.AddPage(&scanner);
    sheet.AddPage(&fileRead);
    if (!automation) sheet.AddPage(&capture);
    sheet.AddPage(&layout);
    sheet.AddPage(&recg);
    if (!automation) sheet.AddPage(&fileSave);
    // The start page can be chosen only now, after the pages it counts have been added.
    sheet.SetActivePage(startPage);
    if (sheet.DoModal() != IDOK) return 0;

    s.setIntValue(kAutoProc, keys::kPanelInAutomaticRun, autoSet.m_bShowPanel);
    // element() returns a reference, so this assigns straight into the option array. The steps of
    // automatic processing are spread over three places: these elements, the scanner input flag
    // and the flag for going on through saving.
    element(s, kElementAutoFromFile) = autoSet.m_bFromFile;
    s.scannerInput = autoSet.m_bFromScanner;
    element(s, kElementAutoStopAfterInput) = autoSet.m_bUntilCapture;
    element(s, kElementAutoStopAfterLayout) = autoSet.m_bUntilLayout;
    element(s, kElementAutoStopAfterRecognition) = autoSet.m_bUntilRecognition;
    s.processesThroughSave = autoSet.m_bUntilSave;

    element(s, kElementScanReadMode) = scanner.m_nReadMode;
    element(s, kElementScanRotation) = scanner.m_nRotation;
    element(s, kElementScanDeskew) = scanner.m_nDeskew;
    s.setTextValue(kAutoProc, keys::kImageName, scanner.m_strImageName);
    element(s, kElementAdfContinuous) = scanner.m_bAdfContinuous;
    element(s, kElementScanNoise) = scanner.m_nNoiseRemoval;
    s.setIntValue(kAutoProc, keys::kScanReadDispScale, scanner.m_nDisplayScale);
    element(s, kElementAutoColorAdjust) = scanner.m_bAutoColorAdjust;
    s.setIntValue(kAutoProc, keys::kScanReadExPhoto, scanner.m_bExtractPhoto);
    s.setIntValue(kSettings, keys::kScannerSCColor, scanner.m_bColorCorrection);
    s.setIntValue(kAutoProc, keys::kScanReadAutoReverse, scanner.m_bExtractReverse);

    element(s, kElementTemplateMode) = layout.m_nLayoutMode;
    element(s, kElementTemplateNumber) = layout.m_nTemplateNumber;
    s.setIntValue(kRecognition, keys::kIndentSplit, layout.m_bIndentBlock);
    element(s, kElementAutoLanguage) = layout.m_bAutoLanguage;
    element(s, kElementColorAreaLayout) = layout.m_bColorAreaLayout;
    s.setIntValue(kAutoProc, keys::kLayoutRcgEMode, layout.m_nEuropeanLanguage);
    s.setIntValue(kAutoProc, keys::kLayoutCaptionMerge, layout.m_bGraphTextAsFigure);

    // Undoes the subtraction made on loading: position 2 on the page is stored as 11.
    s.rubyCharKind = static_cast<short>(recg.m_nRubyKind + kRubyKindBase);
    s.setIntValue(kSettings, keys::kRemainLayout, recg.m_bKeepLayout);
    s.setIntValue(kRecognition, keys::kLineEndHyphens, recg.m_bHyphenDelete);
    element(s, kElementTextOnPicture) = recg.m_bTextOnPicture;
    element(s, kElementErrorAnalysis) = recg.m_bErrorAnalysis;
    element(s, kElementReplaceList) = recg.m_bReplaceList;
    s.setIntValue(kRecognition, keys::kIgnoreTextInImage, recg.m_bIgnoreFigureText);
    s.setIntValue(kRecognition, keys::kDoRcgFont, recg.m_bTypefaceRecog);
    s.rubyTargets = recg.m_strRubyTarget;
    s.rubyStart = recg.m_strRubyStart;
    s.rubyEnd = recg.m_strRubyEnd;
    s.replaceListFile = recg.m_strReplaceListFile;
    s.jEngineLevel = recg.m_nEngineLevel;
    s.setIntValue(kSettings, keys::kSlantRecog, recg.m_bSlantRecog);
    s.setIntValue(kSettings, keys::kLowQualityImageRecog, recg.m_bLowQualityRecog);
    s.setIntValue(kSettings, keys::kColorbaseRecog, recg.m_bCameraRecog);
    s.setIntValue(kRecognition, keys::kEuropeanMultiLanguage, recg.m_nMixedLanguages);

    s.maxColorNum = fileRead.m_nColorMode;
    s.setIntValue(kSettings, keys::kImageZidaCame, fileRead.m_bCameraCorrection);
    s.setIntValue(kSettings, keys::kImageDCScanClipProc, fileRead.m_nCameraOptions);
    element(s, kElementFileRotation) = fileRead.m_nRotation;
    element(s, kElementFileDeskew) = fileRead.m_nDeskew;
    element(s, kElementFileNoise) = fileRead.m_nNoiseRemoval;
    s.setIntValue(kAutoProc, keys::kFileReadDispScale, fileRead.m_nDisplayScale);
    element(s, kElementFileEnlarge) = fileRead.m_bEnlarge;
    element(s, kElementFileAutoColorAdjust) = fileRead.m_bAutoColorAdjust;
    s.setIntValue(kAutoProc, keys::kFileReadAutoReverse, fileRead.m_bExtractInverted);
    s.setIntValue(kAutoProc, keys::kFileReadExPhoto, fileRead.m_bExtractPhotos);
    s.setIntValue(kAutoProc, keys::kFileReadTebureCrrect, fileRead.m_bShakeCorrection);
    s.standardDpi = static_cast<short>(fileRead.m_nDpi);

    s.processOptions[autoprocess::kAutoSave] = fileSave.m_nSaveMode;
    // The extension is dropped because the kind of file has an entry of its own: "result.txt" is
    // stored as "result". The name thus stays valid when another kind is chosen later.
    s.setTextValue(kAutoProc, keys::kAutomaticFileName, withoutExtension(fileSave.m_strFileName));
    s.processOptions[autoprocess::kSaveNaming] = fileSave.m_nFileNaming;
    s.autoSaveFolder = fileSave.m_strFolder;
    s.setIntValue(kAutoProc, keys::kSaveFileType, fileSave.m_nFileKind);
    s.setIntValue(kAutoProc, keys::kSaveFilenameRcgNo, fileSave.m_nTextAreaNumber);

    s.setIntValue(kWatch, keys::kMinimizeStart, cloudWatch.m_bMinimizeAtStart);
    s.setIntValue(kWatch, keys::kMinimizeToSystemTray, cloudWatch.m_bMinimizeToTray);
    s.setIntValue(kWatch, keys::kShowPanelAtStart, cloudWatch.m_bShowPanelAtStart);
    s.setIntValue(kWatch, keys::kWriteLogFile, cloudWatch.m_bWriteLog);
    s.setIntValue(kWatch, keys::kEnablePdfInput, cloudWatch.m_bPdfInput);
    s.setIntValue(kWatch, keys::kWatchCloudID, cloudWatch.m_nCloudId);
    s.setIntValue(kWatch, keys::kSaveType, cloudWatch.m_nFileKind);
    s.setTextValue(kWatch, keys::kFolderPath, cloudWatch.m_strInputFolder);
    s.setTextValue(kWatch, keys::kAutoSavePath, cloudWatch.m_strOutputFolder);
    s.setIntValue(kWatch, keys::kWatchCameraImage, cloudWatch.m_bCameraImages);

    s.setIntValue(kSettings, keys::kDisplayCaptureMode, capture.m_nCaptureMode);
    s.setIntValue(kSettings, keys::kDisplayCaptureTarget, capture.m_nCaptureTarget);
    s.setIntValue(kSettings, keys::kDisplayCaptureAutoExp, capture.m_bEnlarge);

    // A sheet closed with OK marks the operation settings as confirmed.
    element(s, kElementSheetConfirmed1) = 1;
    // The two marks are set to 1 on every OK, whether or not a value was changed. They have no
    // field on a page, so Cancel leaves them as they were.
    element(s, kElementSheetConfirmed2) = 1;
    // No page shows this value: an OK sets it to 1 whatever it was before. The literal names the
    // same section as kWatch.
    s.setIntValue("WatchFolder", keys::kDelAfterSave, 1);
    // The profile is written after the last assignment, so the two marks above are saved along
    // with the values of the pages.
    writeSettingsAfterSheet();
    // The main toolbar shows the processing choice just confirmed.
    RebuildAppToolBar();
    return 1;
}

// Reached from its own command and from the recognition page of the operation sheet. It must
// therefore not count on being the only sheet open, and it stores and writes its values without
// help from its caller.
bool CMainFrame::EditAnalysisSettings() {
    SettingsProfile& s = m_settings;
    CPropPageKaiseki page;
    // The place in wordSeparators is the sole link between a stored switch and its character:
    // index 3 is the space, for example. The list assigned after OK has to keep exactly this
    // order, or the switches would change places each time the sheet is confirmed.
    page.m_bDelimPeriod = s.wordSeparators[0];
    page.m_bDelimFullStop = s.wordSeparators[1];
    page.m_bDelimQuestion = s.wordSeparators[2];
    page.m_bDelimSpace = s.wordSeparators[3];
    page.m_bDelimExclamation = s.wordSeparators[4];
    page.m_bDelimNewLine = s.wordSeparators[5];
    page.m_strDelimOther = s.extraSeparators;
    // One stored number is spread over three switches, of which at most one is set: 0 gives the
    // first, 1 the second and 2 the third. Another number sets none of them.
    page.m_bEnglishInteractive = s.analysisMethod == 0 ? 1 : 0;
    page.m_bEnglishBatch = s.analysisMethod == 1 ? 1 : 0;
    page.m_bEnglishBatchReplace = s.analysisMethod == 2 ? 1 : 0;
    page.m_nErrorColor = s.intValue(kAnalysis, keys::kErrorColour);
    page.m_nNormalColor = s.intValue(kAnalysis, keys::kCorrectedColour);

    CPropertySheet sheet("解析条件設定", this);
    sheet.AddPage(&page);
    if (sheet.DoModal() != IDOK) return false;

    // All six switches are replaced in one go, in the order in which they were read above.
    s.wordSeparators = {page.m_bDelimPeriod, page.m_bDelimFullStop, page.m_bDelimQuestion,
                        page.m_bDelimSpace,  page.m_bDelimExclamation, page.m_bDelimNewLine};
    s.extraSeparators = page.m_strDelimOther.str();
    // The interactive switch is asked first, then the replacing one, and what remains becomes 1.
    // With none of the three set, as after loading an unknown number such as 7, the method is
    // stored as 1.
    s.analysisMethod = page.m_bEnglishInteractive != 0 ? 0 : page.m_bEnglishBatchReplace != 0 ? 2 : 1;
    // Compared before the next two lines store the new colours; afterwards the difference could no
    // longer be seen.
    const bool recoloured = page.m_nErrorColor != s.intValue(kAnalysis, keys::kErrorColour) ||
                            page.m_nNormalColor != s.intValue(kAnalysis, keys::kCorrectedColour);
    // The colours have to be in the settings before the text display is refreshed, since that call
    // is handed the frame and not the colours.
    s.setIntValue(kAnalysis, keys::kErrorColour, page.m_nErrorColor);
    s.setIntValue(kAnalysis, keys::kCorrectedColour, page.m_nNormalColor);
    // Marks already on show take their new colours at once.
    if (recoloured) ApplyTextDisplaySettings(*this, false);
    writeSettingsAfterSheet();
    return true;
}

}  // namespace varnel
