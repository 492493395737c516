// Dialog templates of the program's small boxes.
#include "afxwin.h"  // for DialogTemplate, the style bits, AfxRegisterDialogTemplate
#include "res/program_resources.h"

namespace varnel {
namespace {

// Describes the program's small boxes as constant tables and hands them to the dialog framework
// under their resource IDs. Each box is an array of controls (class, ID, text, style, then left,
// top, width and height in dialog units) and a template that adds window style, title, font and
// overall size. Array order is also the Tab order. registerDialogs ties templates to IDs, and has
// to run before a box is created by its ID. Code that drives a box finds its controls by the
// numbers used here, so a changed number must change there too.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// Serves more than buttons: edits, lists and combo boxes that Tab should reach take it as well.
// Controls with plain kChild are skipped by Tab unless they add WS_TABSTOP themselves.
constexpr DWORD kButton = kChild | WS_TABSTOP;
// Dialog units are fractions of the font's average character size, so another font or point size
// rescales each box that uses this one, positions and sizes alike.
constexpr const char* kFont = "ＭＳ Ｐゴシック";

const DialogItemTemplate kProgShowItems[] = {
    {WC_STATIC, 1167, "Static", kChild | SS_LEFT | SS_NOPREFIX, 5, 5, 157, 8},
    {PROGRESS_CLASS, 1166, "Progress1", kChild | WS_BORDER, 5, 19, 157, 12},
    {WC_BUTTON, IDCANCEL, "キャンセル", kButton, 58, 36, 50, 14},
};

// SS_NOPREFIX shows an "&" in the text as it is. Without it, a "&" in a file name set here would
// vanish and underline the next letter.
const DialogItemTemplate kWaitItems[] = {
    {ANIMATE_CLASS, 1628, "Animate1", kChild, 7, 7, 32, 32},
    {WC_STATIC, 1629, "Static", kChild | SS_CENTER | SS_NOPREFIX, 44, 7, 162, 12},
    {WC_STATIC, 1633, "しばらくお待ちください...", kChild | SS_CENTER | SS_NOPREFIX, 55, 25, 149, 12},
    {WC_BUTTON, IDCANCEL, "キャンセル", kButton, 68, 43, 50, 14},
};

// The percentage is right-aligned in its 27 units, so the "%" sign stays in place as the number
// grows from one digit to three.
const DialogItemTemplate kProgress2Items[] = {
    {WC_STATIC, 1291, "", kChild | SS_LEFT, 7, 7, 150, 8},
    {PROGRESS_CLASS, 1019, "", kChild | WS_BORDER, 7, 20, 120, 12},
    {WC_STATIC, 1018, " 0 %", kChild | SS_RIGHT, 130, 22, 27, 8},
    {WC_BUTTON, IDCANCEL, "ｷｬﾝｾﾙ", kButton, 57, 38, 50, 14},
};

// Overwrite is IDOK and the default button, so Enter overwrites. Add (1376) and Skip (1377) have
// IDs of their own, which the standard OK and Cancel handling does not answer. The text has two
// lines at 8 units a line, which fit the 20 units of its control.
const DialogItemTemplate kAlertItems[] = {
    {WC_STATIC, 1639, "", kChild, 7, 7, 21, 20},
    {WC_STATIC, 1378, "すでに認識結果が存在しています。\n上書き／追加しますか？", kChild | SS_LEFT, 35, 9, 160, 20},
    {WC_BUTTON, IDOK, "上書き(&O)", kButton | BS_DEFPUSHBUTTON, 7, 38, 45, 14},
    {WC_BUTTON, 1376, "追加(&A)", kButton, 56, 38, 45, 14},
    {WC_BUTTON, 1377, "スキップ(&S)", kButton, 105, 38, 45, 14},
    {WC_BUTTON, IDCANCEL, "キャンセル", kButton, 154, 38, 45, 14},
};

// None of the four buttons is IDOK or IDCANCEL, so each needs its own handler, the one labelled
// Cancel (1618) included. Escape sends IDCANCEL, not 1618.
const DialogItemTemplate kJudgeItems[] = {
    {WC_STATIC, 1624, "", kChild, 7, 7, 21, 20},
    {WC_STATIC, 1619, "", kChild | SS_LEFT, 35, 7, 190, 28},
    {WC_BUTTON, 1615, "はい(&Y)", kButton | BS_DEFPUSHBUTTON, 7, 42, 52, 14},
    {WC_BUTTON, 1616, "すべて上書き(&A)", kButton, 63, 42, 60, 14},
    {WC_BUTTON, 1617, "いいえ(&N)", kButton, 127, 42, 48, 14},
    {WC_BUTTON, 1618, "キャンセル", kButton, 179, 42, 48, 14},
};

// Shares IDs 1624 and 1619 with kJudgeItems, which is allowed because an ID has to be unique
// within one box only. Here 1619 is a read-only edit with a scroll bar, so a long message can be
// scrolled; as plain kChild it leaves the first focus to OK.
const DialogItemTemplate kJudge2Items[] = {
    {WC_STATIC, 1624, "", kChild, 7, 7, 21, 20},
    {WC_EDIT, 1619, "", kChild | ES_MULTILINE | ES_READONLY | WS_VSCROLL, 35, 7, 190, 40},
    {WC_BUTTON, IDOK, "OK", kButton | BS_DEFPUSHBUTTON, 40, 54, 50, 14},
    {WC_BUTTON, 1631, "すべて無視(&A)", kButton, 95, 54, 60, 14},
    {WC_BUTTON, IDCANCEL, "キャンセル", kButton, 160, 54, 50, 14},
};

// The message is a static text without scrolling: 40 units hold five lines of 8, and what goes
// beyond is cut off. The buttons run from 64 to 170, which centres them in the width of 234.
const DialogItemTemplate kAlertWithHelpItems[] = {
    {WC_STATIC, 1904, "", kChild, 7, 7, 21, 20},
    {WC_STATIC, 1901, "", kChild | SS_LEFT, 35, 7, 190, 40},
    {WC_BUTTON, IDOK, "OK", kButton | BS_DEFPUSHBUTTON, 64, 54, 50, 14},
    {WC_BUTTON, 1902, "ヘルプ", kButton, 120, 54, 50, 14},
};

// 0xFFFF marks a text that code does not look up, so several controls of one box may carry it. The
// list has no view bits, which means icon view, and takes a single selection.
const DialogItemTemplate kSelDriveItems[] = {
    {WC_STATIC, 0xFFFF, "取り込みたいファイルがあるドライブを選択してください。", kChild | SS_LEFT, 7, 7, 180, 8},
    {WC_LISTVIEW, 1329, "", kChild | WS_BORDER | WS_TABSTOP | LVS_SINGLESEL, 7, 20, 180, 60},
    {WC_BUTTON, IDOK, "OK", kButton | BS_DEFPUSHBUTTON, 82, 86, 50, 14},
    {WC_BUTTON, IDCANCEL, "ｷｬﾝｾﾙ", kButton, 137, 86, 50, 14},
};

// A drop-down's height includes its opened list: closed it is one line high, so the 80 units do
// not cover the check box at 28.
const DialogItemTemplate kIpAddressItems[] = {
    {WC_EDIT, 1943, "", kChild | WS_BORDER | WS_TABSTOP, 7, 7, 100, 14},
    {WC_COMBOBOX, 1944, "", kChild | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 112, 7, 100, 80},
    {WC_BUTTON, 1947, "今後このダイアログは表示しない(&H)", kButton | BS_AUTOCHECKBOX, 7, 28, 205, 10},
    {WC_BUTTON, IDOK, "OK", kButton | BS_DEFPUSHBUTTON, 107, 44, 50, 14},
    {WC_BUTTON, IDCANCEL, "キャンセル", kButton, 162, 44, 50, 14},
};

const DialogItemTemplate kAskFileNameItems[] = {
    {WC_STATIC, 0xFFFF, "ファイル名", kChild | SS_LEFT, 7, 9, 40, 8},
    {WC_EDIT, 1948, "", kButton | WS_BORDER | ES_AUTOHSCROLL, 50, 7, 140, 14},
    {WC_STATIC, 1951, "", kChild | SS_LEFT | SS_NOPREFIX, 194, 9, 30, 8},
    {WC_BUTTON, IDOK, "OK", kButton | BS_DEFPUSHBUTTON, 119, 28, 50, 14},
    {WC_BUTTON, IDCANCEL, "キャンセル", kButton, 174, 28, 50, 14},
};

// The third text (1386) and the scrolling edit (1545) start empty and have IDs through which code
// can fill them. The edit is read-only, so its text can still be selected and copied.
const DialogItemTemplate kAboutItems[] = {
    {WC_STATIC, 1385, "", kChild, 7, 7, 40, 20},
    {WC_STATIC, 1548, "Varnel", kChild | SS_LEFT | SS_NOPREFIX, 52, 7, 180, 8},
    {WC_STATIC, 0xFFFF, "Kestrow", kChild | SS_LEFT, 52, 19, 180, 8},
    {WC_STATIC, 1386, "", kChild | SS_LEFT, 52, 31, 180, 8},
    {WC_EDIT, 1545, "", kChild | WS_BORDER | ES_MULTILINE | ES_READONLY | WS_VSCROLL, 7, 45, 225, 60},
    {WC_BUTTON, IDOK, "OK", kButton | BS_DEFPUSHBUTTON, 182, 110, 50, 14},
};

// The opened list may reach below the box: 7 + 120 = 127 units against a box height of 49. The
// list is a window of its own and is not clipped by the dialog.
const DialogItemTemplate kSelectOtherLanguageItems[] = {
    {WC_STATIC, 0xFFFF, "認識言語", kChild | SS_LEFT, 7, 9, 40, 8},
    {WC_COMBOBOX, 1885, "", kChild | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 50, 7, 120, 120},
    {WC_BUTTON, IDOK, "OK", kButton | BS_DEFPUSHBUTTON, 65, 28, 50, 14},
    {WC_BUTTON, IDCANCEL, "キャンセル", kButton, 120, 28, 50, 14},
};

// WS_GROUP on the first radio button starts the group within which choosing one clears the other;
// a second set of radio buttons would need its own WS_GROUP. The indent to 17 shows which options
// belong under another, but the template does not enable or disable them together. ID 51655 does
// not fit a signed 16-bit integer.
const DialogItemTemplate kDataDelimitingItems[] = {
    {WC_BUTTON, 51655, "罫線自動判定(&A)", kButton | BS_AUTORADIOBUTTON | WS_GROUP, 7, 7, 100, 10},
    {WC_BUTTON, 1325, "罫線手動設定(&M)", kButton | BS_AUTORADIOBUTTON, 110, 7, 100, 10},
    {WC_BUTTON, 1001, "行区切りに横罫線を使用する(&H)", kButton | BS_AUTOCHECKBOX, 17, 21, 190, 10},
    {WC_BUTTON, 1002, "列区切りに縦罫線を使用する(&V)", kButton | BS_AUTOCHECKBOX, 17, 33, 190, 10},
    {WC_BUTTON, 1514, "接触罫線削除(&R)", kButton | BS_AUTOCHECKBOX, 7, 47, 100, 10},
    {WC_BUTTON, 1599, "セル結合(&S)", kButton | BS_AUTOCHECKBOX, 110, 47, 100, 10},
    {WC_BUTTON, 1517, "文章領域の下線削除(&U)", kButton | BS_AUTOCHECKBOX, 7, 59, 200, 10},
    {WC_BUTTON, 1003, "横点線除去(&C)", kButton | BS_AUTOCHECKBOX, 7, 73, 100, 10},
    {WC_BUTTON, 1515, "横点線でセルを区切る(&D)", kButton | BS_AUTOCHECKBOX, 17, 85, 190, 10},
    {WC_BUTTON, 1004, "縦点線除去(&E)", kButton | BS_AUTOCHECKBOX, 7, 99, 100, 10},
    {WC_BUTTON, 1516, "縦点線でセルを区切る(&F)", kButton | BS_AUTOCHECKBOX, 17, 111, 190, 10},
    {WC_BUTTON, 1320, "補助線作成(&K)...", kButton, 7, 127, 70, 14},
    {WC_BUTTON, IDOK, "設定", kButton | BS_DEFPUSHBUTTON, 105, 127, 50, 14},
    {WC_BUTTON, IDCANCEL, "キャンセル", kButton, 160, 127, 50, 14},
};

// WS_GROUP on the edit ends the radio group before it, so the arrow keys move between the two
// choices only. ES_AUTOHSCROLL lets a page list run longer than the visible field.
const DialogItemTemplate kInputPage2Items[] = {
    {WC_STATIC, 1809, "", kChild | SS_LEFT, 7, 7, 230, 20},
    {WC_BUTTON, 1778, "すべてのページ(&A)", kButton | BS_AUTORADIOBUTTON | WS_GROUP, 7, 32, 100, 10},
    {WC_BUTTON, 1779, "ページ指定(&P)", kButton | BS_AUTORADIOBUTTON, 7, 48, 60, 10},
    {WC_EDIT, 1813, "", kButton | WS_BORDER | ES_AUTOHSCROLL | WS_GROUP, 70, 46, 167, 14},
    {WC_STATIC, 0xFFFF, "1, 3, 5 のようにページ番号をカンマで区切って指定するか、2-4 のようにページ範囲を指定してください。",
     kChild | SS_LEFT, 17, 64, 220, 20},
    {WC_BUTTON, IDOK, "OK", kButton | BS_DEFPUSHBUTTON, 132, 90, 50, 14},
    {WC_BUTTON, IDCANCEL, "キャンセル", kButton, 187, 90, 50, 14},
};

// The static text is no Tab stop, so the password field gets the first focus. ES_PASSWORD masks
// the display only; reading the control gives the text as typed.
const DialogItemTemplate kPasswordItems[] = {
    {WC_STATIC, 0xFFFF, "この文書は開けません。\n文書を開くパスワードを入力してください。", kChild | SS_LEFT, 7, 7, 180, 20},
    {WC_EDIT, 1887, "", kButton | WS_BORDER | ES_AUTOHSCROLL | ES_PASSWORD, 7, 30, 180, 14},
    {WC_BUTTON, IDOK, "OK", kButton | BS_DEFPUSHBUTTON, 82, 52, 50, 14},
    {WC_BUTTON, IDCANCEL, "キャンセル", kButton, 137, 52, 50, 14},
};

// The message text here and the title in kOnceMessage are non-empty defaults, which show when code
// sets no others. There is no Cancel button, but Escape and the close box still send IDCANCEL.
const DialogItemTemplate kOnceMessageItems[] = {
    {WC_STATIC, 1906, "メッセージ", kChild | SS_LEFT, 39, 12, 259, 51},
    {WC_BUTTON, 1856, "今後、このダイアログは表示しない(&H)", kButton | BS_AUTOCHECKBOX, 22, 79, 199, 9},
    {WC_BUTTON, IDOK, "OK", kButton | BS_DEFPUSHBUTTON, 239, 81, 59, 13},
};

// The mnemonics &P and &N stand in static texts, which pass the focus on to the next control, so
// each label must come directly before its edit. ES_NUMBER blocks typed non-digits but not a 0, so
// the lower limit of 1 in the label is not enforced here.
const DialogItemTemplate kAutoScanItems[] = {
    {WC_BUTTON, 1356, "原稿の奇数面をスキャンする（昇順）(&O)", kButton | BS_AUTORADIOBUTTON | WS_GROUP, 7, 7, 180, 10},
    {WC_BUTTON, 1357, "原稿の偶数面をスキャンする（降順）(&E)", kButton | BS_AUTORADIOBUTTON, 7, 21, 180, 10},
    {WC_STATIC, 0xFFFF, "開始ページ番号（1～）(&P):", kChild | SS_LEFT, 7, 40, 90, 8},
    {WC_EDIT, 1358, "", kButton | WS_BORDER | ES_AUTOHSCROLL | ES_NUMBER | WS_GROUP, 100, 38, 60, 14},
    {WC_STATIC, 0xFFFF, "原稿名(&N):", kChild | SS_LEFT, 7, 60, 90, 8},
    {WC_EDIT, 1359, "", kButton | WS_BORDER | ES_AUTOHSCROLL, 100, 58, 110, 14},
    {WC_BUTTON, IDOK, "OK", kButton | BS_DEFPUSHBUTTON, 105, 80, 50, 14},
    {WC_BUTTON, IDCANCEL, "キャンセル", kButton, 160, 80, 50, 14},
};

// LBS_EXTENDEDSEL allows several rows at once through Shift and Ctrl, so code must ask for the
// selected items, not for the one current row. LBS_NOTIFY sends clicks to the dialog. The heading
// lines up its columns by spaces, so its spacing depends on the font.
const DialogItemTemplate kPageOrderItems[] = {
    {WC_STATIC, 0xFFFF, "  画像名                             処理  ", kChild | SS_LEFT | SS_NOPREFIX, 7, 7, 200, 8},
    {WC_LISTBOX, 20709, "", kButton | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_EXTENDEDSEL, 7, 17, 200, 120},
    {WC_STATIC, 20710, "移動先のリストをクリックしてください ", kChild | SS_LEFT, 7, 142, 200, 8},
    {WC_BUTTON, 20711, "画像表示(&V)", kButton, 7, 156, 60, 14},
    {WC_BUTTON, 20714, "順番変更(&C)", kButton, 72, 156, 60, 14},
    {WC_BUTTON, IDOK, "閉じる", kButton | BS_DEFPUSHBUTTON, 157, 156, 50, 14},
};

// Two like blocks, the second 71 units lower: 7 becomes 78, 20 becomes 91, 55 becomes 126. A
// layout change in one belongs in the other too. A group box is just a frame and does not own the
// controls drawn inside it.
const DialogItemTemplate kLayoutFontItems[] = {
    {WC_BUTTON, 0xFFFF, "日本語認識フィールドのフォント(&S)", kChild | BS_GROUPBOX, 7, 7, 236, 66},
    {WC_EDIT, 1708, "", kChild | WS_BORDER | ES_MULTILINE | ES_READONLY, 14, 20, 140, 32},
    {WC_STATIC, 1715, "", kChild | SS_CENTER | WS_BORDER, 160, 20, 76, 32},
    {WC_BUTTON, 1710, "変更(&J)...", kButton, 186, 55, 50, 14},
    {WC_BUTTON, 0xFFFF, "欧文認識フィールドのフォント(&F)", kChild | BS_GROUPBOX, 7, 78, 236, 66},
    {WC_EDIT, 1709, "", kChild | WS_BORDER | ES_MULTILINE | ES_READONLY, 14, 91, 140, 32},
    {WC_STATIC, 1716, "", kChild | SS_CENTER | WS_BORDER, 160, 91, 76, 32},
    {WC_BUTTON, 1711, "変更(&E)...", kButton, 186, 126, 50, 14},
    {WC_BUTTON, IDOK, "OK", kButton | BS_DEFPUSHBUTTON, 136, 150, 50, 14},
    {WC_BUTTON, IDCANCEL, "キャンセル", kButton, 193, 150, 50, 14},
};

// The check boxes stand in array order, not ID order: 20215 comes after 20217, so code that loops
// over the IDs does not follow the screen. The range buttons sit on a grid with a step of 25
// units, from 143 across and 20 down, with "□" alone in the middle row.
const DialogItemTemplate kCharClassItems[] = {
    {WC_STATIC, 0xFFFF, "領域:", kChild | SS_LEFT, 7, 9, 25, 8},
    {WC_STATIC, 20208, "", kChild | SS_CENTER, 32, 9, 40, 8},
    {WC_BUTTON, 20212, "ひらがな(&H)", kButton | BS_AUTOCHECKBOX, 7, 24, 60, 10},
    {WC_BUTTON, 20213, "カタカナ(&T)", kButton | BS_AUTOCHECKBOX, 7, 37, 60, 10},
    {WC_BUTTON, 20214, "漢字(&K)", kButton | BS_AUTOCHECKBOX, 7, 50, 60, 10},
    {WC_BUTTON, 20216, "数字(&N)", kButton | BS_AUTOCHECKBOX, 72, 24, 55, 10},
    {WC_BUTTON, 20217, "英字(&E)", kButton | BS_AUTOCHECKBOX, 72, 37, 55, 10},
    {WC_BUTTON, 20215, "記号(&M)", kButton | BS_AUTOCHECKBOX, 72, 50, 55, 10},
    {WC_BUTTON, 20218, "個別字種(&I)", kButton | BS_AUTOCHECKBOX, 7, 68, 60, 10},
    {WC_COMBOBOX, 1401, "", kButton | CBS_DROPDOWNLIST | WS_VSCROLL, 7, 81, 120, 80},
    {WC_BUTTON, 1408, "参照(&R)...", kButton, 77, 97, 50, 14},
    {WC_BUTTON, 20210, "全属性設定(&A)", kButton, 7, 120, 60, 14},
    {WC_BUTTON, 20211, "全属性解除(&C)", kButton, 70, 120, 60, 14},
    {WC_BUTTON, 20209, "設定範囲", kChild | BS_GROUPBOX, 137, 7, 82, 92},
    {WC_BUTTON, 20205, "↑↓", kButton, 143, 20, 20, 20},
    {WC_BUTTON, 20203, "↓", kButton, 168, 20, 20, 20},
    {WC_BUTTON, 20204, "↑", kButton, 193, 20, 20, 20},
    {WC_BUTTON, 20207, "□", kButton, 168, 45, 20, 20},
    {WC_BUTTON, 20200, "←→", kButton, 143, 70, 20, 20},
    {WC_BUTTON, 20202, "→", kButton, 168, 70, 20, 20},
    {WC_BUTTON, 20201, "←", kButton, 193, 70, 20, 20},
    {WC_BUTTON, IDOK, "終了", kButton | BS_DEFPUSHBUTTON, 169, 120, 50, 14},
};

// The lead texts stand beside their buttons, the notes below them; the
// hidden Cancel takes Escape and the close box.
const DialogItemTemplate kTrainingChoiceItems[] = {
    {WC_BUTTON, 2112, "基本操作を行う(&T)", kButton, 10, 10, 100, 18},
    {WC_STATIC, 2114, "初めての方はこちらをお選び下さい。", kChild | SS_LEFT, 118, 14, 176, 10},
    {WC_STATIC, 2115, "画面下部に基本的な操作手順をお知らせします。\nそれに従って操作を行ってください。",
     kChild | SS_LEFT, 20, 34, 274, 20},
    {WC_BUTTON, 2113, "直ぐに使う(&U)", kButton, 10, 64, 100, 18},
    {WC_STATIC, 2116, "基本的な操作方法をご存じの方はこちらをお選び下さい。", kChild | SS_LEFT, 118, 64, 176, 20},
    {WC_STATIC, 2117, "基本操作手順のお知らせはヘルプバーのトレーニング開始を選択すれば実行できます。",
     kChild | SS_LEFT, 20, 90, 274, 20},
    {WC_BUTTON, IDCANCEL, "キャンセル", WS_CHILD | WS_TABSTOP, 244, 112, 50, 14},
};

// Leaves out WS_SYSMENU, so a box with this style alone has a title bar but no close box.
// Templates that should have one add the bit, and closing then arrives as IDCANCEL.
constexpr DWORD kBoxStyle = WS_POPUP | WS_CAPTION | DS_MODALFRAME;

// The size is that of the client area and is not worked out from the items: here 5 + 157 + 5 = 167
// wide and 36 + 14 + 5 = 55 high. A control moved or added past it is clipped until these numbers
// grow.
const DialogTemplate kProgShow = {kBoxStyle, "", kFont, 9, 0, 0, 167, 55, kProgShowItems};
// Without WS_CAPTION there is no title bar to drag the box by.
const DialogTemplate kWaitMessage = {WS_POPUP | DS_MODALFRAME, "", kFont, 9, 0, 0, 210, 64, kWaitItems};
const DialogTemplate kProgress2 = {kBoxStyle, "", kFont, 9, 0, 0, 164, 58, kProgress2Items};
const DialogTemplate kAlert = {kBoxStyle | WS_SYSMENU, "再認識の確認", kFont, 9, 0, 0, 206, 59, kAlertItems};
const DialogTemplate kJudge = {kBoxStyle, "", kFont, 9, 0, 0, 234, 63, kJudgeItems};
const DialogTemplate kJudge2 = {kBoxStyle, "", kFont, 9, 0, 0, 234, 75, kJudge2Items};
const DialogTemplate kSelDrive = {kBoxStyle | WS_SYSMENU, "ドライブ選択", kFont, 9, 0, 0, 194, 107, kSelDriveItems};
const DialogTemplate kIpAddress = {kBoxStyle | WS_SYSMENU, "転送先のIPアドレス設定", kFont, 9, 0, 0, 219, 65, kIpAddressItems};
const DialogTemplate kAskFileName = {kBoxStyle | WS_SYSMENU, "転送ファイル名設定", kFont, 9, 0, 0, 231, 49, kAskFileNameItems};
const DialogTemplate kAbout = {kBoxStyle | WS_SYSMENU, "Varnel のバージョン情報", kFont, 9, 0, 0, 239, 131, kAboutItems};
const DialogTemplate kSelectOtherLanguage = {kBoxStyle | WS_SYSMENU, "認識言語の選択", kFont, 9, 0, 0, 177, 49,
                                             kSelectOtherLanguageItems};
const DialogTemplate kDataDelimiting = {kBoxStyle | WS_SYSMENU, "データ区切り設定", kFont, 9, 0, 0, 217, 148,
                                         kDataDelimitingItems};
const DialogTemplate kInputPage2 = {kBoxStyle | WS_SYSMENU, "PDFページ指定", kFont, 9, 0, 0, 244, 111, kInputPage2Items};
const DialogTemplate kPassword = {kBoxStyle | WS_SYSMENU, "パスワード", kFont, 9, 0, 0, 194, 73, kPasswordItems};
// Uses a fixed-width font in place of kFont, so columns made with spaces line up in its message.
const DialogTemplate kOnceMessage = {kBoxStyle | WS_SYSMENU, "メッセージタイトル", "ＭＳ ゴシック", 9, 0, 0, 303, 101,
                                      kOnceMessageItems};
const DialogTemplate kAutoScan = {kBoxStyle | WS_SYSMENU, "両面印刷原稿のスキャン", kFont, 9, 0, 0, 217, 101, kAutoScanItems};
const DialogTemplate kPageOrder = {kBoxStyle | WS_SYSMENU, "画像登録順の変更", kFont, 9, 0, 0, 214, 177, kPageOrderItems};
const DialogTemplate kLayoutFont = {kBoxStyle | WS_SYSMENU, "フォント設定", kFont, 9, 0, 0, 250, 171, kLayoutFontItems};
const DialogTemplate kCharClass = {kBoxStyle | WS_SYSMENU, "認識字種設定", kFont, 9, 0, 0, 226, 141, kCharClassItems};
// The height of 126 just takes in the hidden Cancel button (112 + 14), while the visible texts end
// at 110.
const DialogTemplate kTrainingChoice = {kBoxStyle | WS_SYSMENU, "", kFont, 9, 0, 0, 300, 126, kTrainingChoiceItems};
const DialogTemplate kAlertWithHelp = {kBoxStyle, "メッセージボックス", kFont, 9, 0, 0, 234, 75, kAlertWithHelpItems};

}  // namespace

// The templates are private to this file, so this is their way out: a new box needs its items, its
// template and a line here. The ID and the template in each call are paired by hand, and a mix-up
// would still compile but open the wrong box.
void registerDialogs() {
    AfxRegisterDialogTemplate(kIddProgShow, kProgShow);
    AfxRegisterDialogTemplate(kIddWaitMessage, kWaitMessage);
    AfxRegisterDialogTemplate(kIddProgress2, kProgress2);
    AfxRegisterDialogTemplate(kIddAlert, kAlert);
    AfxRegisterDialogTemplate(kIddJudge, kJudge);
    AfxRegisterDialogTemplate(kIddJudge2, kJudge2);
    AfxRegisterDialogTemplate(kIddAlertWithHelp, kAlertWithHelp);
    AfxRegisterDialogTemplate(kIddSelDrive, kSelDrive);
    AfxRegisterDialogTemplate(kIddIpAddress, kIpAddress);
    AfxRegisterDialogTemplate(kIddAskFileName, kAskFileName);
    AfxRegisterDialogTemplate(kIddAbout, kAbout);
    AfxRegisterDialogTemplate(kIddSelectOtherLanguage, kSelectOtherLanguage);
    AfxRegisterDialogTemplate(kIddDataDelimiting, kDataDelimiting);
    AfxRegisterDialogTemplate(kIddInputPage2, kInputPage2);
    AfxRegisterDialogTemplate(kIddPageOrder, kPageOrder);
    AfxRegisterDialogTemplate(kIddPassword, kPassword);
    AfxRegisterDialogTemplate(kIddOnceMessage, kOnceMessage);
    AfxRegisterDialogTemplate(kIddAutoScan, kAutoScan);
    AfxRegisterDialogTemplate(kIddLayoutFont, kLayoutFont);
    AfxRegisterDialogTemplate(kIddCharClass, kCharClass);
    AfxRegisterDialogTemplate(kIddTrainingChoice, kTrainingChoice);
}

}  // namespace varnel
