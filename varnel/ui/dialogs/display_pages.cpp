/*
 * Provides the display pages of a settings panel (image display, synchronised display, messages,
 * fonts and character colours) and the sub-dialog for the fonts of recognised typefaces. The pages
 * are built from in-memory templates and work on public members that their user fills beforehand.
 * Simple choices travel through DoDataExchange; fonts and colours have no such exchange, so their
 * button handlers change the members directly and redraw the samples. Lists are filled before they
 * are given a selection, and samples are drawn after the base class has set the page up.
 */
#include "ui/dialogs/display_pages.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <cmath>
#include <iterator>

#include "ui/color_ref.h"
#include "ui/dialogs/settings_page_helpers.h"

namespace varnel {
namespace {

using namespace settings_pages;

// LBS_NOTIFY is needed for the list to report selection changes; without it the LBN_SELCHANGE
// handlers would not run.
constexpr DWORD kList = kTab | WS_BORDER | WS_VSCROLL | LBS_NOTIFY;
constexpr DWORD kGroup = kChild | BS_GROUPBOX;
constexpr DWORD kPreview = kChild | SS_CENTER | SS_NOPREFIX;

// ---- 表示::画像表示 ----------------------------------------------------------

enum PictDisplayControl : UINT {
    kIdcColorPlain = 1117,
    kIdcColorSmooth = 1118,
    kIdcMonoGrey = 1368,
    kIdcMonoBlack = 1369,
};

// DDX_Radio stores a button's place within its group, so the order of the items is the meaning of
// the value: 0 is the first button of a group, 1 the second. Swapping two rows would change what
// stored settings mean.
const DialogItemTemplate kPictDisplayItems[] = {
    {WC_BUTTON, kIdcColorPlain, "通常表示(&N)", kRadioFirst, 14, 10, 200, 10},
    {WC_BUTTON, kIdcColorSmooth, "アンチ・エリアシング表示(&W)", kRadio, 14, 24, 200, 10},
    {WC_BUTTON, kIdcMonoGrey, "グレー階調表示(&G)", kRadioFirst, 14, 48, 200, 10},
    {WC_BUTTON, kIdcMonoBlack, "白黒表示(&B)", kRadio, 14, 62, 200, 10},
};
const DialogTemplate kPictDisplay = {kPageStyle, "表示::画像表示", kPageFont, 9, 0, 0, 265, 170, kPictDisplayItems};

// ---- 表示::シンクロ表示 ------------------------------------------------------

enum PictSyncControl : UINT {
    kIdcTextLeft = 1316,
    kIdcTextRight = 1317,
    kIdcReverseColor = 1318,
    kIdcReverseSample = 1319,
    kIdcSyncScale = 1689,
    kIdcImageScale = 1758,
    kIdcCaretShape = 1787,
};

// The arrangement radio group (1115, 1116) and the after-recognition box
// (1159) are not shown: the synchronised display is not started by a
// recognition in this program, so a direction for it would act on nothing.
const DialogItemTemplate kPictSyncItems[] = {
    {WC_BUTTON, kIdcTextLeft, "左／上(&L)", kRadioFirst, 14, 10, 90, 10},
    {WC_BUTTON, kIdcTextRight, "右／下(&R)", kRadio, 110, 10, 90, 10},
    {WC_STATIC, kLabel, "画像表示縮尺(&E):", kChild | SS_LEFT, 14, 30, 90, 8},
    {WC_COMBOBOX, kIdcImageScale, "", kCombo, 110, 28, 60, 80},
    {WC_BUTTON, kIdcReverseColor, "色の設定(&C)...", kPush, 14, 48, 90, 14},
    {WC_STATIC, kIdcReverseSample, "", kChild | SS_CENTER | SS_NOPREFIX, 110, 46, 60, 18},
    {WC_BUTTON, kIdcSyncScale, "テキストウィンドウと画像ウィンドウの表示縮尺・位置をシンクロする(&N)", kCheck, 7, 76, 255,
     10},
    {WC_STATIC, kLabel, "テキストウィンドウのカーソル形状(&S):", kChild | SS_LEFT, 7, 96, 150, 8},
    {WC_COMBOBOX, kIdcCaretShape, "", kCombo, 160, 94, 60, 60},
};
const DialogTemplate kPictSync = {kPageStyle, "表示::シンクロ表示", kPageFont, 9, 0, 0, 265, 170, kPictSyncItems};

// The marker is drawn by XOR over the page: what the user sees and chooses
// is the stored colour's complement.
constexpr unsigned kComplementMask = 0xFFFFFF;
// The sample's letters: bold, this many pixels high.
constexpr int kSampleLetterPixels = 20;

// ---- 表示::メッセージ、ヘルプ -------------------------------------------------

enum MessageControl : UINT {
    kIdcTransferPageChoice = 1447,
    kIdcScanMessage = 1449,
    kIdcPopupCommands = 1453,
};

// The tablet address box (1946) and the help window's place (1450-1452) are
// not shown: this program never asks for a tablet's address, and its help
// opens in the desktop's browser, whose window it does not place.
const DialogItemTemplate kMessageItems[] = {
    {WC_BUTTON, kIdcTransferPageChoice, "ワンタッチ転送時にページ選択ダイアログを表示する(&T)", kCheck, 7, 10, 255, 10},
    {WC_BUTTON, kIdcPopupCommands, "ワンタッチ転送のドロップダウンをダイアログで表示する(&S)", kCheck, 7, 26, 255, 10},
    {WC_BUTTON, kIdcScanMessage, "スキャナ読込み時に推奨DPIのメッセージダイアログを表示する(&D)", kCheck, 7, 42, 255, 10},
};
const DialogTemplate kMessage = {kPageStyle, "表示::メッセージ、ヘルプ", kPageFont, 9, 0, 0, 265, 170, kMessageItems};

// ---- 表示::フォント ----------------------------------------------------------

enum TextFontControl : UINT {
    kIdcTextColor = 1230,
    kIdcBackColor = 1231,
    kIdcSimpleFont = 1232,
    kIdcJapaneseFont = 1233,
    kIdcWesternFont = 1234,
    kIdcCandidateFont = 1235,
    kIdcSimplePreview = 1534,
    kIdcJapanesePreview = 1535,
    kIdcWesternPreview = 1536,
    kIdcApplyToAllPages = 1627,
    kIdcTypefaceFonts = 1890,
};

const DialogItemTemplate kTextFontItems[] = {
    {WC_BUTTON, kIdcSimpleFont, "表示フォント設定(&F)...", kPush, 7, 9, 115, 14},
    {WC_STATIC, kIdcSimplePreview, "", kPreview, 128, 5, 130, 22},
    {WC_BUTTON, kIdcJapaneseFont, "日本語フォント設定(&J)...", kPush, 7, 35, 115, 14},
    {WC_STATIC, kIdcJapanesePreview, "", kPreview, 128, 31, 130, 22},
    {WC_BUTTON, kIdcWesternFont, "欧文フォント設定(&E)...", kPush, 7, 61, 115, 14},
    {WC_STATIC, kIdcWesternPreview, "", kPreview, 128, 57, 130, 22},
    {WC_BUTTON, kIdcTextColor, "文字の色設定(&T)...", kPush, 7, 87, 115, 14},
    {WC_BUTTON, kIdcBackColor, "背景の色設定(&B)...", kPush, 128, 87, 115, 14},
    {WC_BUTTON, kIdcApplyToAllPages, "表示フォントの変更を全てのページに反映する(&C)", kCheck, 7, 109, 251, 10},
    {WC_BUTTON, kIdcCandidateFont, "候補文字フォント設定(&K)...", kPush, 7, 127, 115, 14},
    {WC_BUTTON, kIdcTypefaceFonts, "認識字体のフォント設定(&R)...", kPush, 128, 127, 130, 14},
    {WC_STATIC, kLabel, "認識テキスト上右クリックで表示されるポップアップメニューのフォントを設定します。",
     kChild | SS_LEFT, 7, 145, 251, 18},
};
const DialogTemplate kTextFont = {kPageStyle, "表示::フォント", kPageFont, 9, 0, 0, 265, 170, kTextFontItems};

// ---- 認識字体のフォント設定 ------------------------------------------------------

enum TypefaceControl : UINT {
    // Has the same number as kIdcTypefaceFonts on the font page. That is no clash, since control
    // ids need to be unique only within one dialog.
    kIdcMinchoFont = 1890,
    kIdcGothicFont = 1891,
    kIdcRoundGothicFont = 1892,
    kIdcMinchoSample = 1893,
    kIdcGothicSample = 1894,
    kIdcRoundGothicSample = 1895,
    kIdcTextbookFont = 1239,
    kIdcTextbookSample = 33108,
};
// This array and the texts below are indexed like m_fonts: 0 to 3 in the order of the handlers
// that call CRcgFontSet::choose. All of them must be reordered together.
constexpr UINT kTypefaceSamples[kRecognisedTypefaces] = {kIdcMinchoSample, kIdcGothicSample, kIdcRoundGothicSample,
                                                         kIdcTextbookSample};
constexpr const char* kTypefaceSampleTexts[kRecognisedTypefaces] = {
    "これは明朝体フォントです", "これはゴシック体フォントです", "これは丸ゴシック体フォントです", "これは教科書体フォントです"};
// The samples are drawn at this height.
constexpr int kTypefaceSamplePixels = 14;
// Recognised typefaces are Japanese faces.
constexpr int kShiftJisCharset = 128;

const DialogItemTemplate kRcgFontItems[] = {
    {WC_BUTTON, kIdcMinchoFont, "明朝体(&M)...", kPush, 7, 9, 80, 14},
    {WC_STATIC, kIdcMinchoSample, "", kPreview, 92, 5, 160, 22},
    {WC_BUTTON, kIdcGothicFont, "ゴシック体(&G)...", kPush, 7, 35, 80, 14},
    {WC_STATIC, kIdcGothicSample, "", kPreview, 92, 31, 160, 22},
    {WC_BUTTON, kIdcRoundGothicFont, "丸ゴシック体(&R)...", kPush, 7, 61, 80, 14},
    {WC_STATIC, kIdcRoundGothicSample, "", kPreview, 92, 57, 160, 22},
    {WC_BUTTON, kIdcTextbookFont, "教科書体(&T)...", kPush, 7, 87, 80, 14},
    {WC_STATIC, kIdcTextbookSample, "", kPreview, 92, 83, 160, 22},
    {WC_BUTTON, IDOK, "OK", kPush | BS_DEFPUSHBUTTON, 147, 112, 50, 14},
    {WC_BUTTON, IDCANCEL, "キャンセル", kPush, 202, 112, 50, 14},
};
const DialogTemplate kRcgFontSetTemplate = {WS_POPUP | WS_CAPTION | DS_MODALFRAME | WS_SYSMENU, "認識字体のフォント設定",
                                            kPageFont, 9, 0, 0, 259, 133, kRcgFontItems};

// The layout display's fonts are shown and chosen at a fixed height.
constexpr int kLayoutPreviewPixels = 19;
// Sizes in points are turned into pixels for a screen of this resolution.
constexpr int kScreenDpi = 96;
constexpr int kPointsPerInch = 72;
constexpr int kBoldWeight = 700;
constexpr int kNormalWeight = 400;
constexpr const char* kJapaneseSample = "あいうえおアイウ安以宇";
constexpr const char* kWesternSample = "ABCDEabcde12345";

// The setting's own size is not used; the caller gives the height in pixels. Weights from 700 up
// become bold and lower ones normal, so 600 shows as normal.
QFont qFontOf(const TextFontSetting& font, int pixels) {
    QFont q(QString::fromStdString(font.face));
    q.setPixelSize(pixels);
    q.setBold(font.weight >= kBoldWeight);
    q.setItalic(font.italic);
    return q;
}

// Integer division rounds down: 12 points give 12 * 96 / 72 = 16 pixels, 10 points give 13. The
// floor of 1 is there because QFont takes only sizes above 0.
int pixelsOfPoints(int points) { return std::max(1, points * kScreenDpi / kPointsPerInch); }

// A sample text in the font, in the text colour on the background colour.
void showSample(CWnd& dialog, int id, const QFont& font, unsigned text, unsigned back, const char* sample,
                const std::string& tip) {
    CWnd* item = dialog.GetDlgItem(id);
    auto* label = item != nullptr ? qobject_cast<QLabel*>(item->widget()) : nullptr;
    // A control that is missing or is not a label is passed over without an error.
    if (label == nullptr) return;
    // Starts from the label's own palette, so the colour roles not set here keep their values.
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, QColorOfColorRef(back));
    palette.setColor(QPalette::WindowText, QColorOfColorRef(text));
    label->setPalette(palette);
    // Without this the label would not paint its Window colour, and the chosen background would
    // not show.
    label->setAutoFillBackground(true);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(false);
    label->setText(QString::fromUtf8(sample));
    label->setToolTip(QString::fromStdString(tip));
}

// The font dialog started from font; on OK its face, weight and style are
// taken, and the size into pointSize when one is given.
bool chooseFontIn(QWidget* parent, TextFontSetting& font, int* pointSize) {
    // Starts at a fixed pixel height. When a size is to be chosen, setPointSize below replaces
    // that height, clamped to at least 1 because Qt refuses smaller sizes.
    QFont start = qFontOf(font, kLayoutPreviewPixels);
    if (pointSize != nullptr) start.setPointSize(std::max(1, *pointSize));
    bool accepted = false;
    const QFont chosen = QFontDialog::getFont(&accepted, start, parent, QString(), QFontDialog::ScalableFonts);
    // Cancel returns before anything is written, so font and pointSize keep their old values.
    if (!accepted) return false;
    font.face = chosen.family().toStdString();
    // The weight is reduced to two steps. A stored 600 starts the dialog as normal and comes back
    // as 400 after OK, even if the user changed nothing.
    font.weight = chosen.bold() ? kBoldWeight : kNormalWeight;
    font.italic = chosen.italic();
    // pointSizeF is -1 for a font sized in pixels; the old size is then kept.
    if (pointSize != nullptr && chosen.pointSizeF() > 0) *pointSize = CPrpTextFont::StoredPointSize(chosen.pointSizeF());
    return true;
}

// ---- 表示::文字種別表示色 ----------------------------------------------------

enum TextColorControl : UINT {
    // The colour buttons are numbered without a gap, so an id minus 441 is the index in the colour
    // table. Button 457 is index 16, the first of the redefinable half.
    kIdcClassList = 357,
    kIdcSample = 358,
    kIdcResetColors = 359,
    kIdcFirstColorButton = 441,
    kIdcFirstDefinedButton = 457,
    kIdcLastColorButton = 472,
    kIdcMarkList = 1371,
    kIdcDefineColor = 1230,
};

constexpr int kColorColumns = 8;
constexpr SHORT kColorButtonSize = 15;

// Builds the item table at compile time. The 9 added to the size counts the entries that are not
// colour buttons, six before the loop and three after it; adding or removing one means changing
// that number in both places.
constexpr std::array<DialogItemTemplate, kClassColorTableSize + 9> textColorItems() {
    std::array<DialogItemTemplate, kClassColorTableSize + 9> items{};
    size_t n = 0;
    items[n++] = {WC_STATIC, kLabel, "文字種(&M):", kChild | SS_LEFT, 7, 7, 90, 8};
    items[n++] = {WC_LISTBOX, kIdcClassList, "", kList, 7, 17, 90, 112};
    items[n++] = {WC_STATIC, kLabel, "タブ,改行色(&T):", kChild | SS_LEFT, 7, 133, 90, 8};
    items[n++] = {WC_LISTBOX, kIdcMarkList, "", kList, 7, 143, 90, 26};
    items[n++] = {WC_BUTTON, kLabel, "設定色(&C):", kGroup, 105, 7, 152, 50};
    items[n++] = {WC_BUTTON, kLabel, "定義色(&U):", kGroup, 105, 60, 152, 50};
    for (int i = 0; i < kClassColorTableSize; ++i) {
        // Two blocks of 16 buttons, each with two rows of eight. For i = 26, half is 1 and place
        // is 10, so column 2 and row 1: x = 113 + 2 * 17 = 147 and y = 19 + 53 + 18 = 90.
        const int half = i / 16, place = i % 16;
        const auto x = static_cast<SHORT>(113 + (place % kColorColumns) * (kColorButtonSize + 2));
        const auto y = static_cast<SHORT>(19 + half * 53 + (place / kColorColumns) * (kColorButtonSize + 3));
        items[n++] = {WC_BUTTON, static_cast<UINT>(kIdcFirstColorButton + i), "", kPush, x, y, kColorButtonSize,
                      kColorButtonSize};
    }
    items[n++] = {WC_BUTTON, kIdcDefineColor, "文字の色設定(&S)...", kPush, 105, 115, 110, 14};
    items[n++] = {WC_BUTTON, kIdcResetColors, "すべて基本色に戻す(&R)", kPush, 105, 133, 110, 14};
    items[n++] = {WC_STATIC, kIdcSample, "--選択された文字種の現在の色--", kChild | SS_LEFT | SS_NOPREFIX, 105, 155,
                  152, 10};
    return items;
}
constexpr auto kTextColorItems = textColorItems();
const DialogTemplate kTextColor = {kPageStyle, "表示::文字種別表示色", kPageFont, 9, 0, 0, 265, 172,
                                   kTextColorItems};

// The entries of the class list and their positions in m_colorIndex.
struct ClassEntry {
    const char* name;
    int position;
};
// Rows follow the order of display, positions the order of storage. The third row, for instance,
// holds position 6, so a row number must not be used as an index into m_colorIndex.
constexpr ClassEntry kClassEntries[] = {
    {"漢字", 0},         {"ひらがな", 1},       {"ひらがな濁音", 6},   {"ひらがな半濁音", 7}, {"ひらがな促音拗音", 8},
    {"カタカナ", 2},     {"カタカナ濁音", 9},   {"カタカナ半濁音", 10}, {"カタカナ促音拗音", 11}, {"英字大文字", 3},
    {"英小文字", 12},    {"数字", 4},           {"記号", 5},
};
constexpr ClassEntry kMarkEntries[] = {{"タブ", CPropTextColor::kTabPosition},
                                       {"改行,空白", CPropTextColor::kLineFeedPosition}};

// The cast is not checked, so id must name a list box. A missing control gives null, which callers
// test for.
CListBox* listBox(const CWnd& page, int id) { return static_cast<CListBox*>(page.GetDlgItem(id)); }

void fillClassList(CWnd& page, int id, const ClassEntry* first, const ClassEntry* last) {
    CListBox* list = listBox(page, id);
    if (list == nullptr) return;
    // Emptied first, so that filling a list again does not double its rows. The position is
    // attached to the row AddString returns, where SelectedClass later finds it.
    list->ResetContent();
    for (const ClassEntry* e = first; e != last; ++e)
        list->SetItemData(list->AddString(e->name), static_cast<DWORD_PTR>(e->position));
}

}  // namespace

// ---- CPropPagePictBackColor ---------------------------------------------------------

CPropPagePictBackColor::CPropPagePictBackColor()
    : CPropertyPage(kPictDisplay, "::/環境設定パネル/「画像表示」（環境設定パネル）.htm") {}

void CPropPagePictBackColor::DoDataExchange(CDataExchange* pDX) {
    DDX_Radio(pDX, kIdcColorPlain, m_nColorDisplay);
    DDX_Radio(pDX, kIdcMonoGrey, m_nMonoDisplay);
}

// ---- CPropPagePictSync --------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPropPagePictSync, CPropertyPage)
    ON_BN_CLICKED(kIdcReverseColor, OnReverseColor)
END_MESSAGE_MAP()

CPropPagePictSync::CPropPagePictSync()
    : CPropertyPage(kPictSync, "::/環境設定パネル/「シンクロ表示」（環境設定パネル）.htm") {}

// The combo boxes exchange row numbers, so the values follow the order of the lists filled in
// OnInitDialog: for the image scale 0 is "1/1" and 4 is the automatic choice.
void CPropPagePictSync::DoDataExchange(CDataExchange* pDX) {
    DDX_Radio(pDX, kIdcTextLeft, m_nTextPosition);
    DDX_CBIndex(pDX, kIdcImageScale, m_nImageScale);
    DDX_Check(pDX, kIdcSyncScale, m_bSyncScale);
    DDX_CBIndex(pDX, kIdcCaretShape, m_nCaretShape);
}

BOOL CPropPagePictSync::OnInitDialog() {
    // Both lists are filled before the base class runs DoDataExchange, which can select a row only
    // if it exists.
    FillList(*this, kIdcImageScale, {"1/1", "1/2", "1/4", "1/8", "自動"});
    FillList(*this, kIdcCaretShape, {"Ｉ 型", "半角型"});
    CPropertyPage::OnInitDialog();
    // These four depend on the synchronised display being on, with a value of exactly 1. The scale
    // check box and the caret shape remain usable without it.
    for (const int id : {kIdcTextLeft, kIdcTextRight, kIdcImageScale, kIdcReverseColor})
        EnableItem(*this, id, m_bSyncDisplay == 1);
    drawSample();
    return TRUE;
}

// XOR with the same mask converts both ways. A stored 0x00FFFF is offered as 0xFF0000, and
// choosing 0xFF0000 stores 0x00FFFF again. Cancel gives an invalid colour and leaves the member
// alone.
void CPropPagePictSync::OnReverseColor() {
    const QColor chosen = QColorDialog::getColor(QColorOfColorRef(m_crReverseColor ^ kComplementMask), widget());
    if (!chosen.isValid()) return;
    m_crReverseColor = ColorRefOfQColor(chosen) ^ kComplementMask;
    drawSample();
}

// "A" and "B" on white with the marker over both, as the picture shows a
// marked character.
void CPropPagePictSync::drawSample() {
    CWnd* item = GetDlgItem(kIdcReverseSample);
    auto* label = item != nullptr ? qobject_cast<QLabel*>(item->widget()) : nullptr;
    // A pixmap without width or height cannot be painted on, so a label that has no size yet gets
    // no sample.
    if (label == nullptr || label->width() <= 0 || label->height() <= 0) return;
    QPixmap sample(label->size());
    sample.fill(Qt::white);
    QPainter painter(&sample);
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(kSampleLetterPixels);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // Measured with the same rectangle, alignment and font as the drawing below, so the marker
    // covers just the area of the two letters.
    const QRect letters = painter.boundingRect(sample.rect(), Qt::AlignCenter, QStringLiteral("AB"));
    painter.drawText(sample.rect(), Qt::AlignCenter, QStringLiteral("AB"));
    // From here on painting XORs with what is already there. With a stored 0x00FFFF the white
    // ground turns 0xFF0000 and the black letters turn 0x00FFFF, which is why the stored colour is
    // used here and not its complement.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.fillRect(letters, QColorOfColorRef(m_crReverseColor));
    // Painting is finished before the pixmap is handed to the label, so it is not copied while a
    // painter is still active on it.
    painter.end();
    label->setPixmap(sample);
}

// ---- CProppageMessage ---------------------------------------------------------------

CProppageMessage::CProppageMessage()
    : CPropertyPage(kMessage, "::/環境設定パネル/「メッセージ、ヘルプ」（環境設定パネル）.htm") {}

void CProppageMessage::DoDataExchange(CDataExchange* pDX) {
    DDX_Check(pDX, kIdcTransferPageChoice, m_bShowTransferPageChoice);
    DDX_Check(pDX, kIdcPopupCommands, m_bShowPopupCommands);
    DDX_Check(pDX, kIdcScanMessage, m_bShowScanMessage);
}

// ---- CPrpTextFont -----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPrpTextFont, CPropertyPage)
    ON_BN_CLICKED(kIdcSimpleFont, OnSimpleFont)
    ON_BN_CLICKED(kIdcJapaneseFont, OnJapaneseFont)
    ON_BN_CLICKED(kIdcWesternFont, OnWesternFont)
    ON_BN_CLICKED(kIdcTextColor, OnTextColor)
    ON_BN_CLICKED(kIdcBackColor, OnBackColor)
    ON_BN_CLICKED(kIdcCandidateFont, OnCandidateFont)
    ON_BN_CLICKED(kIdcTypefaceFonts, OnTypefaceFonts)
END_MESSAGE_MAP()

CPrpTextFont::CPrpTextFont()
    : CPropertyPage(kTextFont, "::/環境設定パネル/「フォント」（環境設定パネル）.htm") {}

// Sizes are stored as whole points, rounded down: a chosen 10.5 is kept as 10.
int CPrpTextFont::StoredPointSize(double chosenPoints) { return static_cast<int>(std::floor(chosenPoints)); }

// The check box is the one value exchanged here. The fonts and colours are already in the members
// when their dialogs close.
void CPrpTextFont::DoDataExchange(CDataExchange* pDX) { DDX_Check(pDX, kIdcApplyToAllPages, m_bApplyToAllPages); }

BOOL CPrpTextFont::OnInitDialog() {
    // The flag tells of changes since the page was set up, so it starts at 0 on each set-up.
    m_bChanged = 0;
    CPropertyPage::OnInitDialog();
    // In Asian mode these are switched off, while the two colour buttons and the typeface button
    // stay usable.
    for (const int id : {kIdcSimpleFont, kIdcJapaneseFont, kIdcWesternFont, kIdcApplyToAllPages, kIdcCandidateFont})
        EnableItem(*this, id, !m_bAsianMode);
    drawPreviews();
    return TRUE;
}

// A font dialog started from the font; on OK the face, weight and style are
// taken, and the size into pointSize when one is given.
bool CPrpTextFont::chooseFont(TextFontSetting& font, int* pointSize, FontChoice kind) {
    // The kind decides whether a size is taken. With Unsized a null pointer goes on, and the
    // dialog starts at the fixed preview height.
    return chooseFontIn(widget(), font, kind == FontChoice::Sized ? pointSize : nullptr);
}

bool CPrpTextFont::chooseColor(unsigned& colour) {
    const QColor chosen = QColorDialog::getColor(QColorOfColorRef(colour), widget());
    if (!chosen.isValid()) return false;
    // colour refers to one of the page's members, so it has to be stored before drawPreviews,
    // which reads that member. The flag is set on every OK, even when the same colour is picked
    // again.
    colour = ColorRefOfQColor(chosen);
    m_bChanged = 1;
    drawPreviews();
    return true;
}

// Follows an accepted font dialog. display is false for the candidate font, which therefore does
// not set m_bChanged; the check box is enabled and the previews are redrawn in both cases.
void CPrpTextFont::fontAccepted(bool display) {
    if (display) m_bChanged = 1;
    EnableItem(*this, kIdcApplyToAllPages, true);
    drawPreviews();
}

void CPrpTextFont::OnSimpleFont() {
    // The one display font whose size the user sets. The Japanese and Western fonts below take
    // face, weight and style and have no size of their own.
    if (chooseFont(m_simpleFont, &m_nSimpleFontSize, FontChoice::Sized)) fontAccepted(true);
}

void CPrpTextFont::OnJapaneseFont() {
    if (chooseFont(m_japaneseFont, nullptr, FontChoice::Unsized)) fontAccepted(true);
}

void CPrpTextFont::OnWesternFont() {
    if (chooseFont(m_westernFont, nullptr, FontChoice::Unsized)) fontAccepted(true);
}

void CPrpTextFont::OnTextColor() { chooseColor(m_crText); }

void CPrpTextFont::OnBackColor() { chooseColor(m_crBack); }

// Only the candidate font's face and size are kept; the text view's fonts
// are not rebuilt for it.
void CPrpTextFont::OnCandidateFont() {
    // A local setting stands in for the font, since only its face is copied back below and the
    // size goes straight to the member. Weight 0 makes the dialog start without bold, and a chosen
    // weight or style is dropped.
    TextFontSetting font{m_strCandidateFont, m_nCandidateFontSize, 128, 0, false};
    if (!chooseFont(font, &m_nCandidateFontSize, FontChoice::Sized)) return;
    m_strCandidateFont = font.face;
    fontAccepted(false);
}

// Each preview: the sample in the page's text colour on its background, in
// the font it shows.
void CPrpTextFont::drawPreviews() {
    struct Preview {
        int id;
        // Refers to the page's own setting, so the table is good only for the length of this call.
        const TextFontSetting& font;
        int pixels;
        const char* sample;
    };
    // The first preview follows its point size, so 12 points are drawn 16 pixels high. The other
    // two are drawn at the fixed height, as their fonts have no stored size here.
    const Preview previews[] = {
        {kIdcSimplePreview, m_simpleFont, pixelsOfPoints(m_nSimpleFontSize), kJapaneseSample},
        {kIdcJapanesePreview, m_japaneseFont, kLayoutPreviewPixels, kJapaneseSample},
        {kIdcWesternPreview, m_westernFont, kLayoutPreviewPixels, kWesternSample},
    };
    for (const Preview& p : previews)
        showSample(*this, p.id, qFontOf(p.font, p.pixels), m_crText, m_crBack, p.sample, p.font.face);
}

void CPrpTextFont::OnTypefaceFonts() {
    // The sub-dialog works on a copy of the fonts, so Cancel discards all that was chosen in it.
    // The colours are passed along so that its samples look like the previews of this page.
    CRcgFontSet dialog(this);
    dialog.m_crText = m_crText;
    dialog.m_crBack = m_crBack;
    dialog.m_fonts = m_typefaceFonts;
    dialog.m_bChanged = 0;
    if (dialog.DoModal() != IDOK) return;
    m_typefaceFonts = dialog.m_fonts;
    // Joined with OR, so a change made earlier on the page is not lost when nothing was changed in
    // the sub-dialog.
    m_bChanged |= dialog.m_bChanged;
}

// ---- CRcgFontSet -------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CRcgFontSet, CDialog)
    ON_BN_CLICKED(kIdcMinchoFont, OnMincho)
    ON_BN_CLICKED(kIdcGothicFont, OnGothic)
    ON_BN_CLICKED(kIdcRoundGothicFont, OnRoundGothic)
    ON_BN_CLICKED(kIdcTextbookFont, OnTextbook)
END_MESSAGE_MAP()

CRcgFontSet::CRcgFontSet(CWnd* parent) : CDialog(kRcgFontSetTemplate, parent) {}

BOOL CRcgFontSet::OnInitDialog() {
    CDialog::OnInitDialog();
    drawSamples();
    return TRUE;
}

// The numbers in these four handlers are indexes into m_fonts and the sample arrays.
void CRcgFontSet::OnMincho() { choose(0); }
void CRcgFontSet::OnGothic() { choose(1); }
void CRcgFontSet::OnRoundGothic() { choose(2); }
void CRcgFontSet::OnTextbook() { choose(3); }

void CRcgFontSet::choose(int index) {
    TypefaceFont& typeface = m_fonts[static_cast<std::size_t>(index)];
    // The typeface is turned into the general font setting that the shared font dialog works on.
    // Its size is 0 and not used, because typefaces carry none and the dialog starts at the fixed
    // height.
    TextFontSetting font{typeface.face, 0, kShiftJisCharset, typeface.weight, typeface.italic != 0};
    if (!chooseFontIn(widget(), font, nullptr)) return;
    // Written after OK alone; italic goes back to being 0 or 1. The member must be set before
    // drawSamples, which reads it.
    typeface = {font.face, font.weight, font.italic ? 1 : 0};
    m_bChanged = 1;
    drawSamples();
}

void CRcgFontSet::drawSamples() {
    for (int i = 0; i < kRecognisedTypefaces; ++i) {
        const TypefaceFont& typeface = m_fonts[static_cast<std::size_t>(i)];
        const TextFontSetting font{typeface.face, 0, kShiftJisCharset, typeface.weight, typeface.italic != 0};
        showSample(*this, kTypefaceSamples[i], qFontOf(font, kTypefaceSamplePixels), m_crText, m_crBack,
                   kTypefaceSampleTexts[i], typeface.face);
    }
}

// ---- CPropTextColor ----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPropTextColor, CPropertyPage)
    ON_LBN_SELCHANGE(kIdcClassList, OnClassChosen)
    ON_LBN_SELCHANGE(kIdcMarkList, OnMarkChosen)
    ON_COMMAND_RANGE(kIdcFirstColorButton, kIdcLastColorButton, OnColorButton)
    ON_BN_CLICKED(kIdcDefineColor, OnDefineColor)
    ON_BN_CLICKED(kIdcResetColors, OnResetColors)
END_MESSAGE_MAP()

CPropTextColor::CPropTextColor()
    : CPropertyPage(kTextColor, "::/環境設定パネル/「文字種別表示色」（環境設定パネル）.htm") {}

// Joins two tables under one index: the fixed colours come first and the user's follow. If there
// are 16 fixed ones, index 18 is user colour 2. An index out of range gives 0, and without a user
// table that half is white.
unsigned CPropTextColor::TableColor(int index) const {
    if (index < 0 || index >= kClassColorTableSize) return 0;
    if (index < static_cast<int>(kFixedClassColors.size())) return kFixedClassColors[static_cast<size_t>(index)];
    if (m_pCustomColors == nullptr) return 0xffffff;
    // The user's entries are stored as long; the mask keeps the 24 colour bits.
    return static_cast<unsigned>((*m_pCustomColors)[static_cast<size_t>(index) - kFixedClassColors.size()]) & 0xffffff;
}

// Gives a position in m_colorIndex, not a row number, or -1 when no list is active or the active
// one has no selection. Callers must test for -1 before using it as an index.
int CPropTextColor::SelectedClass() const {
    const CListBox* list = m_activeList != 0 ? listBox(*this, m_activeList) : nullptr;
    const int at = list != nullptr ? list->GetCurSel() : -1;
    return at < 0 ? -1 : static_cast<int>(list->GetItemData(at));
}

BOOL CPropTextColor::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    fillClassList(*this, kIdcClassList, std::begin(kClassEntries), std::end(kClassEntries));
    fillClassList(*this, kIdcMarkList, std::begin(kMarkEntries), std::end(kMarkEntries));
    // Set before anything asks for the selected class, because SelectedClass looks at the active
    // list alone.
    m_activeList = kIdcClassList;
    if (CListBox* list = listBox(*this, kIdcClassList)) list->SetCurSel(0);
    for (int i = 0; i < kClassColorTableSize; ++i) drawButton(i);
    // SetCurSel sends no notification, so the frame is placed by hand. Position 0 is the one held
    // by the first row, which was selected above.
    frameButton(m_colorIndex[0]);
    // No colour button has been clicked yet, so there is no user colour to redefine.
    EnableItem(*this, kIdcDefineColor, false);
    EnableItem(*this, kIdcClassList, !m_bAsianMode);
    // In Asian mode only the tab and line feed colours can be set. The class list loses its
    // selection, and until a mark is chosen SelectedClass gives -1.
    if (m_bAsianMode) {
        if (CListBox* list = listBox(*this, kIdcClassList)) list->SetCurSel(-1);
        m_activeList = kIdcMarkList;
    }
    drawSample();
    return TRUE;
}

void CPropTextColor::chooseList(int listId) {
    // Must come first, because SelectedClass below reads the list named here.
    m_activeList = listId;
    // Clearing the other list leaves at most one selected row between the two. SetCurSel does not
    // notify, so this does not come back through the other handler.
    if (CListBox* other = listBox(*this, listId == kIdcClassList ? kIdcMarkList : kIdcClassList)) other->SetCurSel(-1);
    const int selected = SelectedClass();
    if (selected >= 0) frameButton(m_colorIndex[static_cast<size_t>(selected)]);
    drawSample();
}

void CPropTextColor::OnClassChosen() {
    // A notification without a selected row is ignored; otherwise it would clear the other list
    // and leave no class chosen. OnMarkChosen does the same for its list.
    if (CListBox* list = listBox(*this, kIdcClassList); list != nullptr && list->GetCurSel() >= 0)
        chooseList(kIdcClassList);
}

void CPropTextColor::OnMarkChosen() {
    if (CListBox* list = listBox(*this, kIdcMarkList); list != nullptr && list->GetCurSel() >= 0)
        chooseList(kIdcMarkList);
}

void CPropTextColor::OnColorButton(UINT id) {
    // Button 460, for instance, is table index 19.
    const int index = static_cast<int>(id) - kIdcFirstColorButton;
    if (index < 0 || index >= kClassColorTableSize) return;
    frameButton(index);
    const int selected = SelectedClass();
    // With no class selected the button is still framed and remembered, but no class takes its
    // colour.
    if (selected >= 0) m_colorIndex[static_cast<size_t>(selected)] = static_cast<short>(index);
    // OnDefineColor redefines the button clicked last, so it depends on this value.
    m_lastIndex = index;
    EnableItem(*this, kIdcDefineColor, id >= kIdcFirstDefinedButton);
    drawSample();
}

// A user colour redefined goes into the program's table at once.
void CPropTextColor::OnDefineColor() {
    const int index = m_lastIndex;
    // Fixed colours cannot be redefined, and without the user's table there is nowhere to store a
    // new one.
    if (m_pCustomColors == nullptr || index < static_cast<int>(kFixedClassColors.size())) return;
    const QColor chosen = QColorDialog::getColor(QColorOfColorRef(TableColor(index)), widget());
    if (!chosen.isValid()) return;
    (*m_pCustomColors)[static_cast<size_t>(index) - kFixedClassColors.size()] =
        static_cast<long>(ColorRefOfQColor(chosen));
    drawButton(index);
    // Runs the click handler for the same button, so the selected class takes the redefined colour
    // and the sample line is redrawn in it.
    OnColorButton(static_cast<UINT>(kIdcFirstColorButton + index));
}

void CPropTextColor::OnResetColors() {
    // Resets which table entry a class uses. The user's own colours in the table stay as they were
    // redefined.
    m_colorIndex = kDefaultClassColors;
    const int selected = SelectedClass();
    if (selected >= 0) frameButton(m_colorIndex[static_cast<size_t>(selected)]);
    drawSample();
}

// The chosen colour button carries a black frame; the one before loses it.
void CPropTextColor::frameButton(int index) {
    const int before = m_framedIndex;
    // Changed before either button is drawn, because drawButton compares its index with this
    // member to choose the frame. In the other order the old button would keep its black frame.
    m_framedIndex = index;
    if (before >= 0 && before != index) drawButton(before);
    drawButton(index);
}

// A colour button: a square of its table colour, framed in black when it is
// the chosen one.
void CPropTextColor::drawButton(int index) {
    CWnd* item = GetDlgItem(kIdcFirstColorButton + index);
    auto* button = item != nullptr ? qobject_cast<QPushButton*>(item->widget()) : nullptr;
    if (button == nullptr) return;
    // Leaves 6 pixels of the button free around the square: a button of 24 by 30 gives 18. Small
    // buttons still get 8, so there is something to see.
    const int side = std::max(8, std::min(button->width(), button->height()) - 6);
    QPixmap square(side, side);
    square.fill(QColorOfColorRef(TableColor(index)));
    QPainter painter(&square);
    painter.setPen(QPen(index == m_framedIndex ? Qt::black : Qt::gray, index == m_framedIndex ? 2 : 1));
    // The half-pixel shift puts the line on pixel centres. For a side of 18 the frame runs from
    // 0.5 to 17.5, so its right and bottom edges still fall inside the square.
    painter.drawRect(QRectF(0.5, 0.5, side - 1, side - 1));
    painter.end();
    button->setIcon(QIcon(square));
    button->setIconSize(square.size());
    // The buttons have a picture and no text, so the index serves as their name for accessibility
    // tools.
    button->setAccessibleName(QString::number(index));
}

// The sample line in the colour of the selected class.
void CPropTextColor::drawSample() {
    CWnd* item = GetDlgItem(kIdcSample);
    auto* label = item != nullptr ? qobject_cast<QLabel*>(item->widget()) : nullptr;
    if (label == nullptr) return;
    const int selected = SelectedClass();
    // With no class selected the line is drawn in colour 0, which is black.
    const unsigned colour = selected >= 0 ? TableColor(m_colorIndex[static_cast<size_t>(selected)]) : 0;
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColorOfColorRef(colour));
    label->setPalette(palette);
}

}  // namespace varnel
