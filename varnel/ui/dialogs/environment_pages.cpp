/*
 * Defines the pages of a settings window, each built from a static table of controls and moving
 * its values between members and controls. The members carry the values both ways, so they must be
 * set before a page opens. Pages with lists fill them in OnInitDialog before calling the base
 * class, because that call loads the members through DoDataExchange and a position can't be
 * selected in an empty list. Pages whose controls depend on each other then grey out what the
 * current choices exclude, and their click and selection handlers do it again. The PDF passwords,
 * the image slider and the cloud base name bypass the plain exchange and have their own rules for
 * taking a value.
 */
#include "ui/dialogs/environment_pages.h"

#include <initializer_list>
#include <iterator>

#include "base/vocabulary.h"  // for engine modes
#include "codepage.h"                 // for win::utf8ToSjis
#include "msgbox.h"                   // for win::messageBoxUtf8
#include "ui/dialogs/settings_page_helpers.h"

namespace varnel {
namespace {

using namespace settings_pages;

// ---- 読込::PDF ----------------------------------------------------------------

enum ReadPdfControl : UINT { kIdcReadDpi = 1691 };

const DialogItemTemplate kReadPdfItems[] = {
    {WC_STATIC, kLabel, "読み込みDPI(&D):", kChild | SS_LEFT, 7, 9, 70, 8},
    {WC_COMBOBOX, kIdcReadDpi, "", kCombo, 80, 7, 60, 60},
};
const DialogTemplate kReadPdf = {kPageStyle, "読込::PDF", kPageFont, 9, 0, 0, 250, 60, kReadPdfItems};
constexpr int kReadDpis[] = {200, 300, 400};

// ---- 認識::半角文字出力 -------------------------------------------------------

// The symbol boxes of the flags 1 to 38, in flag order.
constexpr int kHalfWidthControls[] = {
    1122, 1123, 1124, 1125, 1128, 1074, 1075, 1076, 1077, 1078, 1079, 1080, 1081, 1082, 1083, 1084, 1085, 1086, 1087,
    1088, 1089, 1090, 1091, 1092, 1093, 1094, 1095, 1097, 1098, 1099, 1100, 1101, 1102, 1103, 1104, 1105, 1106, 1107,
};
// The box of flag 0. It is kept out of the table above, so flag n has its control and label at
// index n - 1.
constexpr int kHalfWidthMaster = 1121;
constexpr const char* kHalfWidthLabels[] = {
    "！", "“", "”", "＃", "＄", "％", "＆", "’", "（", "）", "＊", "＋", "，", "－", "．", "／", "：", "；", "＜",
    "＝", "＞", "？", "＠", "［", "］", "￥", "＾", "＿", "‘", "｛", "｜", "｝", "。", "「", "」", "、", "・", "(空白)",
};
// Both tables must have one entry for each flag except flag 0. halfWidthItems() indexes them by
// the same counter, so a missing entry would be read past the end and an extra one would never get
// a box.
static_assert(std::size(kHalfWidthControls) == CPropPageHanSet::kFlags - 1);
static_assert(std::size(kHalfWidthLabels) == CPropPageHanSet::kFlags - 1);

// Eight symbol boxes a row under the master switch.
constexpr int kSymbolColumns = 8;
// One grid cell in dialog units. A box is 30 wide and 10 high, which leaves gaps of 2 and 4
// between neighbours.
constexpr SHORT kSymbolWidth = 32;
constexpr SHORT kSymbolHeight = 14;

// Lays out the page at compile time: the master switch first, then the symbol boxes row by row.
// Box i = 9 falls in column 1 of row 1, so x = 17 + 32 = 49 and y = 24 + 14 = 38.
constexpr std::array<DialogItemTemplate, CPropPageHanSet::kFlags> halfWidthItems() {
    std::array<DialogItemTemplate, CPropPageHanSet::kFlags> items{};
    items[0] = {WC_BUTTON, kHalfWidthMaster, "英、数、記号の半角出力(&E)", kCheck, 7, 7, 200, 10};
    for (int i = 0; i < CPropPageHanSet::kFlags - 1; ++i) {
        const auto x = static_cast<SHORT>(17 + (i % kSymbolColumns) * kSymbolWidth);
        const auto y = static_cast<SHORT>(24 + (i / kSymbolColumns) * kSymbolHeight);
        // The last label is a word and not a single symbol, so its box gets two cells. It sits at
        // i = 37, column 5 of row 4, and spans x 177 to 241, where no other box follows in the
        // row.
        const SHORT width = i == CPropPageHanSet::kFlags - 2 ? kSymbolWidth * 2 : kSymbolWidth - 2;
        items[static_cast<size_t>(i) + 1] = {WC_BUTTON, static_cast<UINT>(kHalfWidthControls[i]), kHalfWidthLabels[i],
                                             kCheck, x, y, width, 10};
    }
    return items;
}
constexpr auto kHalfWidthItems = halfWidthItems();
const DialogTemplate kHanSet = {kPageStyle, "認識::半角文字出力", kPageFont, 9, 0, 0, 285, 100, kHalfWidthItems};

// ---- 保存･転送::図領域の画像 --------------------------------------------------

enum SaveOcrImageControl : UINT { kIdcImageQuality = 1870 };

const DialogItemTemplate kSaveOcrImageItems[] = {
    {WC_STATIC, kLabel, "図領域の品質(&Q):", kChild | SS_LEFT, 7, 9, 80, 8},
    {WC_STATIC, kLabel, "コンパクト", kChild | SS_RIGHT, 7, 25, 50, 8},
    {TRACKBAR_CLASS, kIdcImageQuality, "", kChild | WS_TABSTOP, 60, 22, 100, 15},
    {WC_STATIC, kLabel, "きれい", kChild | SS_LEFT, 163, 25, 40, 8},
};
const DialogTemplate kSaveOcrImage = {kPageStyle, "保存･転送::図領域の画像", kPageFont, 9, 0, 0, 250, 60,
                                      kSaveOcrImageItems};

// Slider positions: quality and resolution of figure images.
struct ImageQualityStep {
    int quality;
    int dpi;
};
// The index is the slider position. Positions 1 and 2 share 600 dpi, so only the quality tells the
// three apart, and OnInitDialog finds the position from it.
constexpr ImageQualityStep kImageQualitySteps[] = {{30, 192}, {75, 600}, {100, 600}};

// ---- 保存･転送::PDF --------------------------------------------------------------

enum SavePdfControl : UINT {
    kIdcPermissionsPrint = 6013,
    kIdcPermissionsModify = 6014,
    kIdcPermissionsCopy = 6015,
    kIdcForgetPasswords = 6018,
    kIdcOpenPasswordOn = 6030,
    kIdcOpenPassword = 6032,
    kIdcPermissionsOn = 6033,
    kIdcPermissionsPassword = 6035,
    kIdcTaggedPdf = 1703,
    // Control numbers need to be unique only within one page, since each page looks up its own
    // children. 1953 is also the base name field of the cloud page, and 1941 is used by both the
    // Word and the cloud page.
    kIdcAuthorFromUser = 1953,
};

constexpr DWORD kPasswordEdit = kEdit | ES_PASSWORD;

const DialogItemTemplate kSavePdfItems[] = {
    {WC_BUTTON, kIdcTaggedPdf, "タグ付きPDFファイルを生成する(&T)", kCheck, 7, 7, 260, 10},
    {WC_BUTTON, kIdcOpenPasswordOn, "PDFファイルを開く時にパスワードが必要(&A)", kCheck, 7, 23, 260, 10},
    {WC_STATIC, kLabel, "PDFファイルを開くパスワード(&B)", kChild | SS_LEFT, 21, 39, 120, 8},
    {WC_EDIT, kIdcOpenPassword, "", kPasswordEdit, 145, 37, 120, 13},
    {WC_BUTTON, kIdcPermissionsOn, "権限パスワードを設定して、印刷、変更許可のセキュリティ設定を行う(&C)", kCheck, 7, 55,
     260, 10},
    {WC_STATIC, kLabel, "権限パスワード(&D)", kChild | SS_LEFT, 21, 71, 120, 8},
    {WC_EDIT, kIdcPermissionsPassword, "", kPasswordEdit, 145, 69, 120, 13},
    {WC_BUTTON, kIdcPermissionsPrint, "印刷を許可(&E)", kCheck, 21, 87, 240, 10},
    {WC_BUTTON, kIdcPermissionsModify, "変更を許可(&F)", kCheck, 21, 101, 240, 10},
    {WC_BUTTON, kIdcPermissionsCopy, "テキスト、画像等の内容のコピーおよびアクセシビリティを\n有効にする(&G)", kCheck, 21,
     115, 240, 20},
    {WC_STATIC, kLabel, "パスワードは半角英数字1～32文字で設定してください。", kChild | SS_LEFT, 7, 139, 260, 8},
    {WC_BUTTON, kIdcForgetPasswords, "終了時にパスワード情報は保持しない(&H)", kCheck, 7, 153, 260, 10},
    {WC_BUTTON, kIdcAuthorFromUser, "書類情報の作成者欄が空白のときユーザ名を設定する(&U)", kCheck, 7, 169, 260, 10},
};
const DialogTemplate kSavePdf = {kPageStyle, "保存･転送::PDF", kPageFont, 9, 0, 0, 275, 185, kSavePdfItems};

// ---- 認識::ﾄﾞﾗｯｸﾞ＆ﾄﾞﾛｯﾌﾟ認識 --------------------------------------------------

enum DragDropControl : UINT { kIdcTextOnly = 360, kIdcRtf = 361, kIdcSizesOnly = 362, kIdcWithPositions = 363 };

// DDX_Radio counts the buttons of a group in template order, so the order here fixes the member
// values: text only is 0 and RTF 1, sizes only is 0 and with positions 1. Reordering the rows
// would change what saved settings mean.
const DialogItemTemplate kDragDropItems[] = {
    {WC_BUTTON, kIdcTextOnly, "テキスト形式のみ(&T)", kRadioFirst, 7, 7, 150, 10},
    {WC_BUTTON, kIdcRtf, "ＲＴＦ形式(&R)", kRadio, 7, 21, 150, 10},
    {WC_BUTTON, kIdcSizesOnly, "文字サイズのみ(&S)", kRadioFirst, 21, 35, 150, 10},
    {WC_BUTTON, kIdcWithPositions, "配置情報付き(&P)", kRadio, 21, 49, 150, 10},
};
const DialogTemplate kDragDrop = {kPageStyle, "認識::ﾄﾞﾗｯｸﾞ＆ﾄﾞﾛｯﾌﾟ認識", kPageFont, 9, 0, 0, 250, 70, kDragDropItems};

// ---- 保存･転送::Word ----------------------------------------------------------

enum WordControl : UINT {
    kIdcWordImages = 1558,
    kIdcWordNewDocument = 1626,
    kIdcWordCenter = 1637,
    kIdcWordSpread = 1756,
    kIdcWordFormat = 1939,
    kIdcWordTextColor = 1941,
};

const DialogItemTemplate kWordItems[] = {
    {WC_BUTTON, kIdcWordCenter, "レイアウト優先保存時、用紙中央に出力する(&C)", kCheck, 7, 7, 240, 10},
    {WC_BUTTON, kIdcWordTextColor, "文字色の出力を行う(&M)", kCheck, 7, 21, 240, 10},
    {WC_BUTTON, kIdcWordNewDocument, "新規文書として転送する(&T)", kCheck, 7, 35, 240, 10},
    {WC_STATIC, kLabel, "出力形式(&F)", kChild | SS_LEFT, 21, 53, 90, 8},
    {WC_COMBOBOX, kIdcWordFormat, "", kCombo, 115, 51, 100, 60},
    {WC_STATIC, kLabel, "画像転送(&P):", kChild | SS_LEFT, 21, 71, 90, 8},
    {WC_COMBOBOX, kIdcWordImages, "", kCombo, 115, 69, 100, 60},
    {WC_STATIC, kLabel, "見開きページ分割(&D):", kChild | SS_LEFT, 21, 89, 90, 8},
    {WC_COMBOBOX, kIdcWordSpread, "", kCombo, 115, 87, 100, 60},
};
const DialogTemplate kWord = {kPageStyle, "保存･転送::Word", kPageFont, 9, 0, 0, 255, 110, kWordItems};

// Shared by the Word and the Ichitaro page. The position is the value kept in m_nSpreadSplit, and
// 0 must stay "no split", because both pages test for 0 before they offer background images.
const std::initializer_list<const char*> kSpreadSplits = {"なし", "横書分割", "縦書分割"};

// ---- 保存･転送::Excel ---------------------------------------------------------

enum ExcelControl : UINT {
    kIdcExcelLayout = 1551,
    kIdcExcelTablesOnly = 1552,
    kIdcExcelNumbers = 1553,
    kIdcExcelImages = 1557,
    kIdcExcelBackground = 1874,
    kIdcExcelTextColor = 1940,
};

const DialogItemTemplate kExcelItems[] = {
    {WC_BUTTON, kIdcExcelTextColor, "文字色の出力を行う(&M)", kCheck, 7, 7, 240, 10},
    {WC_BUTTON, kIdcExcelBackground, "セルの背景色を出力する(&B)", kCheck, 7, 21, 240, 10},
    {WC_BUTTON, kIdcExcelLayout, "レイアウト転送を行う(&L)", kCheck, 7, 35, 240, 10},
    {WC_BUTTON, kIdcExcelTablesOnly, "表部分のみ転送する(&O)", kCheck, 21, 49, 226, 10},
    {WC_BUTTON, kIdcExcelNumbers, "数値化可能なデータは数値として転送する(&N)", kCheck, 21, 63, 226, 10},
    {WC_BUTTON, kIdcExcelImages, "図領域の画像も転送する(&P)", kCheck, 21, 77, 226, 10},
};
const DialogTemplate kExcel = {kPageStyle, "保存･転送::Excel", kPageFont, 9, 0, 0, 255, 95, kExcelItems};

// ---- 保存･転送::一太郎 --------------------------------------------------------

enum TaroControl : UINT { kIdcTaroTextOnly = 1632, kIdcTaroImages = 1692, kIdcTaroSpread = 1757 };

const DialogItemTemplate kTaroItems[] = {
    {WC_BUTTON, kIdcTaroTextOnly, "テキストのみ転送する(&T)", kCheck, 7, 7, 240, 10},
    {WC_STATIC, kLabel, "画像転送(&P):", kChild | SS_LEFT, 21, 25, 90, 8},
    {WC_COMBOBOX, kIdcTaroImages, "", kCombo, 115, 23, 100, 60},
    {WC_STATIC, kLabel, "見開きページ分割(&D):", kChild | SS_LEFT, 21, 43, 90, 8},
    {WC_COMBOBOX, kIdcTaroSpread, "", kCombo, 115, 41, 100, 60},
};
const DialogTemplate kTaro = {kPageStyle, "保存･転送::一太郎", kPageFont, 9, 0, 0, 255, 65, kTaroItems};

// ---- 保存･転送::電子書籍(Epub3) -----------------------------------------------

enum Epub3Control : UINT { kIdcEpubLinePitch = 1979, kIdcEpubFontSize = 1980, kIdcEpubFixed = 1981 };

// The line pitch list has no label and uses the hidden combo style. It is still filled and
// exchanged like the others, so the stored pitch passes through the page unchanged.
const DialogItemTemplate kEpub3Items[] = {
    {WC_BUTTON, kIdcEpubFixed, "文字の大きさを指定する(&C)", kCheck, 7, 7, 240, 10},
    {WC_STATIC, kLabel, "本文のフォントサイズ(&F)", kChild | SS_LEFT, 21, 25, 100, 8},
    {WC_COMBOBOX, kIdcEpubFontSize, "", kCombo, 125, 23, 60, 60},
    {WC_STATIC, kLabel, "＊見出し行は本文の約1.5倍の大きさとなります", kChild | SS_LEFT, 21, 41, 226, 8},
    {WC_COMBOBOX, kIdcEpubLinePitch, "", kComboHidden, 125, 57, 60, 60},
};
const DialogTemplate kEpub3 = {kPageStyle, "保存･転送::電子書籍(Epub3)", kPageFont, 9, 0, 0, 255, 75, kEpub3Items};

// Point sizes by list position. The order must match the large, medium, small entries that
// OnInitDialog puts in the list.
constexpr int kEpubFontPoints[] = {20, 15, 10};

// ---- 保存･転送::クラウド・タブレット ------------------------------------------

enum CloudControl : UINT {
    kIdcCloudEvernote = 1941,
    kIdcCloudSugarSync = 1942,
    kIdcCloudDropbox = 1943,
    kIdcCloudTablet = 1944,
    kIdcCloudSkyDrive = 1945,
    kIdcCloudBaseName = 1953,
    kIdcCloudNaming = 1954,
};

const DialogItemTemplate kCloudItems[] = {
    {WC_STATIC, kLabel, "Evernote(&E)", kChild | SS_LEFT, 7, 9, 100, 8},
    {WC_COMBOBOX, kIdcCloudEvernote, "", kCombo, 110, 7, 150, 80},
    {WC_STATIC, kLabel, "SugarSync(&S)", kChild | SS_LEFT, 7, 27, 100, 8},
    {WC_COMBOBOX, kIdcCloudSugarSync, "", kCombo, 110, 25, 150, 120},
    {WC_STATIC, kLabel, "Dropbox(&D)", kChild | SS_LEFT, 7, 45, 100, 8},
    {WC_COMBOBOX, kIdcCloudDropbox, "", kCombo, 110, 43, 150, 120},
    {WC_STATIC, kLabel, "SkyDrive(&K)", kChild | SS_LEFT, 7, 63, 100, 8},
    {WC_COMBOBOX, kIdcCloudSkyDrive, "", kCombo, 110, 61, 150, 120},
    {WC_STATIC, kLabel, "タブレット／スマートフォン(&T)", kChild | SS_LEFT, 7, 81, 100, 8},
    {WC_COMBOBOX, kIdcCloudTablet, "", kCombo, 110, 79, 150, 100},
    {WC_STATIC, kLabel, "設定方法(&M)", kChild | SS_LEFT, 7, 103, 100, 8},
    {WC_COMBOBOX, kIdcCloudNaming, "", kCombo, 110, 101, 150, 60},
    {WC_STATIC, kLabel, "固定名(&F)", kChild | SS_LEFT, 7, 121, 100, 8},
    {WC_EDIT, kIdcCloudBaseName, "", kEdit, 110, 119, 150, 13},
    {WC_STATIC, kLabel,
     "「固定名＋時刻」では固定名の後に、\n転送時の時刻を年月日時分秒で\n表した文字列を付加したファイル名となります。",
     kChild | SS_LEFT, 7, 139, 253, 28},
};
const DialogTemplate kCloud = {kPageStyle, "保存･転送::クラウド・タブレット", kPageFont, 9, 0, 0, 267, 172, kCloudItems};

// The kinds each list offers, as file kind codes.
struct NamedKind {
    const char* name;
    // Attached to the list entry as item data, so an entry is found and read by its code and the
    // order of the list is free to change.
    int kind;
};
// Evernote takes the text as the note, or a PDF attached to it.
constexpr NamedKind kEvernoteKinds[] = {{"本文テキスト", 14},
                                        {"添付高圧縮PDF（透明テキスト付き）", 15},
                                        {"添付PDF画像（透明テキスト付き）", 11},
                                        {"添付PDF画像", 105}};
// Position of the third entry that OnInitDialog puts in the naming list. Both must change
// together.
constexpr int kNamingFixedAndTime = 2;

// The cast is unchecked, so id must belong to a combo box. A missing control gives null, which the
// callers test for.
CComboBox* comboBox(const CWnd& page, int id) { return static_cast<CComboBox*>(page.GetDlgItem(id)); }

// Selects the entry whose item data is kind, else the first entry.
void selectKind(CWnd& page, int id, int kind) {
    // A stored kind that the list no longer offers falls back to the first entry. In an empty list
    // SetCurSel(0) selects nothing, and readKind then leaves the stored kind alone.
    CComboBox* list = comboBox(page, id);
    if (list != nullptr && !SelectByItemData(*list, kind)) list->SetCurSel(0);
}

// The list must be filled before selectKind or readKind runs, as both work on the item data of its
// entries.
void fillKinds(CWnd& page, int id, document::FormatList kinds) {
    if (CComboBox* list = comboBox(page, id)) FillSaveKinds(*list, kinds);
}

// The selected entry's kind; the member unchanged without a selection.
void readKind(const CWnd& page, int id, int& kind) {
    // GetCurSel returns -1 when nothing is selected. Item data read in that state would be an
    // error value and not a kind, hence the test.
    const CComboBox* list = comboBox(page, id);
    if (list != nullptr && list->GetCurSel() >= 0) kind = SelectedItemData(*list);
}

}  // namespace

// ---- CPropPageReadPDF ------------------------------------------------------------

CPropPageReadPDF::CPropPageReadPDF()
    : CPropertyPage(kReadPdf, "::/環境設定パネル/「読込PDF」（環境設定パネル）.htm") {}

// Values between the offered ones go up to the next: 250 gives position 1 and would be saved as
// 300. Anything above 300 gives position 2, so 600 would be saved as 400.
int CPropPageReadPDF::PositionOfDpi(int dpi) { return dpi <= 200 ? 0 : dpi <= 300 ? 1 : 2; }

// No selection, position -1, gives 200, the lowest resolution.
int CPropPageReadPDF::DpiOfPosition(int position) { return position == 1 ? 300 : position == 2 ? 400 : 200; }

// The order of these entries must agree with PositionOfDpi and DpiOfPosition, which know the list
// only by position.
BOOL CPropPageReadPDF::OnInitDialog() {
    FillList(*this, kIdcReadDpi, {"200", "300", "400"});
    return CPropertyPage::OnInitDialog();
}

void CPropPageReadPDF::DoDataExchange(CDataExchange* pDX) {
    // The member holds a resolution but the list exchanges a position, so a local variable stands
    // between them. When saving, the exchange overwrites the position computed here.
    int position = PositionOfDpi(m_nReadDpi);
    DDX_CBIndex(pDX, kIdcReadDpi, position);
    // Written only when saving. Merely showing the page leaves a value such as 250 in the member
    // as it is.
    if (pDX->m_bSaveAndValidate) m_nReadDpi = DpiOfPosition(position);
}

// ---- CPropPageHanSet -------------------------------------------------------------

CPropPageHanSet::CPropPageHanSet()
    : CPropertyPage(kHanSet, "::/環境設定パネル/「半角文字出力」（環境設定パネル）.htm") {}

// Flag 0 is the master switch, flag 1 the first table entry, 1122, and flag 38 the last, 1107. The
// flag must lie in 0 to kFlags - 1, since the index isn't checked.
int CPropPageHanSet::ControlOfFlag(int flag) {
    return flag == 0 ? kHalfWidthMaster : kHalfWidthControls[static_cast<size_t>(flag) - 1];
}

void CPropPageHanSet::DoDataExchange(CDataExchange* pDX) {
    // One flag number picks both the control and the array element, so the two can't drift apart.
    // Changing the order of the table would assign stored flags to other symbols.
    for (int flag = 0; flag < kFlags; ++flag) DDX_Check(pDX, ControlOfFlag(flag), m_bHalfWidthFlags[static_cast<size_t>(flag)]);
}

BOOL CPropPageHanSet::OnInitDialog() {
    // Loads the boxes from the flags. Greying them afterwards doesn't clear them, so a later save
    // reads back the same state.
    CPropertyPage::OnInitDialog();
    // The Asian engine writes its own characters: the page only shows them.
    for (int flag = 0; flag < kFlags; ++flag) EnableItem(*this, ControlOfFlag(flag), !m_bAsianMode);
    return TRUE;
}

// ---- CPropPageSavePDF --------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPropPageSavePDF, CPropertyPage)
    ON_BN_CLICKED(kIdcOpenPasswordOn, OnOpenPasswordClicked)
    ON_BN_CLICKED(kIdcPermissionsOn, OnPermissionsClicked)
END_MESSAGE_MAP()

CPropPageSavePDF::CPropPageSavePDF()
    : CPropertyPage(kSavePdf, "::/環境設定パネル/「保存PDF」（環境設定パネル）.htm") {}

// The switches go both ways, but the passwords go only from the members to the fields. On the way
// back acceptOpenPassword and acceptPermissionsPassword read the fields when the page is left.
void CPropPageSavePDF::DoDataExchange(CDataExchange* pDX) {
    DDX_Check(pDX, kIdcTaggedPdf, m_bTaggedPdf);
    DDX_Check(pDX, kIdcAuthorFromUser, m_bAuthorFromUser);
    DDX_Check(pDX, kIdcOpenPasswordOn, m_security.openPasswordOn);
    DDX_Check(pDX, kIdcPermissionsOn, m_security.permissionsPasswordOn);
    DDX_Check(pDX, kIdcPermissionsPrint, m_security.printAllowed);
    DDX_Check(pDX, kIdcPermissionsModify, m_security.modifyAllowed);
    DDX_Check(pDX, kIdcPermissionsCopy, m_security.copyAllowed);
    DDX_Check(pDX, kIdcForgetPasswords, m_bForgetPasswords);
    // The passwords are read separately: a new one must be confirmed before
    // the page takes it.
    if (!pDX->m_bSaveAndValidate) {
        SetDlgItemText(kIdcOpenPassword, m_security.openPassword.c_str());
        SetDlgItemText(kIdcPermissionsPassword, m_security.permissionsPassword.c_str());
    }
}

BOOL CPropPageSavePDF::OnInitDialog() {
    // The stored passwords count as already confirmed. Without these copies, leaving the page
    // untouched with a password switched on would ask for confirmation again.
    m_acceptedOpen = m_security.openPassword;
    m_acceptedPermissions = m_security.permissionsPassword;
    CPropertyPage::OnInitDialog();
    // The limit holds for what the user types, not for text set by the program. The accept methods
    // therefore test the length again.
    for (const int edit : {kIdcOpenPassword, kIdcPermissionsPassword})
        if (auto* box = static_cast<CEdit*>(GetDlgItem(edit))) box->SetLimitText(kPdfPasswordMaxChars);
    EnableItem(*this, kIdcTaggedPdf, !m_bAsianMode);
    // Both handlers read the check boxes, so they can set the first enabled state only after the
    // base call has loaded them.
    OnOpenPasswordClicked();
    OnPermissionsClicked();
    return TRUE;
}

void CPropPageSavePDF::OnOpenPasswordClicked() {
    // Asks the button and not m_security.openPasswordOn, because a click alone doesn't run the
    // data exchange and the member still holds the earlier state.
    EnableItem(*this, kIdcOpenPassword, IsDlgButtonChecked(kIdcOpenPasswordOn) == BST_CHECKED);
}

// The password field and the three permissions follow one switch. Greyed permission boxes keep
// their checks and are still saved.
void CPropPageSavePDF::OnPermissionsClicked() {
    const bool on = IsDlgButtonChecked(kIdcPermissionsOn) == BST_CHECKED;
    for (const int id : {kIdcPermissionsPassword, kIdcPermissionsPrint, kIdcPermissionsModify, kIdcPermissionsCopy})
        EnableItem(*this, id, on);
}

// Shows the reason, then puts the focus on the field to correct. The callers must still return
// false or FALSE themselves to keep the page open.
void CPropPageSavePDF::refuse(const char* message, int control) {
    win::messageBoxUtf8(GetSafeHwnd(), message, "環境設定", MB_OK | MB_ICONEXCLAMATION);
    if (CWnd* item = GetDlgItem(control)) item->SetFocus();
}

// Takes the typed open password in steps: length, unchanged or not, characters, then confirmation
// in a dialog. It returns true when the page may be left. The switch is read from m_security, so
// the data exchange must have run before the call, as it does in OnKillActive.
bool CPropPageSavePDF::acceptOpenPassword() {
    // With the switch off the field is ignored, whatever it holds, and the stored password stays
    // as it was.
    if (m_security.openPasswordOn == 0) return true;
    CString typed;
    GetDlgItemText(kIdcOpenPassword, typed);
    const std::string password = typed.str();
    const int length = PasswordLength(password);
    if (length < 1 || length > kPdfPasswordMaxChars) {
        refuse("PDFファイルを開くパスワードは1文字以上、32文字以内で設定してください。", kIdcOpenPassword);
        return false;
    }
    // This test comes before the one on characters, so a password that was already stored passes
    // without a confirmation even if a new one with the same characters would be refused. The
    // length rule above applies to it all the same.
    if (password == m_acceptedOpen) return true;
    if (!IsSingleBytePassword(password)) {
        refuse("PDFファイルを開くパスワードは半角英数字で指定してください。", kIdcOpenPassword);
        return false;
    }
    // The dialog works on a copy of the settings, so the new password must be in m_security before
    // the copy is made. If the user cancels, the last accepted password goes back into m_security
    // while the field keeps the typed text for another try.
    m_security.openPassword = password;
    CPdfPasswordDlg confirm(this);
    confirm.m_security = m_security;
    if (confirm.DoModal() != IDOK) {
        m_security.openPassword = m_acceptedOpen;
        if (CWnd* item = GetDlgItem(kIdcOpenPassword)) item->SetFocus();
        return false;
    }
    m_acceptedOpen = password;
    return true;
}

// Follows the same steps as acceptOpenPassword, with its own switch, field, accepted copy and
// confirmation dialog. A rule changed in one of them has to be changed in the other as well.
bool CPropPageSavePDF::acceptPermissionsPassword() {
    if (m_security.permissionsPasswordOn == 0) return true;
    CString typed;
    GetDlgItemText(kIdcPermissionsPassword, typed);
    const std::string password = typed.str();
    const int length = PasswordLength(password);
    if (length < 1 || length > kPdfPasswordMaxChars) {
        refuse("権限パスワードは1文字以上、32文字以内で設定してください。", kIdcPermissionsPassword);
        return false;
    }
    if (password == m_acceptedPermissions) return true;
    if (!IsSingleBytePassword(password)) {
        refuse("権限パスワードは半角英数字で指定してください。", kIdcPermissionsPassword);
        return false;
    }
    // Set ahead of the confirmation for the same reason as the open password, and put back from
    // m_acceptedPermissions if the user cancels.
    m_security.permissionsPassword = password;
    CPdfConfirmPW confirm(this);
    confirm.m_security = m_security;
    if (confirm.DoModal() != IDOK) {
        m_security.permissionsPassword = m_acceptedPermissions;
        if (CWnd* item = GetDlgItem(kIdcPermissionsPassword)) item->SetFocus();
        return false;
    }
    m_acceptedPermissions = password;
    return true;
}

// Runs when the user leaves the page or confirms the settings; FALSE keeps the page in front. The
// base call comes first because it performs the data exchange that brings the two switches in
// m_security up to date.
BOOL CPropPageSavePDF::OnKillActive() {
    if (!CPropertyPage::OnKillActive()) return FALSE;
    // Copied before the accept calls, which overwrite the accepted passwords on success. The
    // comparison below needs the earlier values to tell which password changed and to restore it.
    const std::string openBefore = m_acceptedOpen, permissionsBefore = m_acceptedPermissions;
    if (!acceptOpenPassword() || !acceptPermissionsPassword()) return FALSE;
    // One password for both would let whoever opens the file lift its
    // restrictions: the password just changed goes back to what it was.
    if (m_security.openPasswordOn != 0 && m_security.permissionsPasswordOn != 0 &&
        m_acceptedOpen == m_acceptedPermissions) {
        // Suppose the open password is "abc" and the permissions password goes from "xyz" to
        // "abc": the permissions password returns to "xyz". If both were changed to the same text,
        // the permissions password is the one reverted and the new open password stays.
        const bool permissionsChanged = m_acceptedPermissions != permissionsBefore;
        std::string& changed = permissionsChanged ? m_acceptedPermissions : m_acceptedOpen;
        changed = permissionsChanged ? permissionsBefore : openBefore;
        const int control = permissionsChanged ? kIdcPermissionsPassword : kIdcOpenPassword;
        // The field must show the restored password too, because the next attempt to leave reads
        // the field again.
        SetDlgItemText(control, changed.c_str());
        // The accept calls have already stored the new password in m_security, so both are written
        // back from the accepted pair.
        m_security.openPassword = m_acceptedOpen;
        m_security.permissionsPassword = m_acceptedPermissions;
        refuse("PDFファイルを開くパスワードと権限パスワードを同じに設定しないでください", control);
        return FALSE;
    }
    return TRUE;
}

// Hands over the accepted passwords and not the field texts. Text typed while a switch was off is
// therefore dropped.
void CPropPageSavePDF::OnOK() {
    m_security.openPassword = m_acceptedOpen;
    m_security.permissionsPassword = m_acceptedPermissions;
    CPropertyPage::OnOK();
}

// ---- CPropPageSaveOcrImage -------------------------------------------------------

CPropPageSaveOcrImage::CPropPageSaveOcrImage()
    : CPropertyPage(kSaveOcrImage, "::/環境設定パネル/「図領域の画像」（環境設定パネル）.htm") {}

BOOL CPropPageSaveOcrImage::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    if (auto* slider = static_cast<CSliderCtrl*>(GetDlgItem(kIdcImageQuality))) {
        slider->SetRange(0, static_cast<int>(std::size(kImageQualitySteps)) - 1);
        // Quality 75 is position 1 and 100 is position 2. Any other value, 30 included, shows as
        // position 0 and becomes 30 at 192 dpi once the page is left.
        slider->SetPos(m_nImageQuality == 75 ? 1 : m_nImageQuality == 100 ? 2 : 0);
    }
    return TRUE;
}

// The slider isn't part of a data exchange, so its position is turned into quality and resolution
// here, when the page is left. Both members are set from one step, which keeps them a matching
// pair.
BOOL CPropPageSaveOcrImage::OnKillActive() {
    if (auto* slider = static_cast<CSliderCtrl*>(GetDlgItem(kIdcImageQuality))) {
        const int position = slider->GetPos();
        // The position indexes the table directly, so one outside 0 to 2 leaves both members as
        // they were.
        if (position >= 0 && position < static_cast<int>(std::size(kImageQualitySteps))) {
            m_nImageQuality = kImageQualitySteps[position].quality;
            m_nImageDpi = kImageQualitySteps[position].dpi;
        }
    }
    return CPropertyPage::OnKillActive();
}

// ---- CPropPageDragDrop -----------------------------------------------------------

BEGIN_MESSAGE_MAP(CPropPageDragDrop, CPropertyPage)
    ON_BN_CLICKED(kIdcTextOnly, OnKindClicked)
    ON_BN_CLICKED(kIdcRtf, OnKindClicked)
END_MESSAGE_MAP()

CPropPageDragDrop::CPropPageDragDrop()
    : CPropertyPage(kDragDrop, "::/環境設定パネル/「ドラッグ＆ドロップ認識」（環境設定パネル）.htm") {}

// Each call names the first button of its group, and the member receives the position within that
// group. The second group is exchanged even while it is greyed, so its choice survives a switch to
// text only.
void CPropPageDragDrop::DoDataExchange(CDataExchange* pDX) {
    DDX_Radio(pDX, kIdcTextOnly, m_nOutputKind);
    DDX_Radio(pDX, kIdcSizesOnly, m_nRtfDetail);
}

BOOL CPropPageDragDrop::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    OnKindClicked();
    return TRUE;
}

// Both buttons of the first group lead here, so the detail choices are updated whichever way the
// user switches.
void CPropPageDragDrop::OnKindClicked() {
    const bool rtf = IsDlgButtonChecked(kIdcRtf) == BST_CHECKED;
    EnableItem(*this, kIdcSizesOnly, rtf);
    EnableItem(*this, kIdcWithPositions, rtf);
}

// ---- image-transfer list -----------------------------------------------------------

void FillImageTransferList(CWnd& page, int listId, bool backgroundAllowed, int& member) {
    auto* list = static_cast<CComboBox*>(page.GetDlgItem(listId));
    if (list == nullptr) return;
    list->ResetContent();
    list->AddString("なし");
    list->AddString("図領域");
    if (backgroundAllowed) {
        list->AddString("背景");
    } else if (member == 2) {
        member = 1;
    }
    // ResetContent has dropped the old selection, so it is set again from the member even when the
    // entries are the same as before.
    list->SetCurSel(member);
}

// ---- CPropPageForwardToWord --------------------------------------------------------

BEGIN_MESSAGE_MAP(CPropPageForwardToWord, CPropertyPage)
    ON_BN_CLICKED(kIdcWordNewDocument, OnNewDocument)
    ON_CBN_SELCHANGE(kIdcWordFormat, OnFormatChosen)
    ON_CBN_SELCHANGE(kIdcWordSpread, OnSpreadChosen)
END_MESSAGE_MAP()

CPropPageForwardToWord::CPropPageForwardToWord()
    : CPropertyPage(kWord, "::/環境設定パネル/「Word」（環境設定パネル）.htm") {}

// Stored codes and list positions differ: code 1, layout, is position 0; code 2, columns, is
// position 1; code 0, text, is position 2. An unknown code such as 3 gives position 1.
// m_nOutputFormat holds the position, not the code.
int CPropPageForwardToWord::PositionOfStoredFormat(int stored) {
    switch (stored) {
    case 1: return 0;
    case 2: return 1;
    case 0: return 2;
    default: return 1;
    }
}

// The inverse of PositionOfStoredFormat for positions 0 to 2. Any other position, such as -1 for
// no selection, gives code 0, text.
int CPropPageForwardToWord::StoredFormatOfPosition(int position) {
    switch (position) {
    case 0: return 1;
    case 1: return 2;
    default: return 0;
    }
}

void CPropPageForwardToWord::DoDataExchange(CDataExchange* pDX) {
    DDX_Check(pDX, kIdcWordCenter, m_bCenterOnPaper);
    DDX_Check(pDX, kIdcWordTextColor, m_bTextColor);
    DDX_Check(pDX, kIdcWordNewDocument, m_bNewDocument);
    DDX_CBIndex(pDX, kIdcWordFormat, m_nOutputFormat);
    DDX_CBIndex(pDX, kIdcWordSpread, m_nSpreadSplit);
    DDX_CBIndex(pDX, kIdcWordImages, m_nImageTransfer);
}

BOOL CPropPageForwardToWord::OnInitDialog() {
    // Any position other than 0 or 1 becomes 2, text transfer. This has to come first, because the
    // image list below depends on the format and the base call selects it by position.
    if (m_nOutputFormat != 0 && m_nOutputFormat != 1) m_nOutputFormat = 2;
    FillList(*this, kIdcWordFormat, {"レイアウト転送", "段組み転送", "テキスト転送"});
    FillList(*this, kIdcWordSpread, kSpreadSplits);
    // The controls aren't loaded yet, so the condition uses the members. Background is offered
    // only for layout transfer without a page split.
    FillImageTransferList(*this, kIdcWordImages, m_nSpreadSplit == 0 && m_nOutputFormat == 0, m_nImageTransfer);
    CPropertyPage::OnInitDialog();
    applyRules();
    return TRUE;
}

// Reads the new-document box from the control but the format from the member. A handler must
// therefore call UpdateData(TRUE) first, or the split list would follow the earlier format.
void CPropPageForwardToWord::applyRules() {
    const bool newDocument = IsDlgButtonChecked(kIdcWordNewDocument) == BST_CHECKED;
    EnableItem(*this, kIdcWordFormat, newDocument);
    EnableItem(*this, kIdcWordImages, newDocument);
    EnableItem(*this, kIdcWordSpread, newDocument && m_nOutputFormat == 0);
}

// The image list isn't refilled here, as its entries depend on format and split but not on this
// box.
void CPropPageForwardToWord::OnNewDocument() {
    UpdateData(TRUE);
    applyRules();
}

// The members are refreshed first because the steps after it read them. With background chosen, 2,
// a change from layout to columns lowers the choice to figures, 1. Going back to layout offers
// background again but doesn't restore the choice.
void CPropPageForwardToWord::OnFormatChosen() {
    UpdateData(TRUE);
    applyRules();
    FillImageTransferList(*this, kIdcWordImages, m_nSpreadSplit == 0 && m_nOutputFormat == 0, m_nImageTransfer);
}

// The split decides about the background entry just as the format does, so the same steps apply.
void CPropPageForwardToWord::OnSpreadChosen() { OnFormatChosen(); }

// ---- CPropPageForwardToExcel -------------------------------------------------------

BEGIN_MESSAGE_MAP(CPropPageForwardToExcel, CPropertyPage)
    ON_BN_CLICKED(kIdcExcelLayout, OnLayoutTransfer)
END_MESSAGE_MAP()

CPropPageForwardToExcel::CPropPageForwardToExcel()
    : CPropertyPage(kExcel, "::/環境設定パネル/「Excel」（環境設定パネル）.htm") {}

void CPropPageForwardToExcel::DoDataExchange(CDataExchange* pDX) {
    DDX_Check(pDX, kIdcExcelTextColor, m_bTextColor);
    DDX_Check(pDX, kIdcExcelBackground, m_bCellBackground);
    DDX_Check(pDX, kIdcExcelLayout, m_bLayoutTransfer);
    DDX_Check(pDX, kIdcExcelTablesOnly, m_bTablesOnly);
    DDX_Check(pDX, kIdcExcelNumbers, m_bNumbersAsValues);
    DDX_Check(pDX, kIdcExcelImages, m_bTransferImages);
}

// The rules read the layout box, so they can run only after the base call has loaded it.
BOOL CPropPageForwardToExcel::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    applyRules();
    return TRUE;
}

// The three indented options count only for layout transfer, and number conversion also needs the
// Japanese engine mode. The two colour options don't depend on it and stay enabled.
void CPropPageForwardToExcel::applyRules() {
    const bool layout = IsDlgButtonChecked(kIdcExcelLayout) == BST_CHECKED;
    EnableItem(*this, kIdcExcelTablesOnly, layout);
    EnableItem(*this, kIdcExcelNumbers, layout && m_nEngineMode == kJapaneseEngineMode);
    EnableItem(*this, kIdcExcelImages, layout);
}

void CPropPageForwardToExcel::OnLayoutTransfer() {
    UpdateData(TRUE);
    applyRules();
}

// ---- CPropPageForwardToTaro --------------------------------------------------------

BEGIN_MESSAGE_MAP(CPropPageForwardToTaro, CPropertyPage)
    ON_BN_CLICKED(kIdcTaroTextOnly, OnTextOnly)
    ON_CBN_SELCHANGE(kIdcTaroSpread, OnSpreadChosen)
END_MESSAGE_MAP()

CPropPageForwardToTaro::CPropPageForwardToTaro()
    : CPropertyPage(kTaro, "::/環境設定パネル/「一太郎」（環境設定パネル）.htm") {}

void CPropPageForwardToTaro::DoDataExchange(CDataExchange* pDX) {
    DDX_Check(pDX, kIdcTaroTextOnly, m_bTextOnly);
    DDX_CBIndex(pDX, kIdcTaroSpread, m_nSpreadSplit);
    DDX_CBIndex(pDX, kIdcTaroImages, m_nImageTransfer);
}

BOOL CPropPageForwardToTaro::OnInitDialog() {
    // If the image list below followed the split in Asian mode too, merely opening the page could
    // lower a stored background choice, 2, to 1.
    FillList(*this, kIdcTaroSpread, kSpreadSplits);
    // In the Asian mode the list keeps its three entries: nothing can change.
    FillImageTransferList(*this, kIdcTaroImages, m_bAsianMode || m_nSpreadSplit == 0, m_nImageTransfer);
    CPropertyPage::OnInitDialog();
    // applyRules is skipped in Asian mode because it would enable both lists again whenever text
    // only is unchecked.
    if (m_bAsianMode) {
        for (const int id : {kIdcTaroTextOnly, kIdcTaroImages, kIdcTaroSpread}) EnableItem(*this, id, false);
    } else {
        applyRules();
    }
    return TRUE;
}

// Both lists are tied only to the text-only box. Unlike on the Word page, the split needs no
// particular format.
void CPropPageForwardToTaro::applyRules() {
    const bool textOnly = IsDlgButtonChecked(kIdcTaroTextOnly) == BST_CHECKED;
    EnableItem(*this, kIdcTaroImages, !textOnly);
    EnableItem(*this, kIdcTaroSpread, !textOnly);
}

void CPropPageForwardToTaro::OnTextOnly() {
    UpdateData(TRUE);
    applyRules();
}

// The new split must reach the member before the list is rebuilt. Choosing a split while
// background, 2, is selected turns the image choice into figures, 1.
void CPropPageForwardToTaro::OnSpreadChosen() {
    UpdateData(TRUE);
    FillImageTransferList(*this, kIdcTaroImages, m_nSpreadSplit == 0, m_nImageTransfer);
}

// ---- CPropPageForwardToEpub3 -------------------------------------------------------

BEGIN_MESSAGE_MAP(CPropPageForwardToEpub3, CPropertyPage)
    ON_BN_CLICKED(kIdcEpubFixed, OnFixedFontSize)
END_MESSAGE_MAP()

CPropPageForwardToEpub3::CPropPageForwardToEpub3()
    : CPropertyPage(kEpub3, "::/環境設定パネル/「電子書籍（Epub3）」タブ（環境設定パネル）.htm") {}

// 15 points give position 1. A size that isn't in the table, such as 12, gives position 0, the
// large font.
int CPropPageForwardToEpub3::PositionOfFontSize(int points) {
    for (size_t i = 0; i < std::size(kEpubFontPoints); ++i)
        if (kEpubFontPoints[i] == points) return static_cast<int>(i);
    return 0;
}

// The inverse of PositionOfFontSize. Position -1, no selection, gives 20 points like position 0.
int CPropPageForwardToEpub3::FontSizeOfPosition(int position) {
    return position >= 0 && position < static_cast<int>(std::size(kEpubFontPoints)) ? kEpubFontPoints[position]
                                                                                      : kEpubFontPoints[0];
}

// m_nFontSize is exchanged as a list position and not as points. The two functions above convert
// between them.
void CPropPageForwardToEpub3::DoDataExchange(CDataExchange* pDX) {
    DDX_Check(pDX, kIdcEpubFixed, m_bFixedFontSize);
    DDX_CBIndex(pDX, kIdcEpubFontSize, m_nFontSize);
    DDX_CBIndex(pDX, kIdcEpubLinePitch, m_nLinePitch);
}

BOOL CPropPageForwardToEpub3::OnInitDialog() {
    FillList(*this, kIdcEpubFontSize, {"大", "中", "小"});
    FillList(*this, kIdcEpubLinePitch, {"広い(2行)", "中(1.5行)", "狭い(1.0行)"});
    CPropertyPage::OnInitDialog();
    applyRules();
    return TRUE;
}

// The hidden pitch list gets the same state as the font size list. Disabling keeps the selections,
// so both values are still saved.
void CPropPageForwardToEpub3::applyRules() {
    const bool fixed = IsDlgButtonChecked(kIdcEpubFixed) == BST_CHECKED;
    EnableItem(*this, kIdcEpubFontSize, fixed);
    EnableItem(*this, kIdcEpubLinePitch, fixed);
}

void CPropPageForwardToEpub3::OnFixedFontSize() {
    UpdateData(TRUE);
    applyRules();
}

}  // namespace varnel

namespace varnel {

// ---- CPropPageForwardToCloud -------------------------------------------------------

BEGIN_MESSAGE_MAP(CPropPageForwardToCloud, CPropertyPage)
    ON_CBN_SELCHANGE(kIdcCloudNaming, OnNamingChosen)
    ON_EN_CHANGE(kIdcCloudBaseName, OnBaseNameChanged)
END_MESSAGE_MAP()

CPropPageForwardToCloud::CPropPageForwardToCloud()
    : CPropertyPage(kCloud, "::/環境設定パネル/「クラウド_タブレット」タブ（環境設定パネル）.htm") {}

// Works in three stages: fill the lists, load naming and base name through the base call, then
// select the kinds by their codes. The kinds need their own stage because DoDataExchange only
// reads those lists and doesn't set them.
BOOL CPropPageForwardToCloud::OnInitDialog() {
    if (CComboBox* evernote = comboBox(*this, kIdcCloudEvernote)) {
        evernote->ResetContent();
        // The code is attached at the index AddString returns, so it lands on the right entry
        // wherever the list inserts it.
        for (const NamedKind& k : kEvernoteKinds)
            evernote->SetItemData(evernote->AddString(k.name), static_cast<DWORD_PTR>(k.kind));
    }
    for (const int id : {kIdcCloudSugarSync, kIdcCloudDropbox, kIdcCloudSkyDrive}) fillKinds(*this, id, document::FormatList::kWatching);
    fillKinds(*this, kIdcCloudTablet, document::FormatList::kTablet);
    FillList(*this, kIdcCloudNaming, {"画像名を使用", "転送時に入力", "固定名＋時刻"});
    // Saving takes the base name from this copy. If it didn't start out with the stored name,
    // saving without an edit would lose that name.
    m_acceptedBaseName = m_strBaseName;
    CPropertyPage::OnInitDialog();
    selectKind(*this, kIdcCloudEvernote, m_nEvernoteKind);
    selectKind(*this, kIdcCloudSugarSync, m_nSugarSyncKind);
    selectKind(*this, kIdcCloudDropbox, m_nDropboxKind);
    selectKind(*this, kIdcCloudSkyDrive, m_nSkyDriveKind);
    selectKind(*this, kIdcCloudTablet, m_nTabletKind);
    // A list whose service isn't loaded is greyed but keeps its selection, and saving still reads
    // it.
    EnableItem(*this, kIdcCloudEvernote, m_bEvernoteLoaded);
    EnableItem(*this, kIdcCloudSugarSync, m_bSugarSyncLoaded);
    EnableItem(*this, kIdcCloudDropbox, m_bDropboxLoaded);
    EnableItem(*this, kIdcCloudSkyDrive, m_bSkyDriveLoaded);
    // Nothing transfers a result file to a tablet: its type is not offered.
    EnableItem(*this, kIdcCloudTablet, false);
    // Runs last because it reads the naming selection, which the base call has loaded.
    OnNamingChosen();
    return TRUE;
}

// The two directions differ. Loading sets only the naming and the base name, as OnInitDialog
// selects the kinds; saving reads the kinds as well.
void CPropPageForwardToCloud::DoDataExchange(CDataExchange* pDX) {
    DDX_CBIndex(pDX, kIdcCloudNaming, m_nFileNaming);
    if (!pDX->m_bSaveAndValidate) {
        SetDlgItemText(kIdcCloudBaseName, m_strBaseName.c_str());
        return;
    }
    readKind(*this, kIdcCloudEvernote, m_nEvernoteKind);
    readKind(*this, kIdcCloudSugarSync, m_nSugarSyncKind);
    readKind(*this, kIdcCloudDropbox, m_nDropboxKind);
    readKind(*this, kIdcCloudSkyDrive, m_nSkyDriveKind);
    readKind(*this, kIdcCloudTablet, m_nTabletKind);
    // Takes the last text that passed the length test and not whatever the field holds.
    m_strBaseName = m_acceptedBaseName;
}

// Only the fixed name with time uses the field. A missing list counts as another choice, so the
// field is then greyed.
void CPropPageForwardToCloud::OnNamingChosen() {
    const CComboBox* naming = comboBox(*this, kIdcCloudNaming);
    EnableItem(*this, kIdcCloudBaseName, naming != nullptr && naming->GetCurSel() == kNamingFixedAndTime);
}

// Typing stops at the fixed name's limit in Shift-JIS bytes: a change past
// it is taken back.
void CPropPageForwardToCloud::OnBaseNameChanged() {
    CString typed;
    // Runs on each edit of the field. The length is measured after conversion, because the limit
    // is in Shift-JIS bytes: six full-width kana count as 12 there but as 18 in UTF-8.
    GetDlgItemText(kIdcCloudBaseName, typed);
    const std::string text = typed.str();
    if (win::utf8ToSjis(text).size() <= static_cast<size_t>(kBaseNameBytes)) {
        m_acceptedBaseName = text;
        return;
    }
    // Setting the text raises the change notification again, so this handler runs a second time
    // inside the first. The accepted name must be within the limit for that run to end at the
    // return above.
    SetDlgItemText(kIdcCloudBaseName, m_acceptedBaseName.c_str());
}

}  // namespace varnel
