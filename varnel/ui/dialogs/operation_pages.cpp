/*
 * Lays out and runs the tabs of an OCR program's operation panel, along with the ruby, language
 * and replace-list dialogs opened from the recognition tab. Settings live in page members that the
 * owner fills before the panel runs and reads afterwards; DoDataExchange carries most of them to
 * and from the controls. OnInitDialog fills lists, lets the base class load the controls, then
 * greys whatever the engine mode or another setting rules out. That order matters, because the
 * greying reads button states back from the controls. Click handlers repeat the greying,
 * OnKillActive holds the user on a tab with bad input, and OnOK writes the name histories.
 */
#include "ui/dialogs/operation_pages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "base/command_ids.h"     // for kCmdAnalysisSettings, the button that opens the analysis sheet
#include "base/messages.h"        // for LoadMessageString, ShowPathTooLongMessage
#include "base/save_formats.h"       // for kKindPdfFactory
#include "base/settings_store.h"
#include "base/vocabulary.h"  // for the engine modes
#include "msgbox.h"               // for win::messageBoxUtf8
#include "res/program_resources.h"  // for kIdsAppTitle
#include "folderbrowser.h"          // for AfxBrowseForFolder
#include "ui/dialogs/settings_page_helpers.h"

namespace varnel {
namespace {

using namespace settings_pages;

void ShowPageMessage(CWnd& page, const std::string& text, UINT icon) {
    win::messageBoxUtf8(page.GetSafeHwnd(), text.c_str(), LoadMessageString(kIdsAppTitle).c_str(), MB_OK | icon);
}

// ---- ルビ認識挿入文字列設定 ---------------------------------------------------

enum RubyControl : UINT { kIdcRubyTarget = 1611, kIdcRubyStart = 1612, kIdcRubyEnd = 1613, kIdcRubySample = 1614 };
// Each string fits the stored field of 256 bytes with its terminator.
constexpr int kRubyStringBytes = 255;

// Each row gives window class, control id, text, style and the box as x, y, width and height. The
// sample line has SS_NOPREFIX so that an ampersand typed into one of the ruby strings is shown as
// itself instead of underlining the next letter.
const DialogItemTemplate kRubyItems[] = {
    {WC_STATIC, kLabel, "被ルビ開始文字列(&R):", kChild | SS_LEFT, 7, 9, 95, 8},
    {WC_EDIT, kIdcRubyTarget, "", kEdit, 105, 7, 110, 14},
    {WC_STATIC, kLabel, "ルビ開始文字列(&S):", kChild | SS_LEFT, 7, 27, 95, 8},
    {WC_EDIT, kIdcRubyStart, "", kEdit, 105, 25, 110, 14},
    {WC_STATIC, kLabel, "ルビ終端文字列(&E):", kChild | SS_LEFT, 7, 45, 95, 8},
    {WC_EDIT, kIdcRubyEnd, "", kEdit, 105, 43, 110, 14},
    {WC_STATIC, kLabel, "結果サンプル", kChild | SS_LEFT, 7, 63, 95, 8},
    {WC_STATIC, kIdcRubySample, "", kChild | SS_CENTER | SS_NOPREFIX | WS_BORDER, 7, 74, 208, 14},
    {WC_BUTTON, IDOK, "OK", kPush | BS_DEFPUSHBUTTON, 110, 96, 50, 14},
    {WC_BUTTON, IDCANCEL, "キャンセル", kPush, 165, 96, 50, 14},
};
const DialogTemplate kRubyStrings = {WS_POPUP | WS_CAPTION | DS_MODALFRAME | WS_SYSMENU, "ルビ認識挿入文字列設定",
                                     kPageFont, 9, 0, 0, 222, 117, kRubyItems};

// ---- 言語設定 --------------------------------------------------------------------

// The first of the eleven boxes; bit i of the set belongs to box 3040 + i.
constexpr UINT kIdcFirstMixedLanguage = 3040;
// Bits 0 to 10 are in use. A set of 5 (bits 0 and 2) means boxes 3040 and 3042, English and
// French; all eleven languages together make 2047.
constexpr int kMixedLanguageCount = 11;
// Used twice: the language dialog shows it when OK is pressed with nothing checked, and the
// recognition page shows it when the set it was given is empty.
constexpr char kNoMixedLanguage[] =
    "混在認識時の欧文言語が選択されていません。\n１つまたは複数の言語を選択してください。";

// The offset added to the first id decides a language's bit, not the place of the box on the
// screen. This order differs from the language list of the layout page: Italian is bit 3 here but
// entry 4 there, so a value of one cannot be used for the other.
const DialogItemTemplate kMixedLangItems[] = {
    {WC_STATIC, kLabel, "混在認識時の欧文言語", kChild | SS_LEFT, 7, 7, 150, 8},
    {WC_BUTTON, kIdcFirstMixedLanguage, "英語(&B)", kCheck | WS_GROUP, 14, 19, 80, 10},
    {WC_BUTTON, kIdcFirstMixedLanguage + 1, "ドイツ語(&G)", kCheck, 14, 31, 80, 10},
    {WC_BUTTON, kIdcFirstMixedLanguage + 2, "フランス語(&F)", kCheck, 14, 43, 80, 10},
    {WC_BUTTON, kIdcFirstMixedLanguage + 3, "イタリア語(&Y)", kCheck, 14, 55, 80, 10},
    {WC_BUTTON, kIdcFirstMixedLanguage + 4, "オランダ語(&U)", kCheck, 14, 67, 80, 10},
    {WC_BUTTON, kIdcFirstMixedLanguage + 5, "スペイン語(&S)", kCheck, 14, 79, 80, 10},
    {WC_BUTTON, kIdcFirstMixedLanguage + 6, "ポルトガル語(&P)", kCheck, 100, 19, 90, 10},
    {WC_BUTTON, kIdcFirstMixedLanguage + 7, "デンマーク語(&M)", kCheck, 100, 31, 90, 10},
    {WC_BUTTON, kIdcFirstMixedLanguage + 8, "スウェーデン語(&W)", kCheck, 100, 43, 90, 10},
    {WC_BUTTON, kIdcFirstMixedLanguage + 9, "ノルウェー語(&J)", kCheck, 100, 55, 90, 10},
    {WC_BUTTON, kIdcFirstMixedLanguage + 10, "フィンランド語(&N)", kCheck, 100, 67, 90, 10},
    {WC_BUTTON, IDOK, "OK", kPush | BS_DEFPUSHBUTTON, 85, 98, 50, 14},
    {WC_BUTTON, IDCANCEL, "キャンセル", kPush, 140, 98, 50, 14},
};
const DialogTemplate kMixedLangTemplate = {WS_POPUP | WS_CAPTION | DS_MODALFRAME | WS_SYSMENU, "言語設定", kPageFont,
                                           9, 0, 0, 197, 119, kMixedLangItems};

// ---- 置換リストファイルの選択 ----------------------------------------------------

enum ListFileControl : UINT { kIdcListFileChoose = 1015, kIdcListFilePath = 1510 };
// The path box holds a path of the stored field's 260 bytes with its terminator.
constexpr int kListPathBytes = 260;
constexpr char kListFileFilter[] = "List Search Log Files(*.lst)";

const DialogItemTemplate kListFileItems[] = {
    {WC_STATIC, kLabel, "置換リストファイル(&F):", kChild | SS_LEFT, 7, 9, 80, 8},
    {WC_EDIT, kIdcListFilePath, "", kEdit, 7, 20, 200, 14},
    {WC_BUTTON, kIdcListFileChoose, "選択(&S)...", kPush, 212, 20, 50, 14},
    {WC_BUTTON, IDOK, "OK", kPush | BS_DEFPUSHBUTTON, 157, 42, 50, 14},
    {WC_BUTTON, IDCANCEL, "キャンセル", kPush, 212, 42, 50, 14},
};
const DialogTemplate kListFile = {WS_POPUP | WS_CAPTION | DS_MODALFRAME | WS_SYSMENU, "置換リストファイルの選択",
                                  kPageFont, 9, 0, 0, 269, 63, kListFileItems};

// ---- 認識 ----------------------------------------------------------------------

enum RecgControl : UINT {
    kIdcErrorAnalysis = 1069,
    kIdcReplaceList = 1021,
    kIdcTextOnPicture = 1024,
    kIdcAccuracy = 1156,
    kIdcSpeed = 1157,
    kIdcHyphen = 1158,
    kIdcRubyStrings = 1610,
    kIdcRubyKind = 1625,
    kIdcKeepLayout = 1635,
    kIdcReplaceFile = 1658,
    kIdcTypeface = 1840,
    kIdcIgnoreFigure = 1860,
    kIdcLowQuality = 1874,
    kIdcSlant = 1944,
    kIdcCamera = 1945,
    kIdcMixedLanguages = 1961,
};

// The typeface box spells out its style without WS_VISIBLE and sits on the same spot as the
// low-quality box. It is not seen, yet it must stay in the template because the exchange carries
// m_bTypefaceRecog through it.
const DialogItemTemplate kRecgItems[] = {
    {WC_BUTTON, kIdcAccuracy, "精度優先(&A)", kRadioFirst, 7, 7, 90, 10},
    {WC_BUTTON, kIdcSpeed, "速度優先(&Q)", kRadio, 100, 7, 90, 10},
    {WC_BUTTON, kIdcSlant, "斜体認識(&X)", kCheck | WS_GROUP, 7, 21, 120, 10},
    {WC_BUTTON, kIdcCamera, "デジカメ画像認識(&V)", kCheck, 130, 21, 130, 10},
    {WC_BUTTON, kIdcLowQuality, "写真モードスキャン画像の認識(&Q)", kCheck, 7, 35, 250, 10},
    {WC_BUTTON, kIdcTypeface, "字体の認識を行う(&Z)", WS_CHILD | WS_TABSTOP | BS_AUTOCHECKBOX, 7, 35, 10, 10},
    {WC_STATIC, kLabel, "ルビ認識文字種(&K):", kChild | SS_LEFT, 7, 53, 90, 8},
    {WC_COMBOBOX, kIdcRubyKind, "", kCombo, 100, 51, 70, 60},
    {WC_BUTTON, kIdcRubyStrings, "設定(&I)...", kPush, 175, 50, 60, 14},
    {WC_BUTTON, kIdcMixedLanguages, "欧文言語(&W)...", kPush, 175, 5, 80, 14},
    {WC_BUTTON, kIdcHyphen, "ブロック改行時、行末ハイフン削除(&H)", kCheck, 7, 69, 250, 10},
    {WC_BUTTON, kIdcIgnoreFigure, "図領域内の文字は認識しない(&D)", kCheck, 7, 83, 250, 10},
    {WC_BUTTON, kIdcErrorAnalysis, "誤認識解析を行う(&L)", kCheck, 7, 99, 150, 10},
    {WC_BUTTON, kCmdAnalysisSettings, "解析条件設定(&C)...", kPush, 160, 97, 95, 14},
    {WC_BUTTON, kIdcReplaceList, "置換リストで一括置換を行う(&R)", kCheck, 7, 117, 150, 10},
    {WC_BUTTON, kIdcReplaceFile, "置換リスト選択(&E)...", kPush, 160, 115, 95, 14},
    {WC_BUTTON, kIdcTextOnPicture, "テキストを画像ウィンドウに表示する(&O)", kCheck, 7, 133, 250, 10},
    {WC_BUTTON, kIdcKeepLayout, "レイアウト状態を残す(&T)", kCheck, 7, 147, 250, 10},
};
const DialogTemplate kRecg = {kPageStyle, "認識", kPageFont, 9, 0, 0, 265, 165, kRecgItems};

// ---- レイアウト ----------------------------------------------------------------

enum LayoutControl : UINT {
    kIdcAutoLayout = 1148,
    kIdcTemplateMatch = 1149,
    kIdcTemplateRead = 1150,
    kIdcTemplateNumber = 1151,
    kIdcTemplateBrowse = 1152,
    kIdcTemplateName = 1207,
    kIdcAutoLanguage = 1537,
    kIdcIndentBlock = 1549,
    kIdcColorArea = 1693,
    kIdcEuropeanLabel = 1886,
    kIdcEuropean = 1887,
    kIdcGraphText = 1933,
};

// The three layout buttons form one radio group, so the stored mode is a position: 0 automatic, 1
// template matching, 2 reading a stored template. The matching button has no WS_VISIBLE and shares
// its place with the reading button, but taking it out would turn mode 2 into mode 1. WS_GROUP on
// the name label ends the group.
const DialogItemTemplate kLayoutItems[] = {
    {WC_BUTTON, kIdcAutoLayout, "自動レイアウト解析(&K)", kRadioFirst, 7, 7, 150, 10},
    {WC_BUTTON, kIdcTemplateMatch, "テンプレート照合(&C)", WS_CHILD | WS_TABSTOP | BS_AUTORADIOBUTTON, 7, 21, 150, 10},
    {WC_BUTTON, kIdcTemplateRead, "テンプレート読み込み(&R)", kRadio, 7, 21, 150, 10},
    {WC_STATIC, kLabel, "名称(&T):", kChild | SS_LEFT | WS_GROUP, 21, 37, 45, 8},
    {WC_COMBOBOX, kIdcTemplateName, "", kCombo, 70, 35, 120, 60},
    {WC_STATIC, kLabel, "管理番号:", kChild | SS_LEFT, 21, 55, 45, 8},
    {WC_EDIT, kIdcTemplateNumber, "", kEdit | ES_READONLY, 70, 53, 40, 14},
    {WC_BUTTON, kIdcTemplateBrowse, "テンプレート参照(&S)...", kPush, 115, 53, 90, 14},
    {WC_BUTTON, kIdcAutoLanguage, "認識言語の日英自動設定(&L)", kCheck, 7, 75, 250, 10},
    {WC_STATIC, kIdcEuropeanLabel, "欧文言語(&E)", WS_CHILD | SS_LEFT, 21, 91, 45, 8},
    {WC_COMBOBOX, kIdcEuropean, "", kComboHidden, 70, 89, 90, 80},
    {WC_BUTTON, kIdcIndentBlock, "「字下り」でブロックを区切る(&B)", kCheck, 7, 89, 250, 10},
    {WC_BUTTON, kIdcGraphText, "グラフの文字を図領域として抽出する(&G)", kCheck, 7, 103, 250, 10},
    {WC_BUTTON, kIdcColorArea, "範囲指定したカラー画像の最適レイアウト(&M)", WS_CHILD | WS_TABSTOP | BS_AUTOCHECKBOX, 7,
     117, 10, 10},
};
const DialogTemplate kLayout = {kPageStyle, "レイアウト", kPageFont, 9, 0, 0, 265, 125, kLayoutItems};

// ---- スキャナ ------------------------------------------------------------------

enum ScannerControl : UINT {
    kIdcAdfContinuous = 1160,
    kIdcManualRead = 1161,
    kIdcAutoRead = 1162,
    kIdcImageName = 1163,
    kIdcRotateNone = 1389,
    kIdcDeskewNone = 1395,
    kIdcNoise = 1393,
    kIdcDisplayScale = 1546,
    kIdcAutoColor = 1694,
    kIdcExtractReverse = 1875,
    kIdcExtractPhoto = 1876,
    kIdcColorCorrection = 1947,
};

// A radio group is stored as the position of its checked button, so the order of the rows counts
// and the ids do not. Rotation is 0 none, 1 automatic, 2 left 90 degrees, 3 right 90, 4 for 180;
// straightening is 0 none, 1 whole page, 2 two-page spread. WS_GROUP on the label between them
// keeps the groups apart. The last four rows lack WS_VISIBLE and serve to carry their values
// through the exchange.
const DialogItemTemplate kScannerItems[] = {
    {WC_STATIC, kLabel, "画像名(&G):", kChild | SS_LEFT, 7, 9, 50, 8},
    {WC_COMBOBOX, kIdcImageName, "", kTab | WS_VSCROLL | CBS_DROPDOWN, 60, 7, 150, 80},
    {WC_STATIC, kLabel, "回転", kChild | SS_LEFT, 7, 27, 120, 8},
    {WC_BUTTON, kIdcRotateNone, "なし(&N)", kRadioFirst, 14, 39, 110, 10},
    {WC_BUTTON, 1036, "用紙方向の自動判定(&S)", kRadio, 14, 51, 110, 10},
    {WC_BUTTON, 1211, "左90度(&L)", kRadio, 14, 63, 110, 10},
    {WC_BUTTON, 1034, "右90度(&R)", kRadio, 14, 75, 110, 10},
    {WC_BUTTON, 1035, "180度(&U)", kRadio, 14, 87, 110, 10},
    {WC_STATIC, kLabel, "傾き補正", kChild | SS_LEFT | WS_GROUP, 135, 27, 120, 8},
    {WC_BUTTON, kIdcDeskewNone, "補正なし(&O)", kRadioFirst, 142, 39, 110, 10},
    {WC_BUTTON, 1164, "全体の補正(&T)", kRadio, 142, 51, 110, 10},
    {WC_BUTTON, 1394, "見開き補正(&B)", kRadio, 142, 63, 110, 10},
    {WC_STATIC, kLabel, "表示縮尺(&X):", kChild | SS_LEFT | WS_GROUP, 7, 105, 60, 8},
    {WC_COMBOBOX, kIdcDisplayScale, "", kCombo, 70, 103, 60, 100},
    {WC_STATIC, kLabel, "ノイズ除去(&C):", kChild | SS_LEFT, 135, 105, 60, 8},
    {WC_COMBOBOX, kIdcNoise, "", kCombo, 198, 103, 60, 80},
    {WC_BUTTON, kIdcExtractReverse, "反転箇所の抽出(&V)", kCheck, 7, 123, 120, 10},
    {WC_BUTTON, kIdcExtractPhoto, "写真箇所の抽出(&Y)", kCheck, 135, 123, 120, 10},
    {WC_BUTTON, kIdcColorCorrection, "色彩補正(&K)", kCheck, 7, 137, 120, 10},
    {WC_BUTTON, kIdcManualRead, "手動読み込み(&M)", WS_CHILD | BS_AUTORADIOBUTTON | WS_GROUP, 7, 151, 10, 10},
    {WC_BUTTON, kIdcAutoRead, "自動読み込み(&K)", WS_CHILD | BS_AUTORADIOBUTTON, 7, 151, 10, 10},
    {WC_BUTTON, kIdcAdfContinuous, "ＡＤＦ連続読み込み(&F)", WS_CHILD | BS_AUTOCHECKBOX | WS_GROUP, 7, 151, 10, 10},
    {WC_BUTTON, kIdcAutoColor, "カラー画像を自動で調整する(&H)", WS_CHILD | BS_AUTOCHECKBOX, 7, 151, 10, 10},
};
const DialogTemplate kScanner = {kPageStyle, "スキャナ", kPageFont, 9, 0, 0, 265, 155, kScannerItems};

// Counted by the line edit in UTF-16 units, not bytes: 64 kanji of three bytes each make 192 bytes
// of UTF-8.
constexpr int kImageNameChars = 64;

// The lists the scanner and file-reading pages share.
const std::initializer_list<const char*> kDisplayScales = {"自動", "1/1", "1/2", "1/3", "1/4", "1/5", "1/6", "1/8", "1/12", "1/16"};
// The position in the list is the value stored, 0 for none, 1 for automatic, up to 4 for strong,
// so reordering the entries would change what saved settings mean. The same holds for the display
// scales above, where 1/6 is 6 but 1/8 is 7.
const std::initializer_list<const char*> kNoiseLevels = {"なし", "自動", "弱", "中", "強"};

// The text field of a name box: an edit, or the edit of a combo box.
QLineEdit* nameEdit(CWnd& box) {
    // Accepts either kind of box. A combo box that cannot be typed into has no line edit, so the
    // result may be null and callers have to test it.
    if (auto* edit = qobject_cast<QLineEdit*>(box.widget())) return edit;
    auto* combo = qobject_cast<QComboBox*>(box.widget());
    return combo != nullptr ? combo->lineEdit() : nullptr;
}

// A history of names typed into a combo box, newest first, kept in the
// profile as "Hist0", "Hist1"... of its section; its limit is a key that is
// only read.
struct NameHistory {
    // The section holds the names and the limit key alike.
    const char* section;
    const char* limitKey;
};
// Each page has a history of its own: this one serves the scanner page's image names, the next the
// save page's file names.
constexpr NameHistory kScanNameHistory{"ScanNameHistory", "ScanNameHistoryLimit"};
constexpr NameHistory kSaveNameHistory{"AutoSaveNameHistory", "AutoSaveNameHistoryLimit"};
constexpr int kDefaultHistoryLimit = 10;

// The number comes from the profile unchecked and may be zero or negative. The reading loop then
// does not run at all, and the writing side raises a negative limit to 0.
int historyLimit(const SettingsStore& profile, const NameHistory& history) {
    return profile.readProfileInt(history.section, history.limitKey, kDefaultHistoryLimit);
}

std::string historyKey(size_t index) { return "Hist" + std::to_string(index); }

// Reads Hist0 up to the key before the limit and skips empty ones, so gaps close up: with Hist0
// "a", Hist1 empty and Hist2 "b" the list shows a, b. It appends to the box and so belongs in the
// page's start-up, once, before the current name is put into the edit.
void fillNameHistory(CComboBox& names, const SettingsStore& profile, const NameHistory& history) {
    const int limit = historyLimit(profile, history);
    for (int i = 0; i < limit; ++i) {
        const std::string name = profile.readText(history.section, historyKey(static_cast<size_t>(i)).c_str(), "");
        if (!name.empty()) names.AddString(name.c_str());
    }
}

// The typed name moves to the top of the list (once), and the list's first
// entries up to the limit are written; keys beyond it keep what they hold.
void storeNameHistory(CComboBox& names, const SettingsStore& profile, const NameHistory& history,
                      const std::string& typed) {
    // Example with a limit of 3 and the list A, B, C: typing B gives B, A, C; typing D gives D, A,
    // B, C, of which the first three are written, so C drops out of the profile.
    std::vector<std::string> entries;
    bool removed = false;
    for (int i = 0; i < names.GetCount(); ++i) {
        CString name;
        names.GetLBText(i, name);
        // The comparison is exact, byte for byte, so names that differ in letter case are kept as
        // two entries. One match is taken out, because the name is put back at the top below.
        if (!removed && name.str() == typed) {
            removed = true;
            continue;
        }
        entries.push_back(name.str());
    }
    // An empty name is not added; the list is then written back in the order it had.
    if (!typed.empty()) entries.insert(entries.begin(), typed);
    // The limit is raised to 0 before the cast. A negative number turned into size_t would become
    // huge, and the whole list would be written.
    const size_t kept = std::min(entries.size(), static_cast<size_t>(std::max(historyLimit(profile, history), 0)));
    for (size_t i = 0; i < kept; ++i) profile.writeText(history.section, historyKey(i).c_str(), entries[i]);
}

// The characters a file name may not hold, in the order the message lists them.
constexpr const char* kForbiddenNameCharacters = "\\/:*?\"<>|";

}  // namespace

// Decides whether a typed name can serve as a file name. On refusal it shows a message, returns
// the focus to the box and gives false, which the pages' OnKillActive turns into staying on the
// tab. The name is passed in rather than read from the box, so the caller must have run its
// exchange first.
bool settings_pages::AcceptFileName(CWnd& page, int boxId, const std::string& name, const char* emptyMessage) {
    const auto refuse = [&](const std::string& text) {
        win::messageBoxUtf8(page.GetSafeHwnd(), text.c_str(), LoadMessageString(kIdsAppTitle).c_str(), MB_OK | MB_ICONSTOP);
        // After the message box has closed, so that the user is back in the box that needs
        // correcting.
        if (CWnd* box = page.GetDlgItem(boxId)) box->SetFocus();
        return false;
    };
    if (name.empty()) return refuse(emptyMessage);
    // Searching bytes is enough for UTF-8: the forbidden characters are all ASCII, and every byte
    // of a multi-byte character is 0x80 or above, so no part of a Japanese character can match.
    if (const size_t bad = name.find_first_of(kForbiddenNameCharacters); bad != std::string::npos) {
        if (CWnd* box = page.GetDlgItem(boxId); QLineEdit* edit = box ? nameEdit(*box) : nullptr) {
            // The byte offset as a character offset of the box's text.
            const int at = static_cast<int>(QString::fromUtf8(name.substr(0, bad)).size());
            // For the name 画像a:b the colon is at byte 7, but only three characters stand before
            // it, so the selection starts at 3 and marks just the colon. If several characters are
            // forbidden, the first is marked.
            edit->setSelection(at, 1);
        }
        return refuse(std::string("ファイル名には次の文字は使えません。\n") + kForbiddenNameCharacters);
    }
    return true;
}

namespace {

// ---- 連続自動処理 ----------------------------------------------------------------

enum AutoSetControl : UINT {
    kIdcFromScanner = 1064,
    kIdcFromFile = 1065,
    kIdcUntilCapture = 1070,
    kIdcUntilLayout = 1071,
    kIdcUntilRecognition = 1072,
    kIdcUntilSave = 1073,
    kIdcConnectorCaptureLayout = 1109,
    kIdcConnectorLayoutRecognition = 1110,
    kIdcConnectorRecognitionSave = 1111,
    kIdcShowPanel = 1119,
};

// On the screen the connectors lie between the step buttons, but their rows come after all four.
// This keeps the steps together as one radio group, which the WS_GROUP on the first connector
// ends. The connectors are empty labels whose pictures are set at run time.
const DialogItemTemplate kAutoSetItems[] = {
    {WC_BUTTON, kIdcFromScanner, "スキャナから", kRadioFirst, 10, 7, 115, 26},
    {WC_BUTTON, kIdcFromFile, "ファイルから", kRadio, 140, 7, 115, 26},
    {WC_BUTTON, kIdcUntilCapture, "画像とりこみまで", kRadioFirst, 70, 42, 130, 14},
    {WC_BUTTON, kIdcUntilLayout, "レイアウトまで", kRadio, 70, 74, 130, 14},
    {WC_BUTTON, kIdcUntilRecognition, "認識まで", kRadio, 70, 106, 130, 14},
    {WC_BUTTON, kIdcUntilSave, "保存まで", kRadio, 70, 138, 130, 14},
    {WC_STATIC, kIdcConnectorCaptureLayout, "", kChild | SS_CENTER | WS_GROUP, 70, 57, 130, 16},
    {WC_STATIC, kIdcConnectorLayoutRecognition, "", kChild | SS_CENTER, 70, 89, 130, 16},
    {WC_STATIC, kIdcConnectorRecognitionSave, "", kChild | SS_CENTER, 70, 121, 130, 16},
    {WC_BUTTON, kIdcShowPanel, "連続自動処理開始時に、この操作パネルを表示する(&H)", kCheck | WS_GROUP, 7, 162, 250, 10},
};
const DialogTemplate kAutoSet = {kPageStyle, "連続自動処理", kPageFont, 9, 0, 0, 265, 178, kAutoSetItems};

// The steps in the order of the flow, which is also the order of the page's
// step buttons; a connector leads from each step to the next.
constexpr int kStepButtons[] = {kIdcUntilCapture, kIdcUntilLayout, kIdcUntilRecognition, kIdcUntilSave};
// Connector i joins step i to step i + 1, so there is one fewer than there are steps.
constexpr int kConnectors[] = {kIdcConnectorCaptureLayout, kIdcConnectorLayoutRecognition, kIdcConnectorRecognitionSave};
// The values are indexes into kStepButtons; showPictures loops from the first to the last and
// compares them with the index of the checked button, so both lists must keep the same order.
enum AutoStep : int { kStepCapture = 0, kStepLayout = 1, kStepRecognition = 2, kStepSave = 3 };

constexpr QSize kStepIconSize(35, 16);
constexpr QSize kFlowBitmapSize(72, 32);

// The flow's pictures, drawn here: a step is filled once the run passes it
// and framed while it lies beyond the chosen one; a connector is dark while
// the run goes along it.
QPixmap flowPicture(int id) {
    using P = CAutoSetDlg::Picture;
    // A range test, so the ids of the four step icons must be an unbroken run from kIconStepAfter
    // to kIconSaveNotChosen. An id outside it is drawn on the larger 72 by 32 bitmap.
    const bool stepIcon = id >= P::kIconStepAfter && id <= P::kIconSaveNotChosen;
    QPixmap pixmap(stepIcon ? kStepIconSize : kFlowBitmapSize);
    // A new pixmap has undefined contents until it is filled; the transparent fill also lets the
    // button's own background show around the rounded frame.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor done(0x2f, 0x5f, 0xb3), chosen(0xe0, 0x8a, 0x1e), idle(0xb0, 0xb0, 0xb0);
    // Drawn in by 1.5 pixels on each side, because a pen is centred on its path: at most half of a
    // 2 pixel pen lies outside the frame, which would otherwise be cut at the edge.
    const QRectF frame = QRectF(pixmap.rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    switch (id) {
    case P::kIconStepChosen:
    case P::kIconStepBefore:
        painter.setPen(Qt::NoPen);
        painter.setBrush(id == P::kIconStepChosen ? chosen : done);
        painter.drawRoundedRect(frame, 3, 3);
        break;
    case P::kIconStepAfter:
    case P::kIconSaveNotChosen:
        painter.setPen(QPen(idle, 1.5));
        painter.drawRoundedRect(frame, 3, 3);
        if (id == P::kIconSaveNotChosen) {
            // Set after the frame has been drawn, so that the frame stays hollow and only the 8 by
            // 8 square in the middle is filled.
            painter.setBrush(idle);
            painter.drawRect(QRectF(frame.center().x() - 4, frame.center().y() - 4, 8, 8));
        }
        break;
    case P::kBitmapScanner:
    case P::kBitmapScannerChosen:
    case P::kBitmapFile:
    case P::kBitmapFileChosen: {
        // The frame and the drawing inside it share one pen and one brush, so the choice of source
        // colours the whole picture at once.
        const bool on = id == P::kBitmapScannerChosen || id == P::kBitmapFileChosen;
        painter.setPen(QPen(on ? done : idle, 2));
        painter.setBrush(on ? QColor(0xdc, 0xe8, 0xf8) : QColor(Qt::transparent));
        painter.drawRoundedRect(frame, 4, 4);
        if (id == P::kBitmapScanner || id == P::kBitmapScannerChosen) {
            // A flat-bed: the body and its lid.
            painter.drawRect(QRectF(16, 14, 40, 10));
            painter.drawLine(QPointF(16, 10), QPointF(56, 10));
        } else {
            // A sheet with a folded corner.
            const QPointF sheet[] = {{28, 6}, {40, 6}, {46, 12}, {46, 26}, {28, 26}};
            painter.drawPolygon(sheet, 5);
        }
        break;
    }
    default: {
        // Takes in the connectors and any other id. The ids of the three active connectors must be
        // at or above kBitmapCaptureLayoutActive and those of the inactive ones below it, or the
        // dark and grey arrows would be mixed up.
        const bool active = id >= P::kBitmapCaptureLayoutActive;
        painter.setPen(QPen(active ? done : idle, active ? 3 : 2));
        // On the 72 by 32 bitmap x is 36: the shaft runs from (36, 2) down to (36, 28), and the
        // two strokes of the head start at (30, 22) and (42, 22) and meet at its lower end.
        const qreal x = pixmap.width() / 2.0;
        painter.drawLine(QPointF(x, 2), QPointF(x, pixmap.height() - 4));
        painter.drawLine(QPointF(x - 6, pixmap.height() - 10), QPointF(x, pixmap.height() - 4));
        painter.drawLine(QPointF(x + 6, pixmap.height() - 10), QPointF(x, pixmap.height() - 4));
        break;
    }
    }
    return pixmap;
}

// Draws the picture anew at each call and puts it on whichever kind of control it finds: sources
// and steps are buttons, connectors are labels. An id that the page does not have is passed over.
void showPicture(CWnd& page, int control, int picture) {
    CWnd* item = page.GetDlgItem(control);
    if (item == nullptr) return;
    QWidget* widget = item->widget();
    // The widget remembers which picture it shows as a number, since the id cannot be told from
    // the pixmap.
    widget->setProperty("pictureId", picture);
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        const QPixmap pixmap = flowPicture(picture);
        button->setIcon(QIcon(pixmap));
        // Without this the button would scale the icon down to the style's default icon size.
        button->setIconSize(pixmap.size());
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setPixmap(flowPicture(picture));
    }
}

// ---- ファイル保存 ----------------------------------------------------------------

enum FileSaveControl : UINT {
    kIdcSaveManual = 1134,
    kIdcSaveAuto = 1135,
    kIdcSaveFolder = 1146,
    kIdcSaveFolderChange = 1147,
    kIdcSaveFileName = 1204,
    kIdcSaveFileKind = 1205,
    kIdcNamePerImage = 1621,
    kIdcNameNumbered = 1622,
    kIdcNameOneFile = 1623,
    kIdcNameFirstLine = 1624,
    kIdcSaveAreaNumber = 1943,
};

// Two radio groups follow each other, each started by its kRadioFirst row. Save mode is 0 manual,
// 1 automatic; naming is 0 by image name, 1 given name with a serial number, 2 given name for a
// single file, 3 first line of the recognised text. Code further down tests these numbers
// directly. The folder box is read-only and is changed through the button beside it.
const DialogItemTemplate kFileSaveItems[] = {
    {WC_STATIC, kLabel, "保存方法", kChild | SS_LEFT, 7, 7, 60, 8},
    {WC_BUTTON, kIdcSaveManual, "手動(&M)", kRadioFirst, 70, 7, 60, 10},
    {WC_BUTTON, kIdcSaveAuto, "自動(&U)", kRadio, 135, 7, 60, 10},
    {WC_BUTTON, kIdcNamePerImage, "画像名を使用してページ毎に保存(&G)", kRadioFirst, 14, 23, 245, 10},
    {WC_BUTTON, kIdcNameNumbered, "指定ファイル名に連番を付加してページ毎に保存(&D)", kRadio, 14, 35, 245, 10},
    {WC_BUTTON, kIdcNameOneFile, "指定ファイル名で単一ファイルとして保存(&S)", kRadio, 14, 47, 245, 10},
    {WC_BUTTON, kIdcNameFirstLine, "認識結果１行目のテキストを使用して単一ファイルで保存(&L)", kRadio, 14, 59, 245, 10},
    {WC_STATIC, kLabel, "ファイル名(&F):", kChild | SS_LEFT | WS_GROUP, 14, 77, 70, 8},
    {WC_COMBOBOX, kIdcSaveFileName, "", kTab | WS_VSCROLL | CBS_DROPDOWN, 88, 75, 170, 80},
    {WC_STATIC, kLabel, "テキスト領域番号", kChild | SS_LEFT, 14, 95, 70, 8},
    {WC_EDIT, kIdcSaveAreaNumber, "", kEdit | ES_NUMBER, 88, 93, 40, 14},
    {WC_STATIC, kLabel, "ファイル形式(&T):", kChild | SS_LEFT, 7, 115, 75, 8},
    {WC_COMBOBOX, kIdcSaveFileKind, "", kCombo, 88, 113, 170, 160},
    {WC_STATIC, kLabel, "保存フォルダ:", kChild | SS_LEFT, 7, 135, 75, 8},
    {WC_EDIT, kIdcSaveFolder, "", kEdit | ES_READONLY, 7, 146, 196, 14},
    {WC_BUTTON, kIdcSaveFolderChange, "変更(&C)...", kPush, 208, 146, 50, 14},
};
const DialogTemplate kFileSave = {kPageStyle, "ファイル保存", kPageFont, 9, 0, 0, 265, 168, kFileSaveItems};

// The stored fields of the file name and the folder, in bytes.
constexpr int kSaveFileNameBytes = 256;
// The limit applies to the folder and the file name added together: their bytes must come to less
// than 261, which leaves 260 at most.
constexpr size_t kSaveFolderBytes = 261;
constexpr int kPdfPrinterKind = document::kKindPdfFactory;

// ---- クラウド監視 ----------------------------------------------------------------

enum CloudWatchControl : UINT {
    kIdcWatchMinimize = 1579,
    kIdcWatchToTray = 1580,
    kIdcWatchShowPanel = 1583,
    kIdcWatchWriteLog = 1592,
    kIdcWatchShowLog = 1593,
    kIdcWatchClearLog = 1594,
    kIdcWatchPdfInput = 1595,
    kIdcWatchCloud = 1962,
    kIdcWatchFileKind = 1963,
    kIdcWatchInputFolder = 1964,
    kIdcWatchOutputFolder = 1965,
    kIdcWatchCamera = 1966,
};

// Both folder boxes are read-only because their text is worked out from the chosen service and the
// program's name, not typed.
const DialogItemTemplate kCloudWatchItems[] = {
    {WC_STATIC, kLabel, "監視対象クラウド(&C)", kChild | SS_LEFT, 7, 9, 110, 8},
    {WC_COMBOBOX, kIdcWatchCloud, "", kCombo, 120, 7, 138, 60},
    {WC_STATIC, kLabel, "変換出力するファイル種別(&F)", kChild | SS_LEFT, 7, 27, 110, 8},
    {WC_COMBOBOX, kIdcWatchFileKind, "", kCombo, 120, 25, 138, 160},
    {WC_BUTTON, kIdcWatchCamera, "デジカメ画像認識処理を行う(&D)", kCheck, 7, 43, 250, 10},
    {WC_STATIC, kLabel, "対象フォルダ", kChild | SS_LEFT, 7, 59, 110, 8},
    {WC_EDIT, kIdcWatchInputFolder, "", kEdit | ES_READONLY, 7, 69, 251, 14},
    {WC_STATIC, kLabel, "変換ファイルの出力フォルダ", kChild | SS_LEFT, 7, 87, 110, 8},
    {WC_EDIT, kIdcWatchOutputFolder, "", kEdit | ES_READONLY, 7, 97, 251, 14},
    {WC_BUTTON, kIdcWatchWriteLog, "処理のログを記録する(&L)", kCheck, 7, 117, 110, 10},
    {WC_BUTTON, kIdcWatchShowLog, "ログの表示(&V)", kPush, 120, 115, 65, 14},
    {WC_BUTTON, kIdcWatchClearLog, "ログの消去(&E)", kPush, 193, 115, 65, 14},
    {WC_BUTTON, kIdcWatchMinimize, "クラウド監視開始時にウィンドウを最小化する(&N)", kCheck, 7, 135, 250, 10},
    {WC_BUTTON, kIdcWatchToTray, "クラウド監視中の最小化はシステムトレイに格納する(&S)", kCheck, 7, 149, 250, 10},
    {WC_BUTTON, kIdcWatchShowPanel, "クラウド監視開始時に、この設定パネルを表示する(&H)", kCheck, 7, 163, 250, 10},
    {WC_BUTTON, kIdcWatchPdfInput, "PDFファイルの読み込みを有効にする(&I)", kCheck, 7, 177, 160, 10},
    {WC_STATIC, kLabel, "（パスワード付きPDFファイルは対象外）", kChild | SS_LEFT, 170, 178, 90, 8},
};
const DialogTemplate kCloudWatchPage = {kPageStyle, "クラウド監視", kPageFont, 9, 0, 0, 265, 192, kCloudWatchItems};

// The types a watch can write, in the list's order.

// The services that can be watched, in the list's order, with their codes.
constexpr std::pair<int, const char*> kWatchedServices[] = {{1, "SugarSync"}, {2, "Dropbox"}, {4, "SkyDrive"}};

// ---- ファイル読込 ----------------------------------------------------------------

enum FileReadControl : UINT {
    kIdcFileRotateNone = 1390,
    kIdcFileDeskewNone = 1391,
    kIdcFileDeskewWhole = 1133,
    kIdcFileDeskewSpread = 1388,
    kIdcFileNoise = 1392,
    kIdcFileDisplayScale = 1547,
    kIdcFileColor = 1690,
    // This id and 1875, 1876 and 1947 also occur on the scanner page, and 1945 on the recognition
    // page. That does no harm while each page looks up ids among its own controls, but an id must
    // not occur twice on one page.
    kIdcFileAutoColor = 1694,
    kIdcFileEnlarge = 1698,
    kIdcFileCamera = 1861,
    kIdcFileExtractReverse = 1875,
    kIdcFileExtractPhoto = 1876,
    kIdcFileShake = 1937,
    kIdcFilePaperBorder = 1945,
    kIdcFileColourCorrection = 1947,
    kIdcFileDpi = 20701,
};

// The rotation rows have the same order as on the scanner page, so both pages store the same
// numbers, though the ids differ. The paper border and automatic colour boxes lack WS_VISIBLE;
// they are not seen but still take part in the exchange.
const DialogItemTemplate kFileReadItems[] = {
    {WC_STATIC, kLabel, "画像色(&M):", kChild | SS_LEFT, 7, 9, 60, 8},
    {WC_COMBOBOX, kIdcFileColor, "", kCombo, 70, 7, 60, 60},
    {WC_STATIC, kLabel, "DPI(&P):", kChild | SS_LEFT, 135, 9, 60, 8},
    {WC_COMBOBOX, kIdcFileDpi, "", kCombo, 198, 7, 60, 60},
    {WC_STATIC, kLabel, "回転", kChild | SS_LEFT | WS_GROUP, 7, 27, 120, 8},
    {WC_BUTTON, kIdcFileRotateNone, "なし(&N)", kRadioFirst, 14, 39, 110, 10},
    {WC_BUTTON, 1212, "用紙方向の自動判定(&S)", kRadio, 14, 51, 110, 10},
    {WC_BUTTON, 1130, "左90度(&L)", kRadio, 14, 63, 110, 10},
    {WC_BUTTON, 1131, "右90度(&R)", kRadio, 14, 75, 110, 10},
    {WC_BUTTON, 1132, "180度(&U)", kRadio, 14, 87, 110, 10},
    {WC_STATIC, kLabel, "傾き補正", kChild | SS_LEFT | WS_GROUP, 135, 27, 120, 8},
    {WC_BUTTON, kIdcFileDeskewNone, "補正なし(&O)", kRadioFirst, 142, 39, 110, 10},
    {WC_BUTTON, kIdcFileDeskewWhole, "全体の補正(&T)", kRadio, 142, 51, 110, 10},
    {WC_BUTTON, kIdcFileDeskewSpread, "見開き補正(&B)", kRadio, 142, 63, 110, 10},
    {WC_STATIC, kLabel, "表示縮尺(&X):", kChild | SS_LEFT | WS_GROUP, 7, 105, 60, 8},
    {WC_COMBOBOX, kIdcFileDisplayScale, "", kCombo, 70, 103, 60, 100},
    {WC_STATIC, kLabel, "ノイズ除去(&C):", kChild | SS_LEFT, 135, 105, 60, 8},
    {WC_COMBOBOX, kIdcFileNoise, "", kCombo, 198, 103, 60, 80},
    {WC_BUTTON, kIdcFileEnlarge, "文字認識に最適な画像に拡大する(&E)", kCheck, 7, 121, 250, 10},
    {WC_BUTTON, kIdcFileExtractReverse, "反転箇所の抽出(&V)", kCheck, 7, 135, 120, 10},
    {WC_BUTTON, kIdcFileExtractPhoto, "写真箇所の抽出(&Y)", kCheck, 135, 135, 120, 10},
    {WC_BUTTON, kIdcFileCamera, "デジカメ補正処理(&D)", kCheck, 7, 151, 120, 10},
    {WC_BUTTON, kIdcFileShake, "手ぶれ・ピンぼけ補整(&Q)", kCheck, 21, 165, 120, 10},
    {WC_BUTTON, kIdcFileColourCorrection, "色彩補正(&K)", kCheck, 142, 165, 110, 10},
    {WC_BUTTON, kIdcFilePaperBorder, "用紙境界で切抜・補正(&G)", WS_CHILD | WS_TABSTOP | BS_AUTOCHECKBOX, 21, 179, 10, 10},
    {WC_BUTTON, kIdcFileAutoColor, "カラー画像を自動で調整する(&H)", WS_CHILD | WS_TABSTOP | BS_AUTOCHECKBOX, 7, 179, 10, 10},
    {WC_STATIC, kLabel, "※DPIは解像度情報のない画像と600DPIを超える画像に使われます。", kChild | SS_LEFT, 7, 181, 250, 8},
};
const DialogTemplate kFileRead = {kPageStyle, "ファイル読込", kPageFont, 9, 0, 0, 265, 195, kFileReadItems};

// The resolutions of the list, in its order.
constexpr int kFileDpis[] = {200, 300, 400, 600};
// An index into kFileDpis, so it stands for 400. It has to be looked at again whenever the list
// changes.
constexpr int kFileDpiOther = 2;  // the entry a resolution not in the list stands as

// ---- 画面読込 --------------------------------------------------------------------

enum CaptureControl : UINT {
    kIdcCaptureImage = 1721,
    kIdcCaptureRecognise = 1722,
    kIdcTargetWindow = 1723,
    kIdcTargetWord = 1724,
    kIdcTargetExcel = 1725,
    kIdcTargetClipboard = 1727,
    kIdcCaptureEnlarge = 1728,
};

// The rows of the targets stand in the order of the stored number: window, clipboard, Word, Excel.
// Their ids do not rise in that order, and DoDataExchange has its own table for them.
const DialogItemTemplate kCaptureItems[] = {
    {WC_STATIC, kLabel, "読込方法", kChild | SS_LEFT, 7, 7, 120, 8},
    {WC_BUTTON, kIdcCaptureImage, "画像として読込む(&S)", kRadioFirst, 14, 19, 240, 10},
    {WC_BUTTON, kIdcCaptureRecognise, "画像を文字認識してテキストとして読込む(&R)", kRadio, 14, 31, 240, 10},
    {WC_BUTTON, kIdcCaptureEnlarge, "文字認識に最適な画像に拡大する(&E)", kCheck | WS_GROUP, 28, 45, 220, 10},
    {WC_STATIC, kLabel, "出力先", kChild | SS_LEFT | WS_GROUP, 7, 63, 120, 8},
    {WC_BUTTON, kIdcTargetWindow, "ウィンドウに表示(&W)", kRadioFirst, 14, 75, 120, 10},
    {WC_BUTTON, kIdcTargetClipboard, "クリップボードへ貼付け(&C)", kRadio, 14, 87, 120, 10},
    {WC_BUTTON, kIdcTargetWord, "Wordへ貼付け(&D)", kRadio, 14, 99, 120, 10},
    {WC_BUTTON, kIdcTargetExcel, "Excelへ貼付け(&X)", kRadio, 14, 111, 120, 10},
};
const DialogTemplate kCapture = {kPageStyle, "画面読込", kPageFont, 9, 0, 0, 265, 130, kCaptureItems};

// ---- 解析 ----------------------------------------------------------------------

enum KaisekiControl : UINT {
    kIdcDelimExclamation = 1026,
    kIdcDelimNewLine = 1027,
    kIdcDelimPeriod = 1137,
    kIdcDelimFullStop = 1138,
    kIdcDelimQuestion = 1139,
    kIdcDelimSpace = 1140,
    kIdcDelimOther = 1141,
    kIdcInteractive = 1142,
    kIdcBatch = 1143,
    kIdcBatchReplace = 1144,
    kIdcErrorColor = 1145,
    kIdcNormalColor = 1210,
};

const DialogItemTemplate kKaisekiItems[] = {
    {WC_STATIC, kLabel, "一文区切り記号(&S)", kChild | SS_LEFT, 7, 7, 120, 8},
    {WC_BUTTON, kIdcDelimPeriod, "。", kCheck, 14, 19, 30, 10},
    {WC_BUTTON, kIdcDelimFullStop, "．", kCheck, 48, 19, 30, 10},
    {WC_BUTTON, kIdcDelimQuestion, "？", kCheck, 82, 19, 30, 10},
    {WC_BUTTON, kIdcDelimSpace, "空白", kCheck, 116, 19, 40, 10},
    {WC_BUTTON, kIdcDelimExclamation, "！", kCheck, 160, 19, 30, 10},
    {WC_BUTTON, kIdcDelimNewLine, "改行", kCheck, 194, 19, 40, 10},
    {WC_STATIC, kLabel, "その他(&O):", kChild | SS_LEFT, 14, 35, 45, 8},
    {WC_EDIT, kIdcDelimOther, "", kEdit, 62, 33, 100, 14},
    {WC_STATIC, kLabel, "英語解析モード", kChild | SS_LEFT, 7, 53, 120, 8},
    {WC_BUTTON, kIdcInteractive, "対話型解析(&C)", kRadioFirst, 14, 65, 75, 10},
    {WC_BUTTON, kIdcBatch, "一括解析(&K)", kRadio, 92, 65, 70, 10},
    {WC_BUTTON, kIdcBatchReplace, "一括解析置換(&R)", kRadio, 165, 65, 80, 10},
    {WC_STATIC, kLabel, "誤り色(&M):", kChild | SS_LEFT | WS_GROUP, 7, 83, 60, 8},
    {WC_COMBOBOX, kIdcErrorColor, "", kCombo, 70, 81, 50, 60},
    {WC_STATIC, kLabel, "正常/置換色(&N):", kChild | SS_LEFT, 125, 83, 65, 8},
    {WC_COMBOBOX, kIdcNormalColor, "", kCombo, 193, 81, 50, 60},
};
const DialogTemplate kKaiseki = {kPageStyle, "解析", kPageFont, 9, 0, 0, 255, 100, kKaisekiItems};

// Both colour lists store the position: 0 red, 1 green, 2 blue, 3 black.
const std::initializer_list<const char*> kAnalysisColours = {"赤", "緑", "青", "黒"};

}  // namespace

// ---- CRubyStringsDlg --------------------------------------------------------------

BEGIN_MESSAGE_MAP(CRubyStringsDlg, CDialog)
    ON_EN_CHANGE(kIdcRubyTarget, OnStringChanged)
    ON_EN_CHANGE(kIdcRubyStart, OnStringChanged)
    ON_EN_CHANGE(kIdcRubyEnd, OnStringChanged)
END_MESSAGE_MAP()

CRubyStringsDlg::CRubyStringsDlg(CWnd* parent) : CDialog(kRubyStrings, parent) {}

// Puts the three strings around a fixed word and its reading, as recognised ruby would come out.
// With "|", "(" and ")" the result is |認識(にんしき). Empty strings simply add nothing.
std::string CRubyStringsDlg::Sample(const std::string& target, const std::string& start, const std::string& end) {
    return target + "認識" + start + "にんしき" + end;
}

void CRubyStringsDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, kIdcRubyTarget, m_strRubyTarget);
    DDX_Text(pDX, kIdcRubyStart, m_strRubyStart);
    DDX_Text(pDX, kIdcRubyEnd, m_strRubyEnd);
}

BOOL CRubyStringsDlg::OnInitDialog() {
    // The limit counts without the terminator and is set before the base call loads the stored
    // strings into the boxes.
    for (const int id : {kIdcRubyTarget, kIdcRubyStart, kIdcRubyEnd})
        if (auto* edit = static_cast<CEdit*>(GetDlgItem(id))) edit->LimitText(kRubyStringBytes);
    CDialog::OnInitDialog();
    // Builds the sample for the stored strings, so that it is there before anything is typed.
    OnStringChanged();
    return TRUE;
}

// Reads the boxes directly and leaves the members alone: they take over the text in the exchange
// when OK is pressed, so Cancel loses what was typed although the sample has already shown it.
void CRubyStringsDlg::OnStringChanged() {
    CString target, start, end;
    GetDlgItemText(kIdcRubyTarget, target);
    GetDlgItemText(kIdcRubyStart, start);
    GetDlgItemText(kIdcRubyEnd, end);
    SetDlgItemText(kIdcRubySample, Sample(target.str(), start.str(), end.str()).c_str());
}

// ---- CSelectListSearchFileDlg ----------------------------------------------------

BEGIN_MESSAGE_MAP(CSelectListSearchFileDlg, CDialog)
    ON_BN_CLICKED(kIdcListFileChoose, OnChoose)
    ON_EN_CHANGE(kIdcListFilePath, OnPathChanged)
END_MESSAGE_MAP()

CSelectListSearchFileDlg::CSelectListSearchFileDlg(CWnd* parent) : CDialog(kListFile, parent) {}

void CSelectListSearchFileDlg::DoDataExchange(CDataExchange* pDX) { DDX_Text(pDX, kIdcListFilePath, m_strPath); }

BOOL CSelectListSearchFileDlg::OnInitDialog() {
    if (auto* edit = static_cast<CEdit*>(GetDlgItem(kIdcListFilePath))) edit->LimitText(kListPathBytes - 1);
    if (CWnd* button = GetDlgItem(kIdcListFileChoose)) button->widget()->setToolTip(QString::fromUtf8("置換リスト選択"));
    CDialog::OnInitDialog();
    // Gives the box its tip for the path it starts with; from then on each change renews it.
    OnPathChanged();
    return TRUE;
}

// The box may be too narrow for a long path: its tip shows the whole one.
void CSelectListSearchFileDlg::OnPathChanged() {
    CString path;
    GetDlgItemText(kIdcListFilePath, path);
    if (CWnd* box = GetDlgItem(kIdcListFilePath)) box->widget()->setToolTip(QString::fromUtf8(path.str()));
}

// Lets the user pick an existing list file and puts its path into the box. m_strPath is not
// touched here, it follows when the dialog is closed with OK, so a file picked before Cancel has
// no effect.
void CSelectListSearchFileDlg::OnChoose() {
    CString current;
    GetDlgItemText(kIdcListFilePath, current);
    // Starting at the current path shows its folder with the file chosen.
    QFileDialog dialog(widget(), QString::fromUtf8("置換リストの選択"), QString::fromUtf8(current.str()),
                       QString::fromUtf8(kListFileFilter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // A name typed without an extension is taken as a .lst file.
    dialog.setDefaultSuffix("lst");
    // Keeps the file dialog from renaming, deleting or creating anything; it is there for
    // choosing.
    dialog.setOption(QFileDialog::ReadOnly, true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    // The path is UTF-8 from here on, so the length test counts bytes. The longest path accepted
    // has 259 bytes, which is room for 86 kanji at three bytes each.
    const std::string chosen = dialog.selectedFiles().front().toStdString();
    // A path the box cannot hold would be cut short: it is refused whole.
    if (chosen.size() >= static_cast<size_t>(kListPathBytes)) {
        ShowPathTooLongMessage(GetSafeHwnd(), chosen.c_str(), kListPathBytes);
        return;
    }
    SetDlgItemText(kIdcListFilePath, chosen.c_str());
}

// ---- CPropPageRecg -------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPropPageRecg, CPropertyPage)
    ON_BN_CLICKED(kIdcCamera, OnCameraRecog)
    ON_BN_CLICKED(kIdcRubyStrings, OnRubyStrings)
    ON_BN_CLICKED(kIdcMixedLanguages, OnMixedLanguages)
    ON_BN_CLICKED(kCmdAnalysisSettings, OnAnalysisSettings)
    ON_BN_CLICKED(kIdcErrorAnalysis, OnErrorAnalysis)
    ON_BN_CLICKED(kIdcReplaceList, OnReplaceList)
    ON_BN_CLICKED(kIdcReplaceFile, OnReplaceListFile)
END_MESSAGE_MAP()

CPropPageRecg::CPropPageRecg()
    : CPropertyPage(kRecg, "::/操作設定パネル/「認識」タブ（操作設定パネル）.htm") {}

// The ruby strings, the replace list's path and the language set have no control on this page and
// are missing here on purpose of design: the dialogs behind the buttons write those members
// themselves when they are closed with OK.
void CPropPageRecg::DoDataExchange(CDataExchange* pDX) {
    DDX_CBIndex(pDX, kIdcRubyKind, m_nRubyKind);
    DDX_Check(pDX, kIdcHyphen, m_bHyphenDelete);
    DDX_Check(pDX, kIdcIgnoreFigure, m_bIgnoreFigureText);
    DDX_Check(pDX, kIdcErrorAnalysis, m_bErrorAnalysis);
    DDX_Check(pDX, kIdcReplaceList, m_bReplaceList);
    DDX_Check(pDX, kIdcTextOnPicture, m_bTextOnPicture);
    DDX_Check(pDX, kIdcKeepLayout, m_bKeepLayout);
    DDX_Check(pDX, kIdcTypeface, m_bTypefaceRecog);
    // This block handles the saving direction only; the other direction for the same buttons is in
    // OnInitDialog. An UpdateData(FALSE) at a later time would therefore leave these five buttons
    // as they are.
    if (pDX->m_bSaveAndValidate) {
        // The buttons set by hand: accuracy unless speed is checked.
        m_nEngineLevel = IsDlgButtonChecked(kIdcAccuracy) == BST_CHECKED ? 2 : 1;
        m_bSlantRecog = IsDlgButtonChecked(kIdcSlant) == BST_CHECKED ? 1 : 0;
        m_bCameraRecog = IsDlgButtonChecked(kIdcCamera) == BST_CHECKED ? 1 : 0;
        m_bLowQualityRecog = IsDlgButtonChecked(kIdcLowQuality) == BST_CHECKED ? 1 : 0;
    }
}

BOOL CPropPageRecg::OnInitDialog() {
    // Has to come before the base call, whose exchange selects the ruby kind by its position and
    // needs the entries to be there.
    FillList(*this, kIdcRubyKind, {"かな", "ひらがな", "カタカナ"});
    CPropertyPage::OnInitDialog();
    // A level other than 1 or 2 leaves both buttons unchecked, and the next save then stores 1,
    // the speed level.
    CheckDlgButton(kIdcAccuracy, m_nEngineLevel == 2 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kIdcSpeed, m_nEngineLevel == 1 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kIdcSlant, m_bSlantRecog != 0 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kIdcLowQuality, m_bLowQualityRecog != 0 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kIdcCamera, m_bCameraRecog != 0 ? BST_CHECKED : BST_UNCHECKED);
    // Ruby, hyphens, figure text, analysis and replacing belong to the
    // Japanese engine.
    const bool japanese = m_nEngineMode == kJapaneseEngineMode;
    for (const int id : {kIdcHyphen, kIdcRubyKind, kIdcRubyStrings, kIdcIgnoreFigure, kIdcErrorAnalysis,
                         kIdcReplaceList})
        EnableItem(*this, id, japanese);
    EnableItem(*this, kCmdAnalysisSettings, m_bErrorAnalysis == 1);
    EnableItem(*this, kIdcReplaceFile, japanese && m_bReplaceList == 1);
    // Greys accuracy and speed to match the stored camera setting. It reads the camera box, so it
    // must come after the line that checks it.
    OnCameraRecog();
    return TRUE;
}

// The base call runs the exchange; returning FALSE keeps the sheet on this tab.
BOOL CPropPageRecg::OnKillActive() {
    if (!CPropertyPage::OnKillActive()) return FALSE;
    // The language dialog does not let an empty set through, so 0 can only be the value the page
    // was given. The user then has to open the dialog and choose before leaving the tab.
    if (m_nMixedLanguages == 0) {
        ShowPageMessage(*this, kNoMixedLanguage, MB_ICONEXCLAMATION);
        return FALSE;
    }
    return TRUE;
}

// Camera recognition leaves no choice between accuracy and speed. The greyed buttons keep their
// check, so the stored level survives switching the camera box on and off.
void CPropPageRecg::OnCameraRecog() {
    const bool camera = IsDlgButtonChecked(kIdcCamera) == BST_CHECKED;
    EnableItem(*this, kIdcAccuracy, !camera);
    EnableItem(*this, kIdcSpeed, !camera);
}

void CPropPageRecg::OnErrorAnalysis() {
    EnableItem(*this, kCmdAnalysisSettings, IsDlgButtonChecked(kIdcErrorAnalysis) == BST_CHECKED);
}

void CPropPageRecg::OnReplaceList() {
    EnableItem(*this, kIdcReplaceFile, IsDlgButtonChecked(kIdcReplaceList) == BST_CHECKED);
}

// The dialog works on its own copy of the path; the page's member changes on OK alone. The same
// pattern serves the ruby strings and the languages below.
void CPropPageRecg::OnReplaceListFile() {
    CSelectListSearchFileDlg dialog(this);
    dialog.m_strPath = m_strReplaceListFile;
    if (dialog.DoModal() != IDOK) return;
    m_strReplaceListFile = dialog.m_strPath.str();
}

void CPropPageRecg::OnRubyStrings() {
    CRubyStringsDlg dialog(this);
    dialog.m_strRubyTarget = m_strRubyTarget;
    dialog.m_strRubyStart = m_strRubyStart;
    dialog.m_strRubyEnd = m_strRubyEnd;
    if (dialog.DoModal() != IDOK) return;
    m_strRubyTarget = dialog.m_strRubyTarget.str();
    m_strRubyStart = dialog.m_strRubyStart.str();
    m_strRubyEnd = dialog.m_strRubyEnd.str();
}

// The engine mode goes along with the set, because the dialog greys its boxes by it.
void CPropPageRecg::OnMixedLanguages() {
    CMixedLang dialog(this);
    dialog.m_nLanguages = m_nMixedLanguages;
    dialog.m_nEngineMode = m_nEngineMode;
    if (dialog.DoModal() == IDOK) m_nMixedLanguages = dialog.m_nLanguages;
}

// ---- CMixedLang --------------------------------------------------------------------

CMixedLang::CMixedLang(CWnd* parent) : CDialog(kMixedLangTemplate, parent) {}

// Spreads the set over the boxes, one bit each: a set of 9 (bits 0 and 3) checks English and
// Italian. The boxes are set by hand here and read by hand in OnOK, with no exchange between.
BOOL CMixedLang::OnInitDialog() {
    CDialog::OnInitDialog();
    // The Asian engine reads no European words: the choice is shown, not changed.
    const bool asian = m_nEngineMode == kAsianEngineMode;
    for (int i = 0; i < kMixedLanguageCount; ++i) {
        const UINT id = kIdcFirstMixedLanguage + static_cast<UINT>(i);
        CheckDlgButton(id, (m_nLanguages & (1 << i)) != 0 ? BST_CHECKED : BST_UNCHECKED);
        EnableItem(*this, id, !asian);
    }
    return TRUE;
}

// Builds the set anew from the boxes, so a bit above 10 in the value passed in is dropped. Greyed
// boxes are read as well, which means that OK under the Asian engine hands back the languages that
// were shown.
void CMixedLang::OnOK() {
    int languages = 0;
    for (int i = 0; i < kMixedLanguageCount; ++i)
        if (IsDlgButtonChecked(kIdcFirstMixedLanguage + static_cast<UINT>(i)) == BST_CHECKED) languages |= 1 << i;
    if (languages == 0) {
        win::messageBoxUtf8(GetSafeHwnd(), kNoMixedLanguage, LoadMessageString(kIdsAppTitle).c_str(),
                            MB_OK | MB_ICONEXCLAMATION);
        // Leaving without the base call keeps the dialog open and m_nLanguages as it was.
        return;
    }
    m_nLanguages = languages;
    CDialog::OnOK();
}

// The action is a callable supplied by the owner. If it was not set, the button does nothing.
void CPropPageRecg::OnAnalysisSettings() {
    if (openAnalysisSettings) openAnalysisSettings();
}

// ---- CPropPageLayout -------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPropPageLayout, CPropertyPage)
    ON_BN_CLICKED(kIdcAutoLayout, OnModeClicked)
    ON_BN_CLICKED(kIdcTemplateMatch, OnModeClicked)
    ON_BN_CLICKED(kIdcTemplateRead, OnModeClicked)
    ON_BN_CLICKED(kIdcAutoLanguage, OnAutoLanguage)
    ON_BN_CLICKED(kIdcTemplateBrowse, OnBrowseTemplates)
    ON_CBN_SELCHANGE(kIdcTemplateName, OnTemplateNameChosen)
END_MESSAGE_MAP()

CPropPageLayout::CPropPageLayout()
    : CPropertyPage(kLayout, "::/操作設定パネル/「レイアウト」タブ（操作設定パネル）.htm") {}

// The list of template names is not exchanged. It is just another view of the number box, and the
// number is what gets stored.
void CPropPageLayout::DoDataExchange(CDataExchange* pDX) {
    DDX_Radio(pDX, kIdcAutoLayout, m_nLayoutMode);
    DDX_Text(pDX, kIdcTemplateNumber, m_nTemplateNumber);
    DDX_Check(pDX, kIdcAutoLanguage, m_bAutoLanguage);
    DDX_CBIndex(pDX, kIdcEuropean, m_nEuropeanLanguage);
    DDX_Check(pDX, kIdcIndentBlock, m_bIndentBlock);
    DDX_Check(pDX, kIdcGraphText, m_bGraphTextAsFigure);
    DDX_Check(pDX, kIdcColorArea, m_bColorAreaLayout);
}

BOOL CPropPageLayout::OnInitDialog() {
    // The stored value is the position in this list, so new languages can only go at the end. It
    // is filled first because the base call selects an entry by position.
    FillList(*this, kIdcEuropean,
             {"英語", "ドイツ語", "フランス語", "スペイン語", "イタリア語", "オランダ語", "スウェーデン語", "ノルウェー語",
              "フィンランド語", "デンマーク語", "ポルトガル語"});
    CPropertyPage::OnInitDialog();
    // Reads the number out of its box, so it has to wait until the base call has put the stored
    // one there.
    fillTemplateNames();
    applyRules();
    // Comes after applyRules, which may just have enabled some of these controls. For any engine
    // but the Japanese one they are greyed again, whatever the mode.
    if (m_nEngineMode != kJapaneseEngineMode) {
        for (const int id : {kIdcAutoLayout, kIdcTemplateMatch, kIdcTemplateRead, kIdcTemplateNumber, kIdcTemplateBrowse,
                             kIdcAutoLanguage, kIdcIndentBlock, kIdcEuropean})
            EnableItem(*this, id, false);
    } else {
        OnAutoLanguage();
    }
    return TRUE;
}

// The template controls are of use only when a stored template is read, so automatic layout and
// matching both grey them. The browse button needs chooseTemplate to be set as well.
void CPropPageLayout::applyRules() {
    const bool stored = IsDlgButtonChecked(kIdcTemplateRead) == BST_CHECKED;
    EnableItem(*this, kIdcTemplateNumber, stored);
    EnableItem(*this, kIdcTemplateName, stored);
    EnableItem(*this, kIdcTemplateBrowse, stored && chooseTemplate != nullptr);
}

void CPropPageLayout::OnModeClicked() { applyRules(); }

// The store's names, each with its number, the one of the number shown chosen.
void CPropPageLayout::fillTemplateNames() {
    // Rebuilds the list from empty, since it also runs after browsing. Without a templateNames
    // callable the list is left as it is.
    auto* names = static_cast<CComboBox*>(GetDlgItem(kIdcTemplateName));
    if (names == nullptr || !templateNames) return;
    names->ResetContent();
    CString shown;
    GetDlgItemText(kIdcTemplateNumber, shown);
    // Text that is not a number, or an empty box, reads as 0.
    const int number = std::atoi(shown.str().c_str());
    for (const auto& [slot, name] : templateNames()) {
        const int item = names->AddString(name.c_str());
        // The template's number travels with its entry, because a position in the list says
        // nothing about the slot: templates in slots 2 and 7 would be entries 0 and 1.
        names->SetItemData(item, static_cast<DWORD_PTR>(slot));
        if (slot == number) names->SetCurSel(item);
    }
}

// Copies the chosen entry's number into the number box, and from there the next exchange takes it
// into m_nTemplateNumber.
void CPropPageLayout::OnTemplateNameChosen() {
    auto* names = static_cast<CComboBox*>(GetDlgItem(kIdcTemplateName));
    if (names == nullptr || names->GetCurSel() < 0) return;
    SetDlgItemText(kIdcTemplateNumber, std::to_string(names->GetItemData(names->GetCurSel())).c_str());
}

// Opens the owner's template chooser at the current number. A negative answer means that nothing
// was chosen and leaves the page untouched.
void CPropPageLayout::OnBrowseTemplates() {
    if (!chooseTemplate) return;
    CString shown;
    GetDlgItemText(kIdcTemplateNumber, shown);
    const int chosen = chooseTemplate(std::atoi(shown.str().c_str()));
    if (chosen < 0) return;
    SetDlgItemText(kIdcTemplateNumber, std::to_string(chosen).c_str());
    // Fetches the names again and selects the one that belongs to the new number, so the two boxes
    // agree.
    fillTemplateNames();
}

void CPropPageLayout::OnAutoLanguage() {
    const bool on = IsDlgButtonChecked(kIdcAutoLanguage) == BST_CHECKED;
    EnableItem(*this, kIdcEuropean, on);
    if (on) EnableItem(*this, kIdcEuropeanLabel, true);
}

// ---- CPropPageScanner ------------------------------------------------------------

CPropPageScanner::CPropPageScanner(const SettingsStore* profile)
    : CPropertyPage(kScanner, "::/操作設定パネル/「スキャナ」タブ（操作設定パネル）.htm"), m_profile(profile) {}

// The name goes through a CString and is copied back when saving. Colour correction has no line
// here: OnInitDialog sets its box and OnOK reads it.
void CPropPageScanner::DoDataExchange(CDataExchange* pDX) {
    CString name = m_strImageName;
    DDX_Text(pDX, kIdcImageName, name);
    if (pDX->m_bSaveAndValidate) m_strImageName = name.str();
    DDX_Radio(pDX, kIdcRotateNone, m_nRotation);
    DDX_Radio(pDX, kIdcDeskewNone, m_nDeskew);
    DDX_CBIndex(pDX, kIdcDisplayScale, m_nDisplayScale);
    DDX_CBIndex(pDX, kIdcNoise, m_nNoiseRemoval);
    DDX_Check(pDX, kIdcExtractReverse, m_bExtractReverse);
    DDX_Check(pDX, kIdcExtractPhoto, m_bExtractPhoto);
    DDX_Radio(pDX, kIdcManualRead, m_nReadMode);
    DDX_Check(pDX, kIdcAdfContinuous, m_bAdfContinuous);
    DDX_Check(pDX, kIdcAutoColor, m_bAutoColorAdjust);
}

BOOL CPropPageScanner::OnInitDialog() {
    FillList(*this, kIdcDisplayScale, kDisplayScales);
    FillList(*this, kIdcNoise, kNoiseLevels);
    // The history goes in before the base call, which then puts the current name into the edit.
    // Without a profile the list stays empty but the length limit still applies.
    if (auto* names = static_cast<CComboBox*>(GetDlgItem(kIdcImageName))) {
        if (m_profile != nullptr) fillNameHistory(*names, *m_profile, kScanNameHistory);
        if (QLineEdit* edit = nameEdit(*names)) edit->setMaxLength(kImageNameChars);
    }
    CPropertyPage::OnInitDialog();
    CheckDlgButton(kIdcColorCorrection, m_bColorCorrection == 1 ? BST_CHECKED : BST_UNCHECKED);
    // Scanning here is always by hand (no automatic feeder modes).
    for (const int id : {kIdcManualRead, kIdcAutoRead, kIdcAdfContinuous}) EnableItem(*this, id, false);
    return TRUE;
}

// The base call must come first: its exchange brings the typed name into m_strImageName, which is
// what gets checked.
BOOL CPropPageScanner::OnKillActive() {
    if (!CPropertyPage::OnKillActive()) return FALSE;
    return AcceptFileName(*this, kIdcImageName, m_strImageName, "画像名が指定されていません。\n画像名を入力してください。")
               ? TRUE
               : FALSE;
}

// The history is written here and not when the tab is left, so a name the user abandons with
// Cancel does not enter it. The name was refreshed and checked by OnKillActive, which a property
// sheet runs before OnOK.
void CPropPageScanner::OnOK() {
    m_bColorCorrection = IsDlgButtonChecked(kIdcColorCorrection) == BST_CHECKED ? 1 : 0;
    if (auto* names = static_cast<CComboBox*>(GetDlgItem(kIdcImageName)); names != nullptr && m_profile != nullptr)
        storeNameHistory(*names, *m_profile, kScanNameHistory, m_strImageName);
}

// ---- CPropPageFileRD ---------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPropPageFileRD, CPropertyPage)
    ON_BN_CLICKED(kIdcFileCamera, OnCameraCorrection)
END_MESSAGE_MAP()

CPropPageFileRD::CPropPageFileRD()
    : CPropertyPage(kFileRead, "::/操作設定パネル/「ファイル読込」タブ（操作設定パネル）.htm") {}

// Finds the list position of a resolution: 300 gives 1. One that is not in the list, say 350,
// gives 2, so it is shown as 400 and is stored as 400 at the next save.
int CPropPageFileRD::DpiEntry(int dpi) {
    const auto* found = std::find(std::begin(kFileDpis), std::end(kFileDpis), dpi);
    return found != std::end(kFileDpis) ? static_cast<int>(found - std::begin(kFileDpis)) : kFileDpiOther;
}

// The way back from the position. Out of range, such as -1 when nothing is selected, also gives
// 400, so the table is not read outside its bounds.
int CPropPageFileRD::DpiOfEntry(int entry) {
    return entry >= 0 && entry < static_cast<int>(std::size(kFileDpis)) ? kFileDpis[entry] : kFileDpis[kFileDpiOther];
}

void CPropPageFileRD::DoDataExchange(CDataExchange* pDX) {
    DDX_CBIndex(pDX, kIdcFileColor, m_nColorMode);
    // The list works with positions while the member holds the resolution itself. The local is
    // loaded on every call, goes to the control or is overwritten by it, and is turned back below
    // when saving.
    int dpiEntry = DpiEntry(m_nDpi);
    DDX_CBIndex(pDX, kIdcFileDpi, dpiEntry);
    DDX_Radio(pDX, kIdcFileRotateNone, m_nRotation);
    DDX_Radio(pDX, kIdcFileDeskewNone, m_nDeskew);
    DDX_CBIndex(pDX, kIdcFileDisplayScale, m_nDisplayScale);
    DDX_CBIndex(pDX, kIdcFileNoise, m_nNoiseRemoval);
    DDX_Check(pDX, kIdcFileEnlarge, m_bEnlarge);
    DDX_Check(pDX, kIdcFileCamera, m_bCameraCorrection);
    DDX_Check(pDX, kIdcFileShake, m_bShakeCorrection);
    DDX_Check(pDX, kIdcFileExtractReverse, m_bExtractInverted);
    DDX_Check(pDX, kIdcFileExtractPhoto, m_bExtractPhotos);
    DDX_Check(pDX, kIdcFileAutoColor, m_bAutoColorAdjust);
    // The two options are single bits of one number, but the exchange of a check box needs an int
    // of 0 or 1, hence these two locals.
    int colour = (m_nCameraOptions & kCameraColourCorrection) != 0 ? 1 : 0;
    int border = (m_nCameraOptions & kCameraPaperBorder) != 0 ? 1 : 0;
    DDX_Check(pDX, kIdcFileColourCorrection, colour);
    DDX_Check(pDX, kIdcFilePaperBorder, border);
    if (pDX->m_bSaveAndValidate) {
        m_nDpi = DpiOfEntry(dpiEntry);
        // Only the two bits are the page's; any other bit passes through.
        m_nCameraOptions = (m_nCameraOptions & ~(kCameraColourCorrection | kCameraPaperBorder)) |
                           (colour != 0 ? kCameraColourCorrection : 0) | (border != 0 ? kCameraPaperBorder : 0);
    }
}

BOOL CPropPageFileRD::OnInitDialog() {
    FillList(*this, kIdcFileColor, {"白黒", "256色", "フルカラー"});
    // These texts must match kFileDpis in number and order, because the position chosen here is
    // looked up there.
    FillList(*this, kIdcFileDpi, {"200", "300", "400", "600"});
    FillList(*this, kIdcFileDisplayScale, kDisplayScales);
    FillList(*this, kIdcFileNoise, kNoiseLevels);
    CPropertyPage::OnInitDialog();
    OnCameraCorrection();
    return TRUE;
}

void CPropPageFileRD::OnCameraCorrection() {
    // Camera correction straightens and cleans the page itself: the page's
    // own straightening, noise and colour adjustment step aside (keeping
    // their values) and the camera's options come forward.
    const bool camera = IsDlgButtonChecked(kIdcFileCamera) == BST_CHECKED;
    for (const int id : {kIdcFileAutoColor, kIdcFileDeskewNone, kIdcFileDeskewWhole, kIdcFileDeskewSpread, kIdcFileNoise})
        EnableItem(*this, id, !camera);
    for (const int id : {kIdcFileShake, kIdcFilePaperBorder, kIdcFileColourCorrection}) EnableItem(*this, id, camera);
}

// ---- CAutoSetDlg ----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CAutoSetDlg, CPropertyPage)
    ON_BN_CLICKED(kIdcFromScanner, OnFlowClicked)
    ON_BN_CLICKED(kIdcFromFile, OnFlowClicked)
    ON_BN_CLICKED(kIdcUntilCapture, OnFlowClicked)
    ON_BN_CLICKED(kIdcUntilLayout, OnFlowClicked)
    ON_BN_CLICKED(kIdcUntilRecognition, OnFlowClicked)
    ON_BN_CLICKED(kIdcUntilSave, OnFlowClicked)
END_MESSAGE_MAP()

CAutoSetDlg::CAutoSetDlg()
    : CPropertyPage(kAutoSet, "::/操作設定パネル/「連続自動処理」タブ（操作設定パネル）.htm") {}

// The four steps are separate flags in the settings but one radio group on the page, so they are
// converted here by hand. Both loops pair the pointer table with kStepButtons by index; the two
// must keep the same order.
void CAutoSetDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Check(pDX, kIdcShowPanel, m_bShowPanel);
    DDX_Check(pDX, kIdcFromScanner, m_bFromScanner);
    DDX_Check(pDX, kIdcFromFile, m_bFromFile);
    int* const steps[] = {&m_bUntilCapture, &m_bUntilLayout, &m_bUntilRecognition, &m_bUntilSave};
    if (!pDX->m_bSaveAndValidate) {
        // Flags stored together show as the earliest of them: it is where
        // the run stops.
        const auto first = std::find_if(std::begin(steps), std::end(steps), [](const int* flag) { return *flag != 0; });
        // With both layout and save set, the layout button alone is checked, and the next save
        // stores layout as 1 and save as 0. With no flag set the search ends at the end of the
        // table and no button is checked.
        for (size_t i = 0; i < std::size(steps); ++i)
            CheckDlgButton(kStepButtons[i], steps + i == first ? BST_CHECKED : BST_UNCHECKED);
        return;
    }
    for (size_t i = 0; i < std::size(steps); ++i) *steps[i] = IsDlgButtonChecked(kStepButtons[i]) == BST_CHECKED ? 1 : 0;
}

// The fallbacks change the members before the base call, since its exchange checks the buttons
// from them. Done afterwards, the page would show a step that the engine does not offer.
BOOL CAutoSetDlg::OnInitDialog() {
    // Steps the engine cannot take fall back to the one before: the
    // multilingual engine has no layout step of its own and saves nothing,
    // the Asian-language engine saves nothing.
    if (m_nEngineMode == kMultilingualEngineMode || m_nEngineMode == kAsianEngineMode) {
        // Example for the Asian engine: stored as running up to saving, it opens with recognition
        // chosen, and that is also what is saved.
        if (m_bUntilSave != 0) {
            m_bUntilSave = 0;
            m_bUntilRecognition = 1;
        }
    }
    if (m_nEngineMode == kMultilingualEngineMode && m_bUntilLayout != 0) {
        m_bUntilLayout = 0;
        m_bUntilCapture = 1;
    }
    CPropertyPage::OnInitDialog();
    if (m_nEngineMode == kMultilingualEngineMode)
        for (const int id : {kIdcConnectorCaptureLayout, kIdcUntilLayout}) EnableItem(*this, id, false);
    if (m_nEngineMode == kMultilingualEngineMode || m_nEngineMode == kAsianEngineMode)
        for (const int id : {kIdcConnectorRecognitionSave, kIdcUntilSave}) EnableItem(*this, id, false);
    const std::pair<int, const char*> tips[] = {
        {kIdcFromScanner, "スキャナから読み込みます"},   {kIdcFromFile, "ファイルから読み込みます"},
        {kIdcUntilCapture, "画像取り込みまで行います"}, {kIdcUntilLayout, "レイアウト処理まで行います"},
        {kIdcUntilRecognition, "認識まで行います"},     {kIdcUntilSave, "ファイル保存まで行います"},
    };
    for (const auto& [id, tip] : tips)
        if (CWnd* item = GetDlgItem(id)) item->widget()->setToolTip(QString::fromUtf8(tip));
    // Reads the buttons, not the members, so it has to follow the base call.
    showPictures();
    return TRUE;
}

// A source or step button: the controls are read back and the flow redrawn.
void CAutoSetDlg::OnFlowClicked() {
    UpdateData(TRUE);
    showPictures();
}

// Redraws the whole flow from the buttons' state. The source pictures come as a pair: whatever is
// not the scanner counts as the file.
void CAutoSetDlg::showPictures() {
    const bool scanner = IsDlgButtonChecked(kIdcFromScanner) == BST_CHECKED;
    showPicture(*this, kIdcFromScanner, scanner ? kBitmapScannerChosen : kBitmapScanner);
    showPicture(*this, kIdcFromFile, scanner ? kBitmapFile : kBitmapFileChosen);

    const auto* chosen = std::find_if(std::begin(kStepButtons), std::end(kStepButtons),
                                      [this](int id) { return IsDlgButtonChecked(id) == BST_CHECKED; });
    // With no step checked there is nothing to measure the others against; their pictures and the
    // connectors stay as they are.
    if (chosen == std::end(kStepButtons)) return;
    const int chosenStep = static_cast<int>(chosen - std::begin(kStepButtons));
    for (int step = kStepCapture; step <= kStepSave; ++step) {
        // With recognition chosen (step 2), capture and layout get the filled picture, recognition
        // the chosen one and save its own framed one. Connectors 0 and 1, which lead up to step 2,
        // are dark, and connector 2 is grey.
        const int icon = step == chosenStep ? kIconStepChosen
                         : step < chosenStep ? kIconStepBefore
                         : step == kStepSave ? kIconSaveNotChosen
                                             : kIconStepAfter;
        showPicture(*this, kStepButtons[step], icon);
    }
    // Both tables follow the order of kConnectors and share its index.
    constexpr int kInactive[] = {kBitmapCaptureLayout, kBitmapLayoutRecognition, kBitmapRecognitionSave};
    constexpr int kActive[] = {kBitmapCaptureLayoutActive, kBitmapLayoutRecognitionActive, kBitmapRecognitionSaveActive};
    for (int connector = 0; connector < static_cast<int>(std::size(kConnectors)); ++connector)
        showPicture(*this, kConnectors[connector], connector < chosenStep ? kActive[connector] : kInactive[connector]);
}

// ---- CPropPageFileSV ------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPropPageFileSV, CPropertyPage)
    ON_BN_CLICKED(kIdcSaveManual, OnSaveModeClicked)
    ON_BN_CLICKED(kIdcSaveAuto, OnSaveModeClicked)
    ON_BN_CLICKED(kIdcNamePerImage, OnNamingClicked)
    ON_BN_CLICKED(kIdcNameNumbered, OnNamingClicked)
    ON_BN_CLICKED(kIdcNameOneFile, OnNamingClicked)
    ON_BN_CLICKED(kIdcNameFirstLine, OnNamingClicked)
    ON_CBN_SELCHANGE(kIdcSaveFileKind, OnFileKindChanged)
    ON_BN_CLICKED(kIdcSaveFolderChange, OnChangeFolder)
END_MESSAGE_MAP()

CPropPageFileSV::CPropPageFileSV(const SettingsStore* profile)
    : CPropertyPage(kFileSave, "::/操作設定パネル/「ファイル保存」タブ（操作設定パネル）.htm"), m_profile(profile) {}

// The folder is sent to its box but not taken back from it: m_strFolder changes in OnChangeFolder
// alone. The file type is read here when saving, while OnInitDialog does the selecting.
void CPropPageFileSV::DoDataExchange(CDataExchange* pDX) {
    DDX_Radio(pDX, kIdcSaveManual, m_nSaveMode);
    DDX_Radio(pDX, kIdcNamePerImage, m_nFileNaming);
    CString name = m_strFileName;
    DDX_Text(pDX, kIdcSaveFileName, name);
    CString folder = m_strFolder;
    DDX_Text(pDX, kIdcSaveFolder, folder);
    if (pDX->m_bSaveAndValidate) {
        m_strFileName = name.str();
        // Not a number reads as 0.
        CString typed;
        GetDlgItemText(kIdcSaveAreaNumber, typed);
        bool number = false;
        // The whole text has to be a number: " 12 " gives 12, but "3a" and an empty box give 0.
        const int area = QString::fromStdString(typed.str()).trimmed().toInt(&number);
        m_nTextAreaNumber = number ? area : 0;
        // Stored as the format's own code, not as a position, because the list can be one entry
        // shorter when the PDF printer is absent.
        if (auto* kinds = static_cast<CComboBox*>(GetDlgItem(kIdcSaveFileKind))) m_nFileKind = SelectedItemData(*kinds);
    } else {
        SetDlgItemText(kIdcSaveAreaNumber, std::to_string(m_nTextAreaNumber).c_str());
    }
}

BOOL CPropPageFileSV::OnInitDialog() {
    auto* names = static_cast<CComboBox*>(GetDlgItem(kIdcSaveFileName));
    if (names != nullptr) {
        if (QLineEdit* edit = nameEdit(*names)) edit->setMaxLength(kSaveFileNameBytes);
        if (m_profile != nullptr) fillNameHistory(*names, *m_profile, kSaveNameHistory);
    }
    // Has to be complete before the type is selected below. Each entry carries its format code as
    // item data.
    if (auto* kinds = static_cast<CComboBox*>(GetDlgItem(kIdcSaveFileKind))) {
        // The PDF printer's type only while the printer is installed.
        const bool printer = pdfPrinterFound();
        for (const int kind : document::OfferedFormats(document::FormatList::kAutoSave))
            if (kind != kPdfPrinterKind || printer)
                kinds->SetItemData(kinds->AddString(document::FormatNameIn(document::FormatList::kAutoSave, kind).c_str()),
                                   static_cast<DWORD_PTR>(kind));
    }
    CPropertyPage::OnInitDialog();
    if (auto* kinds = static_cast<CComboBox*>(GetDlgItem(kIdcSaveFileKind))) SelectByItemData(*kinds, m_nFileKind);
    // Comes before the naming rule that follows, because in manual mode this call greys the name
    // and number boxes and would otherwise undo it.
    OnSaveModeClicked();
    // The naming decides the name and number boxes, in manual mode too.
    EnableItem(*this, kIdcSaveFileName, m_nFileNaming == 1 || m_nFileNaming == 2);
    // A region number matters just for naming 3, where the first line of the text becomes the file
    // name.
    EnableItem(*this, kIdcSaveAreaNumber, m_nFileNaming == 3);
    // The other engines save nothing of their own here.
    if (m_nEngineMode == kMultilingualEngineMode || m_nEngineMode == kAsianEngineMode)
        for (const int id : {kIdcSaveManual, kIdcSaveAuto, kIdcSaveFileName, kIdcSaveFileKind, kIdcNamePerImage,
                             kIdcNameNumbered, kIdcNameOneFile, kIdcNameFirstLine, kIdcSaveFolder, kIdcSaveFolderChange,
                             kIdcSaveAreaNumber})
            EnableItem(*this, id, false);
    return TRUE;
}

// Manual saving needs neither type nor naming, so all of it is greyed. Going back to automatic
// cannot simply enable everything: the name and number boxes depend on the naming, which
// applyNamingRule sorts out.
void CPropPageFileSV::OnSaveModeClicked() {
    const bool automatic = IsDlgButtonChecked(kIdcSaveAuto) == BST_CHECKED;
    for (const int id : {kIdcSaveFileKind, kIdcNamePerImage, kIdcNameNumbered, kIdcNameOneFile, kIdcNameFirstLine})
        EnableItem(*this, id, automatic);
    if (automatic) {
        applyNamingRule();
    } else {
        EnableItem(*this, kIdcSaveFileName, false);
        EnableItem(*this, kIdcSaveAreaNumber, false);
    }
}

void CPropPageFileSV::OnNamingClicked() { applyNamingRule(); }

// The given name is used by the numbered and the single-file naming; the first-line naming uses
// the region number, and naming by image needs neither box.
void CPropPageFileSV::applyNamingRule() {
    const bool perImage = IsDlgButtonChecked(kIdcNamePerImage) == BST_CHECKED;
    const bool firstLine = IsDlgButtonChecked(kIdcNameFirstLine) == BST_CHECKED;
    EnableItem(*this, kIdcSaveFileName, !perImage && !firstLine);
    EnableItem(*this, kIdcSaveAreaNumber, firstLine);
}

// Looks for the printer again at the moment its type is chosen, since the list reflects what was
// found when the page opened.
void CPropPageFileSV::OnFileKindChanged() {
    auto* kinds = static_cast<CComboBox*>(GetDlgItem(kIdcSaveFileKind));
    if (kinds == nullptr || SelectedItemData(*kinds) != kPdfPrinterKind || pdfPrinterFound()) return;
    win::messageBoxUtf8(GetSafeHwnd(),
                        "pdfFactoryがインストールされていません。\nこの形式で保存するためにはpdfFactoryがインストールされている必要があります。",
                        LoadMessageString(kIdsAppTitle).c_str(), MB_OK | MB_ICONEXCLAMATION);
    // m_nFileKind is renewed when the page saves, not at each choice, so the list returns to the
    // type last stored and not to the one shown just before.
    SelectByItemData(*kinds, m_nFileKind);
}

void CPropPageFileSV::OnChangeFolder() {
    std::string start = m_strFolder;
    // The folder browser is given the path without its closing slash: "/home/scan/" becomes
    // "/home/scan".
    if (!start.empty() && start.back() == '/') start.pop_back();
    char chosen[MAX_PATH] = {};
    const int result = AfxBrowseForFolder(GetSafeHwnd(), "自動保存フォルダを指定して下さい。", nullptr, start.c_str(),
                                          chosen, sizeof chosen);
    if (result == kFolderBrowseFailed) {
        win::messageBoxUtf8(GetSafeHwnd(), "フォルダを設定できません。", LoadMessageString(kIdsAppTitle).c_str(),
                            MB_OK | MB_ICONSTOP);
        return;
    }
    // Past this point a folder was really chosen. Cancelling ends here silently, while a failure
    // has been reported above.
    if (result != kFolderChosen) return;
    // The folder and the name make the saved file's path, which must fit
    // its stored field.
    CString name;
    GetDlgItemText(kIdcSaveFileName, name);
    // A folder of 250 bytes goes with a name of 10 (260 in all), but with a name of 11 it is
    // refused. The name is taken from the box, so one typed a moment ago counts even though it is
    // not stored yet.
    if (name.str().size() + std::strlen(chosen) >= kSaveFolderBytes) {
        win::messageBoxUtf8(GetSafeHwnd(), "パス名が長すぎます", LoadMessageString(kIdsAppTitle).c_str(), MB_OK | MB_ICONSTOP);
        SetDlgItemText(kIdcSaveFolder, m_strFolder.c_str());
        return;
    }
    // Member and box are set together, as the exchange does not read the box back.
    m_strFolder = chosen;
    SetDlgItemText(kIdcSaveFolder, chosen);
}

BOOL CPropPageFileSV::OnKillActive() {
    if (!CPropertyPage::OnKillActive()) return FALSE;
    // Only a name the naming uses is checked, also in manual mode.
    if (IsDlgButtonChecked(kIdcNamePerImage) == BST_CHECKED || IsDlgButtonChecked(kIdcNameFirstLine) == BST_CHECKED)
        return TRUE;
    // The base call above has just copied the typed name into m_strFileName, so the current text
    // is checked.
    return AcceptFileName(*this, kIdcSaveFileName, m_strFileName, kNoFileNameMessage) ? TRUE : FALSE;
}

// Records the typed name whatever the naming is, even if the chosen naming does not use it. Like
// the scanner page, it waits for OK.
void CPropPageFileSV::OnOK() {
    auto* names = static_cast<CComboBox*>(GetDlgItem(kIdcSaveFileName));
    if (names == nullptr) return;
    if (m_profile != nullptr) storeNameHistory(*names, *m_profile, kSaveNameHistory, m_strFileName);
}

// ---- CCloudWatch ----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CCloudWatch, CPropertyPage)
    ON_CBN_SELCHANGE(kIdcWatchCloud, OnCloudChanged)
    ON_CBN_SELCHANGE(kIdcWatchFileKind, OnFileKindChanged)
    ON_BN_CLICKED(kIdcWatchShowLog, OnShowLog)
    ON_BN_CLICKED(kIdcWatchClearLog, OnClearLog)
END_MESSAGE_MAP()

CCloudWatch::CCloudWatch()
    : CPropertyPage(kCloudWatchPage, "::/操作設定パネル/「クラウド監視」タブ（操作設定パネル）.htm") {}

// The folders go out to their boxes but are not read back. The service and the file type are
// missing here because their change handlers keep the members up to date.
void CCloudWatch::DoDataExchange(CDataExchange* pDX) {
    DDX_Check(pDX, kIdcWatchMinimize, m_bMinimizeAtStart);
    DDX_Check(pDX, kIdcWatchToTray, m_bMinimizeToTray);
    DDX_Check(pDX, kIdcWatchShowPanel, m_bShowPanelAtStart);
    DDX_Check(pDX, kIdcWatchWriteLog, m_bWriteLog);
    DDX_Check(pDX, kIdcWatchPdfInput, m_bPdfInput);
    DDX_Check(pDX, kIdcWatchCamera, m_bCameraImages);
    if (!pDX->m_bSaveAndValidate) {
        SetDlgItemText(kIdcWatchInputFolder, m_strInputFolder.c_str());
        SetDlgItemText(kIdcWatchOutputFolder, m_strOutputFolder.c_str());
    }
}

BOOL CCloudWatch::OnInitDialog() {
    auto* clouds = static_cast<CComboBox*>(GetDlgItem(kIdcWatchCloud));
    auto* kinds = static_cast<CComboBox*>(GetDlgItem(kIdcWatchFileKind));
    CPropertyPage::OnInitDialog();
    if (clouds == nullptr || kinds == nullptr) return TRUE;
    // Offers a service only when its code is among m_loadedServices, which the owner must fill
    // beforehand. The code is kept as item data, since leaving out a service shifts the positions.
    for (const auto& [code, name] : kWatchedServices)
        if (std::find(m_loadedServices.begin(), m_loadedServices.end(), code) != m_loadedServices.end())
            clouds->SetItemData(clouds->AddString(name), static_cast<DWORD_PTR>(code));
    // If the stored service is not on offer, the first one in the list takes its place, in the
    // member too. With no service at all the user is told so, and m_nCloudId keeps its value.
    if (!SelectByItemData(*clouds, m_nCloudId)) {
        if (clouds->GetCount() == 0) {
            win::messageBoxUtf8(GetSafeHwnd(), "監視するクラウドがインストールされていません",
                                LoadMessageString(kIdsAppTitle).c_str(), MB_OK);
        } else {
            clouds->SetCurSel(0);
            m_nCloudId = SelectedItemData(*clouds);
        }
    }
    FillSaveKinds(*kinds, document::FormatList::kWatching);
    if (!SelectByItemData(*kinds, m_nFileKind)) kinds->SetCurSel(0);
    // Read back from the list, because the stored type may not be among those offered and the
    // first entry was then taken.
    m_nFileKind = SelectedItemData(*kinds);
    if (clouds->GetCount() > 0) computeFolders();
    return TRUE;
}

void CCloudWatch::OnCloudChanged() {
    if (auto* clouds = static_cast<CComboBox*>(GetDlgItem(kIdcWatchCloud))) m_nCloudId = SelectedItemData(*clouds);
    computeFolders();
}

void CCloudWatch::OnFileKindChanged() {
    if (auto* kinds = static_cast<CComboBox*>(GetDlgItem(kIdcWatchFileKind))) m_nFileKind = SelectedItemData(*kinds);
}

// The watched images come into "InImage" and the results go to "Result",
// both in a folder of the program's name inside the service's own folder.
void CCloudWatch::computeFolders() {
    // The name shown in the list is the key handed to serviceFolder, so changing a name in
    // kWatchedServices changes the lookup as well. With no service selected or no callable set,
    // the folders stay as they were.
    auto* clouds = static_cast<CComboBox*>(GetDlgItem(kIdcWatchCloud));
    if (clouds == nullptr || clouds->GetCurSel() < 0 || !serviceFolder) return;
    CString service;
    clouds->GetLBText(clouds->GetCurSel(), service);
    // The program's name is appended directly, so serviceFolder has to return a path that ends in
    // a separator. From "/home/u/Dropbox/" and a program named Reader comes
    // "/home/u/Dropbox/Reader/InImage".
    const std::string base = serviceFolder(service.str().c_str()) + m_strProgramName;
    m_strInputFolder = base + "/InImage";
    m_strOutputFolder = base + "/Result";
    SetDlgItemText(kIdcWatchInputFolder, m_strInputFolder.c_str());
    SetDlgItemText(kIdcWatchOutputFolder, m_strOutputFolder.c_str());
}

void CCloudWatch::OnShowLog() {
    if (!showLog) return;
    // Override cursors are stacked, so this call has to be matched by exactly one restore.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    showLog();
    QApplication::restoreOverrideCursor();
}

// Cancel is the default button, so that pressing Enter by habit does not erase the log.
void CCloudWatch::OnClearLog() {
    if (win::messageBoxUtf8(GetSafeHwnd(), "ログファイルを消去します。よろしいですか？", LoadMessageString(kIdsAppTitle).c_str(),
                            MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) != IDOK)
        return;
    // If clearing fails or no callable was set, the log buttons stay usable; they are greyed only
    // once the log is gone.
    if (!clearLog || !clearLog()) return;
    EnableItem(*this, kIdcWatchShowLog, false);
    EnableItem(*this, kIdcWatchClearLog, false);
}

// ---- CPropPageDispCapture ------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPropPageDispCapture, CPropertyPage)
    ON_BN_CLICKED(kIdcCaptureImage, OnModeClicked)
    ON_BN_CLICKED(kIdcCaptureRecognise, OnModeClicked)
END_MESSAGE_MAP()

CPropPageDispCapture::CPropPageDispCapture()
    : CPropertyPage(kCapture, "::/操作設定パネル/「画面読込」タブ（操作設定パネル）.htm") {}

void CPropPageDispCapture::DoDataExchange(CDataExchange* pDX) {
    DDX_Radio(pDX, kIdcCaptureImage, m_nCaptureMode);
    DDX_Check(pDX, kIdcCaptureEnlarge, m_bEnlarge);
    // The group's buttons in the order of the stored target.
    constexpr int kTargets[] = {kIdcTargetWindow, kIdcTargetClipboard, kIdcTargetWord, kIdcTargetExcel};
    if (pDX->m_bSaveAndValidate) {
        // If no target is checked, the member keeps the value it had.
        for (int target = 0; target < static_cast<int>(std::size(kTargets)); ++target)
            if (IsDlgButtonChecked(kTargets[target]) == BST_CHECKED) m_nCaptureTarget = target;
    } else {
        // A stored number outside 0 to 3 is shown as the window. The range is tested before the
        // number is compared with the buttons, so that one of them is checked in any case.
        const int target = m_nCaptureTarget >= 0 && m_nCaptureTarget < static_cast<int>(std::size(kTargets)) ? m_nCaptureTarget : 0;
        for (int i = 0; i < static_cast<int>(std::size(kTargets)); ++i)
            CheckDlgButton(kTargets[i], i == target ? BST_CHECKED : BST_UNCHECKED);
    }
}

BOOL CPropPageDispCapture::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    if (m_nEngineMode == kAsianEngineMode)
        for (const int id : {kIdcCaptureImage, kIdcCaptureRecognise}) EnableItem(*this, id, false);
    applyTargetRules();
    return TRUE;
}

void CPropPageDispCapture::OnModeClicked() { applyTargetRules(); }

// Depends on the engine, on the reading mode and on which office programs are available. It reads
// the mode from the buttons, so OnInitDialog calls it after the base call has set them.
void CPropPageDispCapture::applyTargetRules() {
    if (m_nEngineMode == kAsianEngineMode) {
        for (const int id : {kIdcTargetWindow, kIdcTargetClipboard, kIdcTargetWord, kIdcTargetExcel})
            EnableItem(*this, id, false);
        return;
    }
    EnableItem(*this, kIdcTargetWindow, true);
    EnableItem(*this, kIdcTargetClipboard, true);
    // An image goes to the office programs by the clipboard whatever is
    // registered; recognised text needs the program itself.
    if (IsDlgButtonChecked(kIdcCaptureImage) == BST_CHECKED) return;
    for (const auto& [id, available] : {std::pair{kIdcTargetWord, m_bWordAvailable}, std::pair{kIdcTargetExcel, m_bExcelAvailable}}) {
        // A target that cannot be used must not stay checked once it is greyed. If Word was chosen
        // but is not available, the check moves to the window, and the next save stores target 0
        // instead of 2.
        if (!available && IsDlgButtonChecked(id) == BST_CHECKED) {
            CheckDlgButton(id, BST_UNCHECKED);
            CheckDlgButton(kIdcTargetWindow, BST_CHECKED);
        }
        EnableItem(*this, id, available);
    }
}

// ---- CPropPageKaiseki ---------------------------------------------------------------

CPropPageKaiseki::CPropPageKaiseki() : CPropertyPage(kKaiseki) {}

// The three English modes are radio buttons on the page but three separate flags in the settings,
// so each is exchanged like a check box and not as the position within a group.
void CPropPageKaiseki::DoDataExchange(CDataExchange* pDX) {
    DDX_Check(pDX, kIdcDelimPeriod, m_bDelimPeriod);
    DDX_Check(pDX, kIdcDelimFullStop, m_bDelimFullStop);
    DDX_Check(pDX, kIdcDelimQuestion, m_bDelimQuestion);
    DDX_Check(pDX, kIdcDelimSpace, m_bDelimSpace);
    DDX_Check(pDX, kIdcDelimExclamation, m_bDelimExclamation);
    DDX_Check(pDX, kIdcDelimNewLine, m_bDelimNewLine);
    DDX_Text(pDX, kIdcDelimOther, m_strDelimOther);
    DDX_Check(pDX, kIdcInteractive, m_bEnglishInteractive);
    DDX_Check(pDX, kIdcBatch, m_bEnglishBatch);
    DDX_Check(pDX, kIdcBatchReplace, m_bEnglishBatchReplace);
    DDX_CBIndex(pDX, kIdcErrorColor, m_nErrorColor);
    DDX_CBIndex(pDX, kIdcNormalColor, m_nNormalColor);
}

// The colours have to be in both lists before the base call selects them by position.
BOOL CPropPageKaiseki::OnInitDialog() {
    FillList(*this, kIdcErrorColor, kAnalysisColours);
    FillList(*this, kIdcNormalColor, kAnalysisColours);
    return CPropertyPage::OnInitDialog();
}

}  // namespace varnel
