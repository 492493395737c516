/*
 * Loads and saves a settings profile by walking constant tables, one for each stored section,
 * whose rows give a key with its group, default and flags. Plain numbers and texts live in two
 * maps under section and key, while the special rows go through a pair of switches that convert,
 * check and mostly keep their values in typed members. The constructor fills the maps first,
 * because the accessors only warn about a key that is not there. Load takes the rows whose group
 * is in the mask and lays them over the present values; Save writes the same tables whatever
 * groups the mask holds. The order of rows matters where a special row uses what an earlier row
 * stored.
 */
#include "base/settings_profile.h"

#include <QtGlobal>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <span>

#include "base/command_ids.h"
#include "base/folders.h"         // for the folder table
#include "base/frame_services.h"  // for CommandIdToLanguageCode
#include "base/save_formats.h"    // for SaveFormatFromPosition, PositionFromSaveFormat
#include "base/replace_list_file.h"  // for ConvertOldReplaceList
#include "base/settings_keys.h"
#include "base/settings_store.h"
#include "base/vocabulary.h"  // for kJapaneseEngineMode
#include "files.h"                // for win::joinPath

namespace varnel {
namespace {

// Groups of a key: O is read with the output or the environment group;
// kAlways whatever the mask says.
constexpr unsigned R = kSettingsRecognition;
constexpr unsigned P = kSettingsPaths;
constexpr unsigned E = kSettingsEnvironment;
// Two bits, so that the test "group & mask" in loadSection passes when either group is asked for:
// a load of the environment alone also reads the output keys.
constexpr unsigned O = kSettingsOutput | kSettingsEnvironment;
// All bits are set, so the row passes with every mask except 0.
constexpr unsigned kAlways = ~0U;

// The flags are bits and may be combined. For a plain row all of them count. For a special row
// loadSection looks only at kNotRead and saveSection only at kNeverWritten and kNotInAutomation;
// the rest must be dealt with in the row's own case.
enum KeyFlag : unsigned {
    kNeverWritten = 0x1,
    kNotInAutomation = 0x2,  // automation: not read (set to 0) and not written
    kOnlyOne = 0x4,          // stored as 1 only when the value is 1, else 0
    kNonZero = 0x8,          // stored as 1 when the value is not 0
    kShort = 0x10,           // a 16-bit value
    kNotRead = 0x20,         // written by the save only
    kProfileRead = 0x40,     // read from the profile even when a file is given
    kProfileAlways = 0x80,   // read and written in the profile only
};

// Keys whose value needs more than reading a number or a text.
enum class Special {
    // A plain row, handled from its Entry alone. Any other value needs a case in both loadSpecial
    // and saveSpecial, and a first value in the constructor when it is kept in one of the maps.
    None,
    UserPatternFile, ReplaceListFile, WorkBufFile,
    FolderTemplate, FolderPicture, FolderText, FolderSettingsFile, FolderAutoSave,
    AreaMode, Language, MixedDictionary, Columns, LineFeed, Blank, RuledLines, Ruby,
    RubyTargets, RubyStart, RubyEnd, RubyCharKind, JapanesePatterns, EnglishPatterns,
    ProcessOptions, LayoutJapaneseMode, ImageBaseName, AutoFileName,
    WordSeparators, ExtraSeparators, AnalysisLanguage, AnalysisMethod, HalfWidthKinds,
    WatchAutoSavePath, WatchLogFile,
    JEngineLevel, ColorScheme,
    TextKind, ImageType, MaxColorNum, SyncSettings, SyncColor, CharClassColors, CustomColors, WesternEditFont,
    AutoKind, ImageListTab, TextDisplayMode, TextDisplayScale, PdfOutputDpi, OwnerPassword, UserPassword,
    YNaviNoLaunch, CharspecFile, CharspecItem, CharspecSysEntry,
};

// One row of a table. The kind of a plain row follows from textDefault: null makes it a number,
// anything else a text, even an empty one. In a special row the two defaults are not used, since
// its case in loadSpecial brings its own.
struct Entry {
    const char* key;
    unsigned group;
    int intDefault = 0;
    const char* textDefault = nullptr;  // a text key when not null
    unsigned flags = 0;
    Special special = Special::None;
    // The size passed to readText for a plain text row; a special row passes its own size from its
    // case.
    size_t textBytes = SettingsStore::kTextBytes;
};

constexpr Entry special(const char* key, unsigned group, Special which, unsigned flags = 0) {
    return {key, group, 0, nullptr, flags, which};
}
constexpr Entry number(const char* key, unsigned group, int value, unsigned flags = 0) {
    return {key, group, value, nullptr, flags, Special::None};
}
// The value must not be null, or the row would turn into a number key with the default 0.
constexpr Entry text(const char* key, unsigned group, const char* value, unsigned flags = 0) {
    return {key, group, 0, value, flags, Special::None};
}

constexpr int kBlack = 0;
constexpr int kWhite = 0xFFFFFF;
constexpr int kBlue = 0xFF0000;  // COLORREF: blue in the third byte

constexpr const char* kMincho = "ＭＳ 明朝";
constexpr const char* kGothic = "ＭＳ ゴシック";

// The replace list belongs to the path group and the other two rows to the environment, so a load
// of the paths alone takes just the list from this section.
const Entry kFilePath[] = {
    special(keys::kUserPatternFile, E, Special::UserPatternFile),
    special(keys::kReplaceListFile, P, Special::ReplaceListFile),
    special("WorkBufFile", E, Special::WorkBufFile, kNeverWritten),
};

// The auto save folder is the one row in the path group here; the other folders come with the
// environment group.
const Entry kFolderPath[] = {
    special("TemplateFolder", E, Special::FolderTemplate),
    special("PictureFolder", E, Special::FolderPicture),
    special("TextFolder", E, Special::FolderText),
    special("SetteingFile", E, Special::FolderSettingsFile),
    special(keys::kAutoSaveFolder, P, Special::FolderAutoSave),
};

// The order of these rows matters. The language must come before "混在辞書", whose case may change the
// language command, and each pattern count must come before its list, whose case looks the count
// up in the map. The key texts are the names used in the store, half-width kana included, so a
// changed spelling would no longer find the values saved before.
const Entry kRecognition[] = {
    special("ﾓｰﾄﾞ", R, Special::AreaMode),
    special(keys::kLanguage, R, Special::Language),
    special("混在辞書", R, Special::MixedDictionary),
    number(keys::kEuropeanMultiLanguage, R, 1),
    special("段組み", R, Special::Columns),
    special("改行出力", R, Special::LineFeed),
    special("空白出力", R, Special::Blank),
    special("罫線処理", R, Special::RuledLines),
    number(keys::kIndentSplit, R, 0),
    number(keys::kLineEndHyphens, R, 0),
    number(keys::kEngOCR, R, 0),
    number(keys::kIgnoreTextInImage, R, 0),
    number(keys::kRcgCharMinSize, R, 0),
    number(keys::kRcgCharMaxSize, R, 0),
    number(keys::kDoRcgFont, R, 0, kNotInAutomation),
    special("ルビ", R, Special::Ruby),
    special("ルビ対象文字", R, Special::RubyTargets),
    special("ルビ開始文字", R, Special::RubyStart),
    special("ルビ終了文字", R, Special::RubyEnd),
    special("ルビ文字種", R, Special::RubyCharKind),
    number(keys::kImmediateLayoutMode, R, 1),
    number("LayoutOrder", R, 0, kShort),
    number(keys::kDefRecgAttr, R, 0, kShort),
    number(keys::kDefRecgSpecNo, R, 0, kShort),
    number(keys::kMixedRate, R, 2),
    number("JSysPatNum", R, 0),
    special("JSysPat", R, Special::JapanesePatterns),
    number("ESysPatNum", R, 0),
    special("ESysPat", R, Special::EnglishPatterns),
};

// One stored section serves several groups, so a load with a partial mask picks single rows out of
// this table and leaves the values of the others as they are. A new row therefore needs the group
// of the feature that uses it, not the group of its neighbours.
const Entry kSettings[] = {
    // Output.
    special("ﾃｷｽﾄ種別", O, Special::TextKind),
    number(keys::kPDFAuthorDefault, O, 0),
    text(keys::kPDFAuthor, O, ""),
    text(keys::kEPUBTitle, O, ""),
    text(keys::kEPUBAuthor, O, ""),
    number(keys::kEPUBTitlePage, O, 0),
    number(keys::kUseImageName, O, 0),
    number(keys::kUseRcgName, O, 0),
    number(keys::kRcgNameIndex, O, -1),
    number(keys::kEpubFontSize, O, 0),
    number(keys::kEpubLinePitchType, O, 0),
    number(keys::kEpubUseFixedFontSize, O, 0),
    // Image type: read in every load, its parts by group.
    special("画像ﾀｲﾌﾟ", kAlways, Special::ImageType),
    // Camera and scanner.
    number(keys::kImageZidaCame, R, 0),
    number(keys::kImageDCRectangleGrid, R, 1),
    number(keys::kImageDCBarretGrid, R, 1),
    number(keys::kImageDCScanClipProc, R, 0),
    number(keys::kScannerSCColor, R, 0),
    number(keys::kDCScanClipDoClip, R, 1),
    special(keys::kMaxColorNum, R, Special::MaxColorNum),
    // Picture and text display.
    number(keys::kAliasing, E, 1, kOnlyOne),
    number(keys::kReducedImageColour, E, 0, kOnlyOne),
    number(keys::kKeepWorkFile, E, 0),
    special("ｼﾝｸﾛ設定", E, Special::SyncSettings),
    special("ｼﾝｸﾛ反転色", E, Special::SyncColor),
    special("文字種別色", E, Special::CharClassColors),
    special("文字種別色定義", E, Special::CustomColors),
    // Fonts.
    text(keys::kTextFont, E, kMincho),
    number(keys::kTextSize, E, 14),
    number(keys::kTextType, E, 128),
    number(keys::kTextBold, E, 400),
    number(keys::kTextItalic, E, 0),
    number(keys::kTextColour, E, kBlack),
    number(keys::kTextBackground, E, kWhite),
    number(keys::kChangeAllTextFont, E, 1),
    number(keys::kUseBackgroundImage, E, 1),
    text(keys::kImageTextFont, E, kMincho),
    number(keys::kImageTextFontScale, E, 2),
    number(keys::kImageTextSize, E, -13),
    number(keys::kImageTextBold, E, 400),
    number(keys::kImageTextItalic, E, 0),
    number(keys::kImageTextStyle, E, 128),
    number(keys::kImageTextColour, E, kBlue),
    text(keys::kWWEditFontNameJ, E, kMincho),
    number(keys::kWWEditFontStyleJ, E, 128),
    number(keys::kWWEditFontBoldJ, E, 400),
    number(keys::kWWEditFontItalicJ, E, 0),
    special(keys::kWWEditFontNameE, E, Special::WesternEditFont),
    number(keys::kWWEditFontStyleE, E, 0),
    number(keys::kWWEditFontBoldE, E, 400),
    number(keys::kWWEditFontItalicE, E, 0),
    text(keys::kCandidateFont, E, kMincho),
    number(keys::kCandidateFontSize, E, 14),
    number(keys::kTypefaceDisplay, E, 1),
    text(keys::kMinchoFont, E, kMincho),
    number(keys::kMinchoBold, E, 400),
    number(keys::kMinchoItalic, E, 0),
    text(keys::kGothicFont, E, kGothic),
    number(keys::kGothicBold, E, 400),
    number(keys::kGothicItalic, E, 0),
    text(keys::kRoundGothicFont, E, kGothic),
    number(keys::kRoundGothicBold, E, 400),
    number(keys::kRoundGothicItalic, E, 0),
    text(keys::kTextbookFont, E, kMincho),
    number(keys::kTextbookBold, E, 400),
    number(keys::kTextbookItalic, E, 0),
    text("照合ﾃｷｽﾄﾌｫﾝﾄ", E, kMincho, kNeverWritten),
    number("照合ﾃｷｽﾄBold", E, 400, kNeverWritten),
    number("照合ﾃｷｽﾄItalic", E, 0, kNeverWritten),
    number("照合ﾃｷｽﾄStyle", E, 128, kNeverWritten),
    number("照合ﾃｷｽﾄ色", E, kBlue, kNeverWritten),
    number("照合画面画像色", E, 0, kNeverWritten),
    number("照合画面背景色", E, kWhite, kNeverWritten),
    // Start-up switches.
    special("ｳｨｻﾞｰﾄﾞ有効", E, Special::AutoKind),
    number(keys::kScannerIntakeOn, E, 1),
    // Office output.
    number(keys::kRTFlayout, O, 1),
    number(keys::kRTFlayoutForm, O, 1),
    number(keys::kRTFtableForm, O, 0),
    number(keys::kRTFAdjustCenter, O, 1),
    number(keys::kDocTextColor, O, 1),
    number(keys::kCellTextColor, O, 1),
    number(keys::kCellBkColor, O, 1),
    number(keys::kColorImageOutputDpi, O, 192),
    number(keys::kImageSaveQuality, O, 30),
    // Bars.
    number(keys::kMainBarText, E, 1),
    special("ImageListTabIndex", E, Special::ImageListTab, kNotRead),
    number(keys::kSearchEngineNum, E, 3),
    number(keys::kAsyncUpdateCheck, E, 1),
    // Text output and transfer.
    number(keys::kInsertTextPageTerm, O, 1),
    text(keys::kTextPageTerm, O, "---------------------[End of Page %PAGE%]---------------------"),
    number(keys::kTextSaveAdd, O, 0),
    number(keys::kTableOnlyOnExcel, O, 0),
    number(keys::kStr2NumOnExcel, O, 0),
    number(keys::kDDEOptWdNewDoc, O, 1),
    number(keys::kDDEOptWdRTF, O, 1),
    number(keys::kDDEOptWdWithPict, O, 1),
    number(keys::kDDEOptWdMihirakiPage, O, 0),
    number(keys::kDDEOptExNative, O, 1),
    number(keys::kDDEOptExTableOnly, O, 0),
    number(keys::kDDEOptExStr2Num, O, 0),
    number(keys::kDDEOptExWithPict, O, 1),
    number(keys::kDDEOptTaroTextOnly, O, 0),
    number(keys::kDDEOptTaroWithPict, O, 1),
    number(keys::kDDEOptTaroMihirakiPage, O, 0),
    number(keys::kDDEOptMailSelAdress, O, -1, kProfileRead),
    text("DDEOptMailAdress1", O, ""),
    text("DDEOptMailAdress2", O, ""),
    text("DDEOptMailAdress3", O, ""),
    text("DDEOptMailAdress4", O, ""),
    text("DDEOptMailAdress5", O, ""),
    number(keys::kShowPopupPropBar, O, 1),
    number(keys::kEnableRecoveryMode, O, 1, kNotInAutomation),
    number(keys::kCaretShape, O, 0, kShort),
    number(keys::kLearnChosenCandidates, O, 0),
    // Recognition switches.
    number(keys::kRemainLayout, R, 1),
    number(keys::kSlantRecog, R, 0),
    number(keys::kLowQualityImageRecog, R, 0),
    number(keys::kColorbaseRecog, R, 0),
    // Dialog switches.
    number(keys::kShowTansPageSelection, E, 1),
    number(keys::kTansPageMode, E, 0),
    number(keys::kShowScanMessage, E, 1),
    number(keys::kShowPopCmdDlg, E, 1),
    number(keys::kHelpDispPos, E, 0),
    // Character-kind tables.
    special(keys::kCharspecFile, P, Special::CharspecFile),
    special("CharspecItem", R, Special::CharspecItem),
    special("CharspecSysEntry", E, Special::CharspecSysEntry, kNeverWritten),
    // Drag and drop.
    number(keys::kDragDropCFFormat, E, 1),
    number(keys::kDragDropRTFFormat, E, 1),
    // Output, display, printing, PDF and cloud.
    number(keys::kCellDelimiter, O, 1),
    number(keys::kLineDelimiter, O, 2),
    number(keys::kBlockDelimiter, O, 2),
    number(keys::kPageDelimiter, O, 3),
    number("1BitImageOcrFile", O, 1),
    special("テキスト表示モード", O, Special::TextDisplayMode),
    special("TextDispScale", O, Special::TextDisplayScale),
    number(keys::kTextDispColor, O, 0),
    number(keys::kPrintPictRealSize, O, 1),
    number(keys::kPrintPictCenter, O, 0),
    number(keys::kPrintPictSpaceX, O, 10),
    number(keys::kPrintPictSpaceY, O, 10),
    number(keys::kSyncScale, O, 1),
    special("PdfOutputDpi", O, Special::PdfOutputDpi),
    number(keys::kRotationBaseline, O, 0),
    number(keys::kTaggedPDF, O, 0),
    number(keys::kPdfOwnePassword, O, 0),
    number(keys::kPdfPasswordClear, O, 1),
    number(keys::kPdfPermCopy, O, 0),
    number(keys::kPdfPermModify, O, 0),
    number(keys::kPdfPermPrintr, O, 0),
    number(keys::kPdfUserPassword, O, 0),
    special("data1", O, Special::OwnerPassword),
    special("data2", O, Special::UserPassword),
    number(keys::kPdfKinds, O, 0),
    number(keys::kWebKinds, O, 0),
    number(keys::kCloudKinds, O, 0),
    number(keys::kEvernoteFSpec, O, 15),
    number(keys::kSugarSync, O, 15),
    number(keys::kDropbox, O, 15),
    number(keys::kSkyDrive, O, 15),
    number(keys::kSmartPhone, O, 15),
    number(keys::kTransFileName, O, 0),
    text(keys::kCloudBaseName, O, "Vnl"),
    number("IPAddress1", O, 0),
    number("IPAddress2", O, 0),
    number("IPAddress3", O, 0),
    number("IPAddress4", O, 0),
    number("IPAddress5", O, 0),
    number(keys::kShowIPAddressInput, O, 1),
    special("YNaviNoLaunch", O, Special::YNaviNoLaunch),
    number(keys::kDisplayCaptureMode, O, 0),
    number(keys::kDisplayCaptureTarget, O, 0),
    number(keys::kDisplayCaptureAutoExp, O, 1),
};

// "処理選択" packs 31 positions into one text and has its own reader and writer below; the other rows
// hold one value each.
const Entry kAutoProc[] = {
    special("処理選択", R, Special::ProcessOptions),
    special("LayoutRcgJMode", R, Special::LayoutJapaneseMode),
    number(keys::kLayoutFieldConnect, R, 0),
    number(keys::kLayoutRcgEMode, R, 0, kNotInAutomation),
    number(keys::kLayoutCaptionMerge, R, 1),
    number(keys::kPanelInAutomaticRun, R, 0, kNonZero),
    number(keys::kFileReadDispScale, R, 0),
    number(keys::kScanReadDispScale, R, 0),
    number(keys::kFileReadAutoReverse, R, 1),
    number(keys::kScanReadAutoReverse, R, 1),
    number(keys::kFileReadExPhoto, R, 0),
    number(keys::kScanReadExPhoto, R, 0),
    number(keys::kFileReadTebureCrrect, R, 0),
    special(keys::kImageName, R, Special::ImageBaseName),
    special(keys::kAutomaticFileName, R, Special::AutoFileName),
    number(keys::kSaveFilenameRcgNo, R, 1),
    number(keys::kSaveFileType, R, 1),
    number(keys::kAutoPattern, R, 0, kProfileAlways),
};

// The analysis method is loaded from this section only. The text of "処理選択" repeats it at position
// 16, which is written by the save but ignored by the load.
const Entry kAnalysis[] = {
    special("区切り", R, Special::WordSeparators),
    special("追加区切り", R, Special::ExtraSeparators),
    special("解析言語", R, Special::AnalysisLanguage),
    special("解析方法", R, Special::AnalysisMethod),
    number(keys::kCorrectedColour, R, 2),
    number(keys::kErrorColour, R, 0),
    special("半角字種", R, Special::HalfWidthKinds),
};

// A load skips this whole table when the mask holds kSettingsNoWatchFolder, even for the groups it
// asks for.
const Entry kWatchFolder[] = {
    number(keys::kMinimizeStart, R, 1),
    number(keys::kMinimizeToSystemTray, R, 1),
    text(keys::kFolderPath, R, ""),
    number(keys::kShowPanelAtStart, R, 1),
    number(keys::kWatchFolderProcess, R, 2),
    number(keys::kWriteLogFile, R, 0),
    number(keys::kSaveType, R, 14),
    number(keys::kUseUserFileName, R, 0),
    text(keys::kUserFileName, R, "TEXT"),
    special(keys::kAutoSavePath, P, Special::WatchAutoSavePath),
    number(keys::kDelAfterSave, R, 0),
    number(keys::kEnablePdfInput, R, 1),
    number(keys::kWatchCloudID, R, -1),
    number(keys::kWatchCameraImage, R, 0),
    special("LogFileName", R, Special::WatchLogFile, kNeverWritten),
};

const Entry kSpecialFeature[] = {
    special("JEngineLevel", kAlways, Special::JEngineLevel),
};

const Entry kYNavi[] = {
    number("WordInput", E, 1),  number("WordLanguage", E, 1),  number("WordLayoutMode", E, 1),
    number("WordTransferMode", E, 1), number("ExcelInput", E, 1), number("ExcelLanguage", E, 1),
    number("ExcelLayoutMode", E, 1), number("ExcelTransferMode", E, 1), number("TaroInput", E, 1),
    number("TaroLanguage", E, 1), number("TaroLayoutMode", E, 1), number("TaroTransferMode", E, 1),
    number("PDFInput", E, 1),   number("PDFLanguage", E, 1),   number("PDFLayoutMode", E, 1),
    number("PDFTransferMode", E, 1),
};

// The export to the filing product.
const Entry kQuellorySave[] = {
    number(keys::kSaveText, E, 1),     number("SaveImage", E, 1), number("SaveColorImage", E, 1),
    number(keys::kSaveWord, E, 0),     number("SaveExcel", E, 0), number("SaveIchitaro", E, 0),
    number(keys::kSavePDF, E, 0),      number("SavePDFText", E, 0),
    number(keys::kSaveScope, E, 2),  // all pages
    text(keys::kStackTitle, E, ""),
};

// The web transfer's HTML folder (empty: "HTML" in the user data folder).
const Entry kHtmlEditor[] = {
    text(keys::kDirName, E, ""),
    number(keys::kValidXHTMLTrans, E, 0),
};

const Entry kColors[] = {
    special("Color.current", E, Special::ColorScheme),
};

// Ties a table to its section name in the store. The span does not own the rows; it points at the
// constant tables above, which last as long as the program.
struct Section {
    const char* name;
    std::span<const Entry> entries;
};

constexpr const char* kFilePathSection = "FilePath";
constexpr const char* kFolderPathSection = "FolderPath";
constexpr const char* kRecognitionSection = "認識条件";
constexpr const char* kSettingsSection = "Settings";
constexpr const char* kAutoProcSection = "AutoProc";
constexpr const char* kAnalysisSection = "解析設定";
// The sound events and the program information have no table: methods of their own read and write
// the keys of these two sections.
constexpr const char* kSoundSection = "SoundEvent";
constexpr const char* kWatchFolderSection = "WatchFolder";
constexpr const char* kAppInfoSection = "AppInfo";

const Section kFilePathS{kFilePathSection, kFilePath};
const Section kFolderPathS{kFolderPathSection, kFolderPath};
const Section kRecognitionS{kRecognitionSection, kRecognition};
const Section kSettingsS{kSettingsSection, kSettings};
const Section kAutoProcS{kAutoProcSection, kAutoProc};
const Section kAnalysisS{kAnalysisSection, kAnalysis};
const Section kWatchFolderS{kWatchFolderSection, kWatchFolder};
const Section kSpecialFeatureS{"SpecialFeature", kSpecialFeature};
const Section kYNaviS{"YNaviSettings", kYNavi};
const Section kColorsS{"Colors", kColors};
const Section kQuellorySaveS{"QuellorySave", kQuellorySave};
const Section kHtmlEditorS{"HtmlEditor", kHtmlEditor};

// The newline keeps the two parts apart: without it section "AB" with key "C" and section "A" with
// key "BC" would share one entry.
std::string mapKey(const char* section, const char* key) { return std::string(section) + '\n' + key; }

// ---- conversions of the stored numbers ----------------------------------

UINT areaCommandFromStored(int stored) {
    // Relies on the area commands following kCmdAreaAuto without gaps: a stored 4 is kCmdAreaAuto
    // + 4. Zero, negative numbers and anything above 6 read as automatic.
    return stored >= 1 && stored <= 6 ? kCmdAreaAuto + static_cast<UINT>(stored) : kCmdAreaAuto;
}
int storedAreaMode(UINT command, bool keepFigure) {
    // The reverse of areaCommandFromStored: the distance from kCmdAreaAuto, or 0 for a command
    // outside the range. The unsigned subtraction is reached only after the range test, so it
    // cannot wrap.
    const int stored = command >= kCmdAreaText && command <= kCmdAreaSeparator ? static_cast<int>(command - kCmdAreaAuto) : 0;
    // The figure area is 3. Unless the caller asks to keep it, it is stored as 0, so the next load
    // starts with the automatic area.
    return stored == 3 && !keepFigure ? 0 : stored;
}

// Restores only the first three languages. A stored 2001, as written for simplified Chinese, comes
// back as Japanese.
UINT languageFromStored(int stored) {
    if (stored == 1) return kCmdLangEnglish;
    if (stored == 2) return kCmdLangJapaneseMixed;
    return kCmdLangJapanese;
}
// The stored language: 0, 1 and 2 for the menu's first three, the language
// code for the others (0 for a command without one).
int storedLanguage(UINT command) {
    switch (command) {
    case kCmdLangJapanese: return 0;
    case kCmdLangEnglish: return 1;
    case kCmdLangJapaneseMixed: return 2;
    case kCmdLangChineseSimplified: return 2001;
    case kCmdLangChineseTraditional: return 2002;
    case kCmdLangHangul: return 2003;
    // A negative result counts as no code and is stored as 0, which reads back as Japanese.
    default: return std::max(CommandIdToLanguageCode(static_cast<int>(command)), 0);
    }
}

// "画像ﾀｲﾌﾟ": type, sub-kind and resolution indexes.
short imageTypeFromIndex(int index) {
    // The indexes have gaps. One that is not listed, such as 3, gives type 1, which the next save
    // writes as index 0.
    switch (index) {
    case 1: return 2;
    case 2: return 11;
    case 4: return 12;
    case 6: return 10;
    case 9: return 99;
    default: return 1;
    }
}
// The reverse of imageTypeFromIndex. The two must change together, or a load followed by a save
// would alter the stored type.
int imageTypeIndex(short type) {
    switch (type) {
    case 2: return 1;
    case 11: return 2;
    case 12: return 4;
    case 10: return 6;
    case 99: return 9;
    default: return 0;
    }
}
short subKindFromIndex(int index) {
    // Up to index 9 the sub-kind is the index plus one; beyond that the order is irregular, with
    // index 10 giving 12 and index 11 giving 11, so the rest is listed case by case.
    if (index >= 0 && index <= 9) return static_cast<short>(index + 1);
    switch (index) {
    case 10: return 12;
    case 11: return 11;
    case 12: return 13;
    case 13: return 14;
    default: return 1;
    }
}
// The reverse of subKindFromIndex: sub-kind 12 goes back to index 10 and sub-kind 11 stays 11. An
// unknown sub-kind is stored as index 0.
int subKindIndex(short subKind) {
    if (subKind >= 1 && subKind <= 10) return subKind - 1;
    switch (subKind) {
    case 11: return 11;
    case 12: return 10;
    case 13: return 12;
    case 14: return 13;
    default: return 0;
    }
}
// Index 2 needs no case: it is the default of 400, which an index out of range gets as well.
short dpiFromIndex(int index) {
    switch (index) {
    case 0: return 200;
    case 1: return 300;
    case 3: return 600;
    default: return 400;
    }
}
// The reverse of dpiFromIndex. A resolution other than 200, 300 or 600 is stored as index 2 and so
// comes back as 400.
int dpiIndex(short dpi) {
    switch (dpi) {
    case 200: return 0;
    case 300: return 1;
    case 600: return 3;
    default: return 2;
    }
}

constexpr short kMinPdfDpi = 200;
constexpr short kMaxPdfDpi = 400;

// The strtok-and-atol list of "JSysPat", "ESysPat" and "文字種別色定義":
// empty fields vanish.
std::vector<long> splitLongs(const std::string& text, size_t maxCount) {
    // "3,,5," gives 3 and 5. A field without a number gives 0, as atol does, so even the text "not
    // define" yields one value. The list stops at maxCount values, however long the text is.
    std::vector<long> values;
    size_t start = 0;
    while (values.size() < maxCount && start < text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        if (comma > start) values.push_back(std::atol(text.substr(start, comma - start).c_str()));
        start = comma + 1;
    }
    return values;
}

// With commaAfterEach {1, 2} becomes "1,2,", without it "1,2". splitLongs reads both forms alike,
// because it drops empty fields. An empty list gives an empty text.
std::string joinLongs(const std::vector<long>& values, bool commaAfterEach) {
    std::string joined;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0 && !commaAfterEach) joined += ',';
        joined += std::to_string(values[i]);
        if (commaAfterEach) joined += ',';
    }
    return joined;
}

bool fileExists(const std::string& path) {
    // The error code keeps is_regular_file from throwing; a path that cannot be examined simply
    // counts as missing. A folder does not count as a file.
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

void makeFolder(const std::string& path) {
    // A failure is ignored here: the load goes on and the profile keeps the path even if the
    // folder could not be made.
    std::error_code error;
    std::filesystem::create_directories(path, error);
}

bool endsWith(const std::string& text, const char* tail) {
    const size_t length = std::strlen(tail);
    // The size is compared first, because the unsigned subtraction would wrap for a text shorter
    // than the tail.
    return text.size() >= length && text.compare(text.size() - length, length, tail) == 0;
}

// The version tag of the user pattern file: the product version without its
// first '.'.
std::string versionTag(const std::string& productVersion) {
    // "15.0.1" becomes "150.1": later dots stay. A version without a dot is used as it is.
    std::string tag = productVersion;
    if (const size_t dot = tag.find('.'); dot != std::string::npos) tag.erase(dot, 1);
    return tag;
}

// The folder of the program's folder table (which other code may change),
// or the loaded one when the table holds none.
std::string folderOf(int kind, const std::string& loaded) {
    const std::string folder = GetAppFolderPath(kind);
    return folder.empty() ? loaded : folder;
}

// A position's choice is the digit that ends its field; -1 when the field
// is empty or ends in anything else.
int processDigit(const std::string& token) {
    // Only the last character counts: "12" gives 2 and "-1" gives 1, while "1 " with a blank
    // behind it gives -1.
    return !token.empty() && token.back() >= '0' && token.back() <= '9' ? token.back() - '0' : -1;
}

// A whole number field, clamped to int instead of overflowing.
int processNumber(const std::string& token) {
    // A text without a number gives 0. The clamp matters where long is wider than int: there
    // 3000000000 becomes the largest int instead of a wrapped value.
    const long value = std::strtol(token.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

// The names are compared exactly, case included. CheckSettingsFile refuses the entries of a
// section that is missing from this list, so a new table must be entered here too. "多言語ｵﾌﾟｼｮﾝ" has
// no table but belongs here, since the load of the language writes a key in it.
bool IsSettingsSection(const std::string& name) {
    static const char* const kNames[] = {kFilePathSection, kFolderPathSection, kRecognitionSection, kSettingsSection,
                                         kAutoProcSection, kAnalysisSection, kSoundSection, kWatchFolderSection,
                                         kAppInfoSection, kSpecialFeatureS.name, kYNaviS.name, kColorsS.name,
                                         kQuellorySaveS.name, kHtmlEditorS.name, "多言語ｵﾌﾟｼｮﾝ"};
    return std::any_of(std::begin(kNames), std::end(kNames), [&](const char* known) { return name == known; });
}

// The load and save of one profile: the store, the mask and the system.
struct SettingsKeys {
    // The references are borrowed from the caller of Load or Save, so such an object must not
    // outlive that call.
    SettingsProfile& profile;
    const SettingsStore& store;
    // Holds the groups to read and, beside them, switches such as kSettingsAreaFigure and
    // kSettingsNoWatchFolder, which select no rows.
    unsigned mask;
    const SettingsEnvironment& environment;

    // Reads the rows of one table in order. A row outside the mask is passed over without touching
    // its value, so partial loads from different stores can be laid one over the other.
    void loadSection(const Section& section) {
        for (const Entry& entry : section.entries) {
            if ((entry.group & mask) == 0 || (entry.flags & kNotRead) != 0) continue;
            if (entry.special != Special::None) {
                loadSpecial(section.name, entry);
            } else if ((entry.flags & kNotInAutomation) != 0 && environment.automation) {
                // An automation run gets 0 here, and saveSection skips the same key, so the choice
                // the user has stored survives the run.
                profile.m_ints[mapKey(section.name, entry.key)] = 0;
            } else if (entry.textDefault != nullptr) {
                profile.m_texts[mapKey(section.name, entry.key)] =
                    store.readText(section.name, entry.key, entry.textDefault, entry.textBytes);
            } else {
                int value = (entry.flags & (kProfileRead | kProfileAlways)) != 0
                                ? store.readProfileInt(section.name, entry.key, entry.intDefault)
                                : store.readInt(section.name, entry.key, entry.intDefault);
                // The two flags treat a stored 2 differently: kOnlyOne turns it into 0, kNonZero
                // into 1.
                if ((entry.flags & kOnlyOne) != 0) value = value == 1 ? 1 : 0;
                if ((entry.flags & kNonZero) != 0) value = value != 0 ? 1 : 0;
                // Keeps the low 16 bits, as the value is used as a short: 70000 becomes 4464.
                if ((entry.flags & kShort) != 0) value = static_cast<short>(value);
                profile.m_ints[mapKey(section.name, entry.key)] = value;
            }
        }
    }

    // Writes each row that may be written, without testing its group. A row that a partial load
    // left out is therefore stored with whatever the profile holds for it, be it the constructor's
    // default or an earlier value.
    void saveSection(const Section& section) const {
        for (const Entry& entry : section.entries) {
            if ((entry.flags & kNeverWritten) != 0) continue;
            if ((entry.flags & kNotInAutomation) != 0 && environment.automation) continue;
            if (entry.special != Special::None) {
                saveSpecial(section.name, entry);
            } else if (entry.textDefault != nullptr) {
                store.writeText(section.name, entry.key, profile.textValue(section.name, entry.key));
            } else if ((entry.flags & kProfileAlways) != 0) {
                // Matches the read through readProfileInt in loadSection. A row with kProfileRead
                // alone is read from the profile too, but it is written by the ordinary writeInt
                // below.
                store.writeProfileInt(section.name, entry.key, profile.intValue(section.name, entry.key));
            } else {
                store.writeInt(section.name, entry.key, profile.intValue(section.name, entry.key));
            }
        }
    }

    int readInt(const char* section, const Entry& entry, int defaultValue) const {
        return store.readInt(section, entry.key, defaultValue);
    }
    std::string readText(const char* section, const Entry& entry, const std::string& defaultValue,
                         size_t bytes = SettingsStore::kTextBytes) const {
        return store.readText(section, entry.key, defaultValue.c_str(), bytes);
    }
    void writeInt(const char* section, const Entry& entry, int value) const { store.writeInt(section, entry.key, value); }
    void writeText(const char* section, const Entry& entry, const std::string& value) const {
        store.writeText(section, entry.key, value);
    }

    void loadSpecial(const char* section, const Entry& entry);
    void saveSpecial(const char* section, const Entry& entry) const;
    void loadProcessOptions(const std::string& text);
    std::string processOptionsText() const;
    std::string readFolder(const char* section, const Entry& entry, const std::string& defaultValue) const;
    void loadFolder(const char* section, const Entry& entry, std::string& holder, const std::string& defaultValue,
                    int folderKind, bool create);
    void loadAppInfo();
    void saveAppInfo() const;
    void loadSoundEvents();
    void saveSoundEvents() const;
};

// A stored folder is kept only as an absolute path: a relative one would
// resolve against whatever the working folder happens to be at start-up,
// and the template folder would even be created there.
std::string SettingsKeys::readFolder(const char* section, const Entry& entry, const std::string& defaultValue) const {
    std::string folder = readText(section, entry, defaultValue);
    // An empty text is not absolute either, so it also takes the default. The default itself is
    // not tested.
    if (!std::filesystem::path(folder).is_absolute()) folder = defaultValue;
    return folder;
}

// Puts the folder into the profile's member given as holder, creates it if asked, and enters it in
// the program's folder table. The save looks in that table first through folderOf, so a folder
// changed while the program runs is the one that gets stored.
void SettingsKeys::loadFolder(const char* section, const Entry& entry, std::string& holder,
                              const std::string& defaultValue, int folderKind, bool create) {
    holder = readFolder(section, entry, defaultValue);
    if (create) makeFolder(holder);
    SetAppFolderPath(folderKind, holder.c_str());
}

// Each case reads its key with its own default, brings the value into its allowed range and puts
// it into a member or a map. There is no default label, so a compiler can warn when a new Special
// has no case. Some cases also write to the store, create folders or convert a file: a load is not
// a pure read.
void SettingsKeys::loadSpecial(const char* section, const Entry& entry) {
    SettingsProfile& p = profile;
    const std::string& userData = environment.userDataFolder;
    switch (entry.special) {
    case Special::None:
        break;
    case Special::UserPatternFile:
        p.userPatternFile = readText(section, entry, "");
        // A stored file that is gone is replaced by a name built from the version: with "15.0" it
        // is "USRPAT150.upt" in the user data folder. That file need not exist yet.
        if (!fileExists(p.userPatternFile)) {
            p.userPatternFile = win::joinPath(userData, "USRPAT" + versionTag(environment.productVersion) + ".upt");
        }
        break;
    case Special::ReplaceListFile: {
        // The order of the steps matters: the conversion may change the path, so the ending and
        // the existence are tested on its result.
        std::string path = readText(section, entry, "");
        // A list of the earlier record form is converted to the text form,
        // whose file takes its place.
        if (IsOldReplaceListPath(path)) path = ConvertOldReplaceList(path);
        // Takes the ending in all small or all capital letters only. Anything else is cleared,
        // which makes fileExists fail and leads to the default list.
        if (!endsWith(path, "lst") && !endsWith(path, "LST")) path.clear();
        if (!fileExists(path) || !IsReplaceListPath(path)) path = win::joinPath(userData, "replace.lst");
        p.replaceListFile = path;
        break;
    }
    case Special::WorkBufFile:
        p.workBufFile = readText(section, entry, "");
        if (p.workBufFile.empty()) p.workBufFile = "@workbuf.buf";
        break;
    case Special::FolderTemplate:
        // Only this folder is created during the load; the pictures and the documents folder are
        // entered in the folder table without being made.
        loadFolder(section, entry, p.templateFolder, win::joinPath(userData, "Template"), kFolderTemplate, true);
        break;
    case Special::FolderPicture:
        loadFolder(section, entry, p.pictureFolder, environment.picturesFolder, kFolderPicture, false);
        break;
    case Special::FolderText:
        loadFolder(section, entry, p.textFolder, environment.documentsFolder, kFolderText, false);
        break;
    case Special::FolderSettingsFile:
        // This folder and the auto save folder are not entered in the folder table, so the save
        // writes the members directly.
        p.settingsFileFolder = readFolder(section, entry, userData);
        break;
    case Special::FolderAutoSave:
        p.autoSaveFolder = readFolder(section, entry, userData);
        break;
    case Special::AreaMode:
        p.areaTypeCommand = areaCommandFromStored(readInt(section, entry, 0));
        break;
    case Special::Language:
        // Must be done before the row of the mixed dictionary, which tests this command and may
        // replace it.
        p.languageCommand = languageFromStored(readInt(section, entry, 0));
        // The Asian languages are never restored, so the multilingual
        // option starts switched off.
        if (p.languageCommand < kCmdLangChineseSimplified)
            store.writeInt("多言語ｵﾌﾟｼｮﾝ", keys::kMultilingualMode, kJapaneseEngineMode);
        break;
    case Special::MixedDictionary: {
        const int mixed = readInt(section, entry, 1);
        p.m_ints[mapKey(section, entry.key)] = mixed;
        // With an empty store the language reads as 0 and this value as 1, so the result is
        // Japanese mixed, although the constructor starts with plain Japanese. A stored English
        // stays English.
        if (mixed != 0 && p.languageCommand == kCmdLangJapanese) p.languageCommand = kCmdLangJapaneseMixed;
        break;
    }
    case Special::Columns: {
        const int stored = readInt(section, entry, 0);
        // The stored 1 to 4 are distances from kCmdColumnsAuto, so the column commands must keep
        // following it without gaps.
        p.columnsCommand = stored >= 1 && stored <= 4 ? kCmdColumnsAuto + static_cast<UINT>(stored) : kCmdColumnsAuto;
        break;
    }
    case Special::LineFeed: {
        // Only 0..2 name a line-feed command; anything else would pick an
        // unrelated command, so it reads as the default (per line).
        const int stored = readInt(section, entry, 1);
        p.lineFeedCommand = kCmdLineFeedBlock + static_cast<UINT>(stored >= 0 && stored <= 2 ? stored : 1);
        break;
    }
    case Special::Blank:
        // Only an exact 1 switches the blanks on; any other number reads as no blanks.
        p.blankCommand = readInt(section, entry, 0) == 1 ? kCmdBlankOutput : kCmdBlankNone;
        break;
    case Special::RuledLines:
        ParseIntList(readText(section, entry, "1,1,1,1,1,1,1,1,1,1,"), p.ruledLines);
        break;
    case Special::Ruby: {
        const int stored = readInt(section, entry, 0);
        p.rubyCommand = stored == 1 ? kCmdRubyDelete : stored == 2 ? kCmdRubyInsert : kCmdRubyKeep;
        break;
    }
    case Special::RubyTargets:
        p.rubyTargets = readText(section, entry, "");
        break;
    case Special::RubyStart:
        p.rubyStart = readText(section, entry, "(");
        break;
    case Special::RubyEnd:
        p.rubyEnd = readText(section, entry, ")");
        break;
    case Special::RubyCharKind:
        // Limits the kind to 9, 10 or 11: a stored 0 becomes 9 and a stored 20 becomes 11. The
        // clamp comes before the cast, so a large number cannot wrap into the range.
        p.rubyCharKind = static_cast<short>(std::clamp(readInt(section, entry, 9), 9, 11));
        break;
    case Special::JapanesePatterns:
    case Special::EnglishPatterns: {
        const bool japanese = entry.special == Special::JapanesePatterns;
        // Taken from the map, where the row of the count has just put it. That works only while
        // the count stands above its list in the table.
        const int count = p.intValue(section, japanese ? "JSysPatNum" : "ESysPatNum");
        // Without a count the list stays as it was; it is not emptied.
        if (count <= 0) break;
        // The count only bounds the values taken: it is not trusted to size
        // the list, so a damaged count cannot ask for gigabytes.
        std::vector<long> values = splitLongs(readText(section, entry, "not define"), static_cast<size_t>(count));
        (japanese ? p.japaneseSystemPatterns : p.englishSystemPatterns) = std::move(values);
        break;
    }
    case Special::ProcessOptions:
        // The comma at the end of the default is needed: loadProcessOptions takes a field when it
        // meets the comma behind it, so without it the last of the 31 fields would be lost.
        loadProcessOptions(readText(section, entry, "0,0,0,1,0,1,1,0,1,1,0,1,1,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,1,1,"));
        break;
    case Special::LayoutJapaneseMode:
        // The stored value is not read: each load that takes this row sets 3, whatever an earlier
        // save wrote.
        p.m_ints[mapKey(section, entry.key)] = 3;
        break;
    case Special::ImageBaseName:
        p.m_texts[mapKey(section, entry.key)] = readText(section, entry, "スキャナ");
        break;
    case Special::AutoFileName:
        p.m_texts[mapKey(section, entry.key)] = readText(section, entry, "TEXT");
        break;
    case Special::WordSeparators:
        ParseIntList(readText(section, entry, "1,1,1,0,1,0,0"), p.wordSeparators);
        break;
    case Special::ExtraSeparators:
        p.extraSeparators = readText(section, entry, "", 256);
        break;
    case Special::AnalysisLanguage: {
        const int stored = readInt(section, entry, 0);
        // A number other than 0 or 1 changes nothing, so the dictionary chosen before the load
        // stays.
        if (stored == 0) p.analysisDictCommand = kCmdDictJapanese;
        if (stored == 1) p.analysisDictCommand = kCmdDictEnglish;
        break;
    }
    case Special::AnalysisMethod: {
        const int stored = readInt(section, entry, 1);
        // Accepts 0 and 2 as they are and turns everything else into 1.
        p.analysisMethod = stored == 0 ? 0 : stored == 2 ? 2 : 1;
        break;
    }
    case Special::HalfWidthKinds: {
        std::array<int, 39> defaults{};
        // The first 33 of the 39 kinds are on and the last six off. The array is formatted as text
        // because readText wants a text as default, so the default and a stored value take the
        // same way through the parser.
        std::fill_n(defaults.begin(), 33, 1);
        ParseIntList(readText(section, entry, FormatIntList(defaults, true)), p.halfWidthKinds);
        break;
    }
    case Special::WatchAutoSavePath:
        p.m_texts[mapKey(section, entry.key)] = readText(section, entry, userData);
        break;
    case Special::WatchLogFile:
        // The stored text is a file name that is joined to the user data folder. The row is never
        // written, so the full path built here does not find its way back into the store.
        p.watchLogPath = win::joinPath(userData, readText(section, entry, "WFRCGLOG.TXT"));
        break;
    case Special::JEngineLevel:
        p.jEngineLevel = readInt(section, entry, 2);
        break;
    case Special::ColorScheme:
        p.colorScheme = readInt(section, entry, 1);
        break;
    case Special::TextKind: {
        // The array starts with the profile's present values, so a position that the parser does
        // not fill keeps its setting. The save format is stored as its position in a list, not as
        // the format itself, hence the conversion in both directions.
        std::array<int, 5> values = {document::PositionFromSaveFormat(p.saveFileKind), p.pictureOutputMode,
                                     p.ruledLineOutput, p.pageSplit, p.saveRange};
        ParseIntList(readText(section, entry, "0,1,1,0,0"), values);
        p.saveFileKind = document::SaveFormatFromPosition(values[0]);
        p.pictureOutputMode = static_cast<short>(values[1]);
        p.ruledLineOutput = static_cast<short>(values[2]);
        p.pageSplit = values[3];
        p.saveRange = values[4];
        break;
    }
    case Special::ImageType: {
        std::array<int, 3> values = {imageTypeIndex(p.imageType), subKindIndex(p.imageSubKind), dpiIndex(p.standardDpi)};
        // The number of fields tells the form of the text. The default "9,0,2" has three and gives
        // type 99, sub-kind 1 and 400 dpi.
        const size_t count = ParseIntList(readText(section, entry, "9,0,2"), values);
        short type = p.imageType;
        short subKind = p.imageSubKind;
        short dpi = p.standardDpi;
        if (count == 2) {
            // The older form: type and sub-kind in one number.
            static constexpr short kOldForms[][2] = {{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}, {2, 3}};
            // "4,1" picks row 4, which is type 2 with sub-kind 2, and resolution index 1, which is
            // 300 dpi. A number outside 1 to 5 takes row 0, so the table is not read past its end.
            const int form = values[0] >= 1 && values[0] <= 5 ? values[0] : 0;
            type = kOldForms[form][0];
            subKind = kOldForms[form][1];
            dpi = dpiFromIndex(values[1]);
        } else {
            type = imageTypeFromIndex(values[0]);
            subKind = subKindFromIndex(values[1]);
            dpi = dpiFromIndex(values[2]);
        }
        // The text is parsed as a whole, but its parts belong to different groups: type and
        // sub-kind go with the environment, the resolution with the recognition. A load of one
        // group must not disturb the part of the other.
        if ((mask & kSettingsEnvironment) != 0) {
            p.imageType = type;
            p.imageSubKind = subKind;
        }
        if ((mask & kSettingsRecognition) != 0) p.standardDpi = dpi;
        break;
    }
    case Special::MaxColorNum:
        p.maxColorNum = std::clamp(readInt(section, entry, 2), 0, 2);
        break;
    case Special::SyncSettings: {
        // The inverted switch is stored the other way round, 0 meaning inverted, so it is flipped
        // here and again after the parse. "2,0,5" gives mode 2, inverted 1 and switch 1.
        std::array<int, 3> values = {p.syncMode, p.syncInverted != 0 ? 0 : 1, p.syncSwitch};
        ParseIntList(readText(section, entry, "1,1,0"), values);
        // Only 0, 2, 3 and 4 are taken as they are; every other number becomes mode 1.
        p.syncMode = values[0] == 0 || (values[0] >= 2 && values[0] <= 4) ? values[0] : 1;
        p.syncInverted = values[1] == 0 ? 1 : 0;
        p.syncSwitch = values[2] != 0 ? 1 : 0;
        break;
    }
    case Special::SyncColor: {
        const std::string stored = readText(section, entry, "");
        // The colour is read as text so that a missing value can be told from a stored 0, which is
        // black.
        p.syncMarkerColor = stored.empty() ? kBlue : std::atol(stored.c_str());
        break;
    }
    case Special::CharClassColors: {
        std::array<int, 15> values{};
        // The list is parsed as ints while the profile keeps shorts, so the values pass through an
        // int array and are narrowed afterwards.
        std::copy(p.charClassColors.begin(), p.charClassColors.end(), values.begin());
        ParseIntList(readText(section, entry, "0,0,11,4,0,0,0,0,0,11,11,11,4,2,9"), values);
        std::transform(values.begin(), values.end(), p.charClassColors.begin(), [](int v) { return static_cast<short>(v); });
        break;
    }
    case Special::CustomColors: {
        const std::string stored = readText(section, entry, "not define");
        // The default text must be caught before the split: splitLongs would make one 0 of it, and
        // the first colour would turn black instead of white.
        if (stored == "not define") {
            p.customColors.fill(kWhite);
        } else {
            // At most as many values as the array holds are taken, so the copy cannot run past its
            // end. A shorter list replaces only the first colours and leaves the rest.
            const std::vector<long> values = splitLongs(stored, p.customColors.size());
            std::copy(values.begin(), values.end(), p.customColors.begin());
        }
        break;
    }
    case Special::WesternEditFont: {
        // A reference into the map, which creates the entry if needed; the final assignment goes
        // through it as well. A font already in the profile serves as the default, so the choice
        // between the two fonts is made only when none is set.
        std::string& font = p.m_texts[mapKey(section, entry.key)];
        if (font.empty()) {
            // fontInstalled may be unset, so it is tested before it is called; without it the font
            // falls to Times New Roman.
            font = environment.fontInstalled && environment.fontInstalled("Century") ? "Century" : "Times New Roman";
        }
        font = readText(section, entry, font);
        break;
    }
    case Special::AutoKind:
        p.autoKind = std::clamp(readInt(section, entry, 0), 0, 4);
        break;
    case Special::ImageListTab:
        // Not reached in a load, because loadSection passes over a kNotRead row. The case keeps
        // the switch complete.
        break;
    case Special::TextDisplayMode:
        p.textDisplayMode = static_cast<UINT>(readInt(section, entry, kCmdTextLayoutDisplay));
        break;
    case Special::TextDisplayScale:
        p.textDisplayScale = static_cast<UINT>(readInt(section, entry, kCmdTextScaleFirst));
        break;
    case Special::PdfOutputDpi: {
        // As an unsigned number a negative value becomes very large, so -1 ends up at the upper
        // limit of 400, while 100 is raised to 200.
        const auto stored = static_cast<unsigned>(readInt(section, entry, kMaxPdfDpi));
        p.pdfOutputDpi = static_cast<short>(std::clamp<unsigned>(stored, kMinPdfDpi, kMaxPdfDpi));
        break;
    }
    case Special::OwnerPassword:
    case Special::UserPassword:
        // Never taken from the profile (see the save).
        break;
    case Special::YNaviNoLaunch:
        p.yNaviNoLaunch = readInt(section, entry, 0);
        break;
    case Special::CharspecFile: {
        std::string path = readText(section, entry, "");
        if (!fileExists(path)) {
            // The dictionary folder is made only when the stored file is missing and the default
            // one takes its place. The default file itself is not tested.
            const std::string dictionaries = win::joinPath(userData, "Dic");
            makeFolder(dictionaries);
            path = win::joinPath(dictionaries, kDefaultCharspecFile);
        }
        p.charspecFile = path;
        break;
    }
    case Special::CharspecItem:
        p.charspecItem = readText(section, entry, "");
        break;
    case Special::CharspecSysEntry: {
        std::string path = readText(section, entry, "");
        if (path.empty()) path = "SysCharSpec.csp";
        // The two parts are joined without a separator, so the program folder has to end in '/'.
        // The text is not empty at this point, which front() needs.
        if (path.front() != '/') path = environment.programFolder + path;
        p.charspecSysEntry = path;
        break;
    }
    }
}

// The counterpart of loadSpecial: each case turns a member or a map value back into the stored
// form that the load expects, so the two cases of a Special have to be changed together. The first
// group of cases writes nothing; apart from None, their rows carry kNeverWritten and are skipped
// before they get here.
void SettingsKeys::saveSpecial(const char* section, const Entry& entry) const {
    const SettingsProfile& p = profile;
    switch (entry.special) {
    case Special::None:
    case Special::WorkBufFile:
    case Special::WatchLogFile:
    case Special::CharspecSysEntry:
        break;
    case Special::UserPatternFile: writeText(section, entry, p.userPatternFile); break;
    case Special::ReplaceListFile: writeText(section, entry, p.replaceListFile); break;
    case Special::FolderTemplate: writeText(section, entry, folderOf(kFolderTemplate, p.templateFolder)); break;
    case Special::FolderPicture: writeText(section, entry, folderOf(kFolderPicture, p.pictureFolder)); break;
    case Special::FolderText: writeText(section, entry, folderOf(kFolderText, p.textFolder)); break;
    case Special::FolderSettingsFile: writeText(section, entry, p.settingsFileFolder); break;
    case Special::FolderAutoSave: writeText(section, entry, p.autoSaveFolder); break;
    case Special::AreaMode:
        // This is the one place where a save looks at the mask.
        writeInt(section, entry, storedAreaMode(p.areaTypeCommand, (mask & kSettingsAreaFigure) != 0));
        break;
    case Special::Language: writeInt(section, entry, storedLanguage(p.languageCommand)); break;
    case Special::MixedDictionary: writeInt(section, entry, p.intValue(section, entry.key)); break;
    case Special::Columns:
        // The range is tested before the subtraction; a command outside it is stored as 0, which
        // reads back as automatic columns.
        writeInt(section, entry,
                 p.columnsCommand >= kCmdColumnsHorizontalSingle && p.columnsCommand <= kCmdColumnsVerticalMulti
                     ? static_cast<int>(p.columnsCommand - kCmdColumnsAuto)
                     : 0);
        break;
    case Special::LineFeed:
        // The load adds the stored number to kCmdLineFeedBlock, so the block, every-line and
        // natural commands must keep the distances 0, 1 and 2 for this to be its reverse.
        writeInt(section, entry, p.lineFeedCommand == kCmdLineFeedEveryLine ? 1 : p.lineFeedCommand == kCmdLineFeedNatural ? 2 : 0);
        break;
    case Special::Blank: writeInt(section, entry, p.blankCommand == kCmdBlankOutput ? 1 : 0); break;
    case Special::RuledLines: writeText(section, entry, FormatIntList(p.ruledLines, false)); break;
    case Special::Ruby:
        writeInt(section, entry, p.rubyCommand == kCmdRubyDelete ? 1 : p.rubyCommand == kCmdRubyInsert ? 2 : 0);
        break;
    case Special::RubyTargets: writeText(section, entry, p.rubyTargets); break;
    case Special::RubyStart: writeText(section, entry, p.rubyStart); break;
    case Special::RubyEnd: writeText(section, entry, p.rubyEnd); break;
    case Special::RubyCharKind: writeInt(section, entry, p.rubyCharKind); break;
    case Special::JapanesePatterns:
    case Special::EnglishPatterns: {
        const bool japanese = entry.special == Special::JapanesePatterns;
        // With a count of 0 the list already in the store is left as it is. The next load does not
        // read it either, since it tests the same count.
        if (p.intValue(section, japanese ? "JSysPatNum" : "ESysPatNum") <= 0) break;
        writeText(section, entry, joinLongs(japanese ? p.japaneseSystemPatterns : p.englishSystemPatterns, true));
        break;
    }
    case Special::ProcessOptions: writeText(section, entry, processOptionsText()); break;
    case Special::LayoutJapaneseMode: writeInt(section, entry, p.intValue(section, entry.key)); break;
    case Special::ImageBaseName:
    case Special::AutoFileName:
    case Special::WatchAutoSavePath:
    case Special::WesternEditFont: writeText(section, entry, p.textValue(section, entry.key)); break;
    case Special::WordSeparators: writeText(section, entry, FormatIntList(p.wordSeparators, false)); break;
    case Special::ExtraSeparators: writeText(section, entry, p.extraSeparators); break;
    case Special::AnalysisLanguage: writeInt(section, entry, p.analysisDictCommand == kCmdDictEnglish ? 1 : 0); break;
    case Special::AnalysisMethod: writeInt(section, entry, p.analysisMethod); break;
    case Special::HalfWidthKinds: writeText(section, entry, FormatIntList(p.halfWidthKinds, true)); break;
    case Special::JEngineLevel: writeInt(section, entry, p.jEngineLevel); break;
    case Special::ColorScheme: writeInt(section, entry, p.colorScheme); break;
    case Special::TextKind: {
        const std::array<int, 5> values = {document::PositionFromSaveFormat(p.saveFileKind), p.pictureOutputMode,
                                           p.ruledLineOutput, p.pageSplit, p.saveRange};
        writeText(section, entry, FormatIntList(values, false));
        break;
    }
    case Special::ImageType: {
        const std::array<int, 3> values = {imageTypeIndex(p.imageType), subKindIndex(p.imageSubKind),
                                           dpiIndex(p.standardDpi)};
        // Three fields are written each time, so a value read in the older two-field form is
        // stored in the newer one from then on.
        writeText(section, entry, FormatIntList(values, false));
        break;
    }
    case Special::MaxColorNum: writeInt(section, entry, p.maxColorNum); break;
    case Special::SyncSettings: {
        // Flips the inverted switch back into its stored sense: mode 2, inverted and switched off
        // becomes the numbers 2, 0, 0.
        const std::array<int, 3> values = {p.syncMode, p.syncInverted == 1 ? 0 : 1, p.syncSwitch == 1 ? 1 : 0};
        writeText(section, entry, FormatIntList(values, false));
        break;
    }
    case Special::SyncColor: writeText(section, entry, std::to_string(p.syncMarkerColor)); break;
    case Special::CharClassColors: {
        std::array<int, 15> values{};
        std::copy(p.charClassColors.begin(), p.charClassColors.end(), values.begin());
        writeText(section, entry, FormatIntList(values, false));
        break;
    }
    case Special::CustomColors:
        writeText(section, entry, joinLongs(std::vector<long>(p.customColors.begin(), p.customColors.end()), false));
        break;
    case Special::AutoKind: writeInt(section, entry, p.autoKind); break;
    case Special::ImageListTab: writeInt(section, entry, p.imageListTabIndex); break;
    case Special::TextDisplayMode: writeInt(section, entry, static_cast<int>(p.textDisplayMode)); break;
    case Special::TextDisplayScale: writeInt(section, entry, static_cast<int>(p.textDisplayScale)); break;
    case Special::PdfOutputDpi: writeInt(section, entry, p.pdfOutputDpi); break;
    case Special::OwnerPassword:
    case Special::UserPassword:
        // Passwords are secrets: the plain profile never holds them, and an
        // older value is wiped.
        writeText(section, entry, "");
        break;
    case Special::YNaviNoLaunch: writeInt(section, entry, p.yNaviNoLaunch); break;
    case Special::CharspecFile: writeText(section, entry, p.charspecFile); break;
    case Special::CharspecItem: writeText(section, entry, p.charspecItem); break;
    }
}

// "処理選択": each position's rule applies to the digit before its comma.
void SettingsKeys::loadProcessOptions(const std::string& text) {
    SettingsProfile& p = profile;
    std::array<int, 31>& o = p.processOptions;
    constexpr size_t kTokenBytes = 50;
    std::string token;
    size_t position = 0;
    // A field is handled when its comma arrives, so text behind the last comma is dropped. If the
    // text ends early, the positions not reached keep their present values.
    for (const char c : text) {
        if (c != ',') {
            // Characters beyond the fiftieth are dropped, so in an overlong field the digit is
            // looked for at the fiftieth character.
            if (token.size() < kTokenBytes) token += c;
            continue;
        }
        const int d = processDigit(token);
        switch (position) {
        case 0:
            o[0] = d == 1 ? 1 : 0;
            // The opposite of position 0: a stored 1 sets o[0] to 1 and scannerInput to 0, and a
            // field without a digit counts as not 1.
            p.scannerInput = d == 1 ? 0 : 1;
            break;
        case 2: case 18: o[position] = d == 1 ? 1 : 0; break;
        case 3: case 6: o[position] = d >= 1 && d <= 4 ? d : 0; break;
        // These three are passed over and keep what the profile holds. The save writes 0 for 4 and
        // 7 and the analysis method for 16.
        case 4: case 7: case 16: break;
        case 5: case 8: o[position] = d == 1 || d == 2 ? d : 0; break;
        // Stop flags, kept the other way round: a stored 0 sets the flag, so the process stops
        // there. A field without a digit gives -1 and leaves the flag at 0, which means that it
        // goes on.
        case 9: case 11: o[position] = d == 0 ? 1 : 0; break;
        case 10:
            // Only a 2 counts here. Position 20 is cleared as well, but its own field comes later
            // in the text and sets it again, so the 0 remains only when the text ends before that
            // field.
            o[10] = d == 2 ? 2 : 0;
            o[20] = 0;
            break;
        // Positions 12 and 13 are fixed at 0 and 1, whatever the text says.
        case 12: o[12] = 0; break;
        case 13: o[13] = 1; break;
        case 17:
            o[17] = d == 0 ? 1 : 0;
            // Has to wait for this position: the fields come in order, so flags 9 and 11 are known
            // by now. The result is 1 only when none of the three stops is set.
            p.processesThroughSave = o[9] == 0 && o[11] == 0 && o[17] == 0 ? 1 : 0;
            break;
        // The only position read as a whole number: "120" gives 120, where processDigit would see
        // just the 0.
        case 20: o[20] = processNumber(token); break;
        default:
            // A field with no digit reads as 0, which a save writes back as such.
            if (position < o.size()) o[position] = std::max(d, 0);
            break;
        }
        // Done for the ignored positions too, or their digits would run into the next field.
        token.clear();
        // Outside the switch, this break leaves the loop: what follows the 31st field is ignored.
        if (++position >= o.size()) break;
    }
}

// Builds the text that loadProcessOptions reads, starting from a copy of the positions and then
// replacing those whose stored form differs from the form in the profile.
std::string SettingsKeys::processOptionsText() const {
    const SettingsProfile& p = profile;
    std::array<int, 31> values{};
    for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<short>(p.processOptions[i]);
    values[4] = 0;
    values[7] = 0;
    // Turns the stop flags back: a flag of 0, meaning that the process goes on, is stored as 1.
    for (const size_t stop : {9U, 11U, 17U}) values[stop] = p.processOptions[stop] == 0 ? 1 : 0;
    values[10] = p.processOptions[10] >= 0 && p.processOptions[10] <= 2 ? p.processOptions[10] : 0;
    // The profile keeps the method in a member of its own, so the value comes from there and not
    // from the array.
    values[16] = p.analysisMethod;
    return FormatIntList(values, true);
}

// Fills in the entries that are still empty and leaves the others alone, so what an earlier run
// stored stays in force. It writes to the store although it belongs to the load.
void SettingsKeys::loadAppInfo() {
    std::string folder = environment.programFolder;
    // Takes off one '/' at the end, so "/opt/app/" becomes "/opt/app". The size test keeps a bare
    // "/" from becoming empty.
    if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (store.readText(kAppInfoSection, "InstPath", "").empty()) store.writeText(kAppInfoSection, "InstPath", folder);
    // Paths have one form here: the short form is the long one.
    if (store.readText(kAppInfoSection, "InstShortPath", "").empty()) {
        store.writeText(kAppInfoSection, "InstShortPath", folder);
    }
    if (store.readText(kAppInfoSection, keys::kVersion, "").empty() && !environment.productVersion.empty()) {
        store.writeText(kAppInfoSection, keys::kVersion, environment.productVersion);
    }
    if (store.readText(kAppInfoSection, "LAUNCHPATH", "").empty()) {
        store.writeText(kAppInfoSection, "LAUNCHPATH", folder + "/PD4.exe");
    }
}

void SettingsKeys::saveAppInfo() const {
    // Without the folder or the file version nothing at all is written, so the entries already
    // stored are not replaced by empty ones.
    if (environment.programFolder.empty() || environment.fileVersion.empty()) return;
    // Unlike the load, which only fills gaps, the save replaces the stored folder each time.
    store.writeText(kAppInfoSection, "InstPath", environment.programFolder);
    std::array<int, 2> numbers{};
    const std::string& version = environment.fileVersion;
    // "15.0.0.0" or "15, 0, 0, 0": the first two numbers.
    std::string normalised = version;
    std::replace(normalised.begin(), normalised.end(), '.', ',');
    const size_t found = ParseIntList(normalised, numbers);
    store.writeText(kAppInfoSection, keys::kVersion,
                    found == 2 ? std::to_string(numbers[0]) + "." + std::to_string(numbers[1]) : "Unkown");
    store.writeText(kAppInfoSection, "SpecialBuild", environment.specialBuild);
}

// Reads the main switch and a wave file for each event. The list of events itself is set by the
// constructor and is not changed here, so an event that only the store knows is not picked up.
void SettingsKeys::loadSoundEvents() {
    SettingsProfile& p = profile;
    p.soundOn = store.readInt(kSoundSection, "sound", 1);
    // No system sound scheme here: the events without a wave file of
    // their own stay silent.
    for (SoundEventSetting& event : p.soundEvents) {
        event.waveFile = store.readText(kSoundSection, (std::string(event.key) + ".current").c_str(), "");
    }
}

// Writes two entries for each event: "recogend" holds the name shown for it and "recogend.current"
// its wave file. The load reads only the second. The switch is written as 0 or 1, whatever number
// was loaded.
void SettingsKeys::saveSoundEvents() const {
    const SettingsProfile& p = profile;
    store.writeInt(kSoundSection, "sound", p.soundOn != 0 ? 1 : 0);
    for (const SoundEventSetting& event : p.soundEvents) {
        store.writeText(kSoundSection, event.key, event.name);
        store.writeText(kSoundSection, (std::string(event.key) + ".current").c_str(), event.waveFile);
    }
}

// Makes a profile that can be used before any load, and creates the map entries that intValue,
// textValue and their setters need: these do not add a key, so one left out here would stay
// unusable until a load reads it.
SettingsProfile::SettingsProfile()
    : areaTypeCommand(kCmdAreaAuto),
      languageCommand(kCmdLangJapanese),
      columnsCommand(kCmdColumnsAuto),
      lineFeedCommand(kCmdLineFeedEveryLine),
      blankCommand(kCmdBlankNone),
      rubyCommand(kCmdRubyKeep),
      analysisDictCommand(kCmdDictJapanese),
      syncMarkerColor(kBlue),
      textDisplayMode(kCmdTextLayoutDisplay),
      textDisplayScale(kCmdTextScaleFirst) {
    ruledLines.fill(1);
    // The same numbers as the default text of "処理選択" in loadSpecial, in their stored form. The two
    // have to be kept in step, or a new profile would differ from one loaded out of an empty
    // store.
    static constexpr int kProcessDefaults[] = {0, 0, 0, 1, 0, 1, 1, 0, 1, 1, 0, 1, 1, 1, 0, 0,
                                               0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1};
    std::copy(std::begin(kProcessDefaults), std::end(kProcessDefaults), processOptions.begin());
    // As a load of the default text leaves them: positions 4, 7 and 12 hold 0.
    processOptions[4] = processOptions[7] = processOptions[12] = 0;
    // Positions 9, 11 and 17 hold stop flags: stored 1 means "goes on".
    for (const size_t stop : {9U, 11U, 17U}) processOptions[stop] = kProcessDefaults[stop] == 0 ? 1 : 0;
    // Goes with position 0 being 0, as in the first case of loadProcessOptions.
    scannerInput = 1;
    processesThroughSave = processOptions[9] == 0 && processOptions[11] == 0 && processOptions[17] == 0 ? 1 : 0;
    wordSeparators = {1, 1, 1, 0, 1, 0};
    std::fill_n(halfWidthKinds.begin(), 33, 1);
    charClassColors = kDefaultClassColors;
    customColors.fill(kWhite);
    soundEvents = {{"recogend", 1, "認識終了", ""},
                   {"scanend", 0, "スキャン終了", ""},
                   {"autoend", 2, "連続自動処理終了", ""},
                   {"appstart", 3, "Varnelの起動", ""},
                   {"appexit", 4, "Varnelの終了", ""}};
    // Every plain key starts at its default.
    for (const Section* section : {&kRecognitionS, &kSettingsS, &kAutoProcS, &kAnalysisS, &kWatchFolderS, &kYNaviS,
                                   &kQuellorySaveS, &kHtmlEditorS}) {
        // The tables of the files, the folders, the special feature and the colours are not in
        // this list: their rows are all special and fill members, so they need no entry in the
        // maps.
        for (const Entry& entry : section->entries) {
            // Special rows that are kept in the maps get their first value by hand, here and in
            // the lines below. It must match the default in their case of loadSpecial.
            if (entry.special == Special::ImageBaseName) m_texts[mapKey(section->name, entry.key)] = "スキャナ";
            if (entry.special == Special::AutoFileName) m_texts[mapKey(section->name, entry.key)] = "TEXT";
            if (entry.special == Special::LayoutJapaneseMode) m_ints[mapKey(section->name, entry.key)] = 3;
            if (entry.special == Special::MixedDictionary) m_ints[mapKey(section->name, entry.key)] = 1;
            if (entry.special == Special::WatchAutoSavePath || entry.special == Special::WesternEditFont) {
                // The real defaults depend on the user data folder and the installed fonts, which
                // are known only when Load is given the environment. Until then the entry exists
                // but is empty.
                m_texts[mapKey(section->name, entry.key)] = "";
            }
            if (entry.special != Special::None) continue;
            if (entry.textDefault != nullptr) {
                m_texts[mapKey(section->name, entry.key)] = entry.textDefault;
            } else {
                m_ints[mapKey(section->name, entry.key)] = entry.intDefault;
            }
        }
    }
}

// A key that is not in the map gives 0 and a warning. The lookup uses find, so a misspelled key
// does not create an entry.
int SettingsProfile::intValue(const char* section, const char* key) const {
    const auto found = m_ints.find(mapKey(section, key));
    if (found == m_ints.end()) {
        qWarning("SettingsProfile::intValue: no number %s/%s", section, key);
        return 0;
    }
    return found->second;
}

// Lets a caller ask for a key without causing the warning of intValue.
bool SettingsProfile::hasIntValue(const char* section, const char* key) const {
    return m_ints.find(mapKey(section, key)) != m_ints.end();
}

void SettingsProfile::setJapaneseSystemPatterns(std::vector<long> numbers) {
    // The count is set together with the list, because both the load and the save go by
    // "JSysPatNum". It is taken before the move, after which the size of numbers can no longer be
    // relied on.
    setIntValue(kRecognitionSection, "JSysPatNum", static_cast<int>(numbers.size()));
    japaneseSystemPatterns = std::move(numbers);
}

// Changes an existing number only; an unknown key is dropped with a warning. The value is taken as
// given: limits such as kShort or kOnlyOne are applied by loadSection, not here.
void SettingsProfile::setIntValue(const char* section, const char* key, int value) {
    const auto found = m_ints.find(mapKey(section, key));
    if (found == m_ints.end()) {
        qWarning("SettingsProfile::setIntValue: no number %s/%s", section, key);
        return;
    }
    found->second = value;
}

const std::string& SettingsProfile::textValue(const char* section, const char* key) const {
    // The function returns a reference, so the empty text for an unknown key has to outlive the
    // call.
    static const std::string empty;
    const auto found = m_texts.find(mapKey(section, key));
    if (found == m_texts.end()) {
        qWarning("SettingsProfile::textValue: no text %s/%s", section, key);
        return empty;
    }
    return found->second;
}

// Follows the rule of setIntValue: only a key that already has a text can be changed, and a number
// key counts as unknown here.
void SettingsProfile::setTextValue(const char* section, const char* key, const std::string& value) {
    const auto found = m_texts.find(mapKey(section, key));
    if (found == m_texts.end()) {
        qWarning("SettingsProfile::setTextValue: no text %s/%s", section, key);
        return;
    }
    found->second = value;
}

// Lays the stored values over the present ones, section by section. The program information and
// the sound events have no rows with a group, so their part of the mask is tested here instead of
// in loadSection.
void SettingsProfile::Load(const SettingsStore& store, unsigned mask, const SettingsEnvironment& environment) {
    SettingsKeys keys{*this, store, mask, environment};
    keys.loadSection(kFilePathS);
    keys.loadSection(kFolderPathS);
    if ((mask & kSettingsEnvironment) != 0) keys.loadAppInfo();
    keys.loadSection(kRecognitionS);
    keys.loadSection(kSettingsS);
    keys.loadSection(kAutoProcS);
    keys.loadSection(kAnalysisS);
    if ((mask & kSettingsEnvironment) != 0) keys.loadSoundEvents();
    // This bit works the other way round: when it is set, the section is left out and the watch
    // folder values stay as they are.
    if ((mask & kSettingsNoWatchFolder) == 0) keys.loadSection(kWatchFolderS);
    keys.loadSection(kSpecialFeatureS);
    keys.loadSection(kYNaviS);
    keys.loadSection(kColorsS);
    keys.loadSection(kQuellorySaveS);
    keys.loadSection(kHtmlEditorS);
}

void SettingsProfile::Save(const SettingsStore& store, unsigned mask, const SettingsEnvironment& environment) const {
    // SettingsKeys serves both directions and therefore holds a profile that can be changed. The
    // cast is harmless as long as the methods called below only read from it; they are all const
    // and must stay free of changes to the profile.
    SettingsKeys keys{const_cast<SettingsProfile&>(*this), store, mask, environment};
    keys.saveSection(kRecognitionS);
    keys.saveSection(kFilePathS);
    keys.saveSection(kFolderPathS);
    keys.saveSection(kSettingsS);
    keys.saveSection(kAutoProcS);
    keys.saveSection(kAnalysisS);
    // The sound events and the watch folder are written without a look at the mask, although the
    // load makes both depend on it.
    keys.saveSoundEvents();
    keys.saveSection(kWatchFolderS);
    keys.saveSection(kSpecialFeatureS);
    keys.saveSection(kYNaviS);
    keys.saveSection(kColorsS);
    keys.saveSection(kQuellorySaveS);
    keys.saveSection(kHtmlEditorS);
    keys.saveAppInfo();
}

}  // namespace varnel
