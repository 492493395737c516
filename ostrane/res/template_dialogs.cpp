/*
 * Describes four dialogs as constant data: the template dialog, the kind dialogs of an area and of
 * a table's cells, and the template export. Each item array lists class, id, text, style, position
 * and size, and a box constant joins it to a caption, font and overall size; an accessor then
 * hands out that box by reference. Ids from ostrane_resources.h are the link to the code that runs
 * the dialogs, so a control is reached by id and not by its place in the array. The array order
 * still matters, because it sets the tab order.
 */
#include "afxstyles.h"
#include "dialogtemplate.h"
#include "msgbox.h"  // for IDOK, IDCANCEL
#include "ostrane_resources.h"

namespace ostrane::res {

namespace {

// The base of the styles below. Items that must start hidden, such as the matching exclusion box
// and the mixing degree, spell out WS_CHILD without WS_VISIBLE instead of using it.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// SS_NOPREFIX shows an ampersand as itself instead of turning it into an access key mark, which
// matters for labels whose text is set at run time.
constexpr DWORD kLabel = kChild | SS_LEFT | SS_NOPREFIX;
// The auto style flips the check mark on each click by itself, so code only has to read the state.
constexpr DWORD kCheck = kChild | WS_TABSTOP | BS_AUTOCHECKBOX;
// For the ordinary buttons; the one that answers Enter carries BS_DEFPUSHBUTTON and is written out
// in each dialog.
constexpr DWORD kButton = kChild | WS_TABSTOP | BS_PUSHBUTTON;
// The user can pick an entry but not type one. The height given to such an item includes the
// dropped list, hence 80 or 150 units for a box that looks one line high.
constexpr DWORD kList = kChild | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL;
// A group box is only a frame, not a parent: the items inside it are still placed from the
// dialog's corner and must be moved along with it.
constexpr DWORD kGroup = kChild | BS_GROUPBOX;
// Shared by labels and frames that are not addressed, so a lookup by this id cannot tell them
// apart. An item that code must reach needs its own id, as the range group has.
constexpr UINT kLabelId = 0xFFFF;

// The template dialog: the folder, the number of templates in it, the
// stored templates to choose from, the template's name and its two flags.
const DialogItemTemplate kItems[] = {
    {WC_STATIC, kLabelId, "ﾃﾞｨﾚｸﾄﾘ", kLabel, 7, 9, 40, 10},
    {WC_EDIT, kTemplateFolderId, "", kChild | ES_AUTOHSCROLL | ES_READONLY | WS_BORDER, 50, 7, 150, 13},
    {WC_BUTTON, kTemplateChangeFolderId, "変更...", kButton, 204, 6, 36, 14},
    {WC_STATIC, kLabelId, "登録数", kLabel, 7, 27, 40, 10},
    {WC_STATIC, kTemplateCountId, "0", kLabel, 50, 27, 40, 10},
    {WC_STATIC, kTemplateNamesId + 1, "名称", kLabel, 96, 27, 30, 10},
    {WC_COMBOBOX, kTemplateNamesId, "", kChild | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 130, 25, 110, 80},
    {WC_STATIC, kLabelId, "名称", kLabel, 7, 45, 40, 10},
    {WC_EDIT, kTemplateNameId, "", kChild | WS_TABSTOP | ES_AUTOHSCROLL | WS_BORDER, 50, 43, 190, 13},
    {WC_BUTTON, kTemplateExcludedId, "ﾏｯﾁﾝｸﾞ対象外", WS_CHILD | WS_TABSTOP | BS_AUTOCHECKBOX, 7, 97, 90, 10},
    {WC_BUTTON, kTemplateUseLinesId, "ﾃﾝﾌﾟﾚｰﾄの罫線を使用", kCheck, 50, 61, 110, 10},
    {WC_BUTTON, kTemplateNoAdjustId, "位置調整をしない", kCheck, 50, 75, 110, 10},
    {WC_BUTTON, kTemplateCollapseId, "▲▲", kButton, 204, 59, 36, 14},
    {WC_BUTTON, kTemplatePreviousId, "前へ", kButton, 7, 113, 36, 14},
    {WC_BUTTON, kTemplateNextId, "次へ", kButton, 46, 113, 36, 14},
    {WC_BUTTON, kTemplateActionId, "画像に表示", kButton, 85, 113, 48, 14},
    {WC_BUTTON, IDOK, "登録", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 136, 113, 50, 14},
    {WC_BUTTON, IDCANCEL, "ｷｬﾝｾﾙ", kButton, 190, 113, 50, 14},
    {WC_STATIC, kLabelId, "縮尺", kLabel, 7, 135, 30, 10},
    {WC_COMBOBOX, kTemplateReductionId, "", kChild | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 40, 133, 50, 80},
    // Where the preview window goes.
    {WC_STATIC, kTemplatePreviewId, "", WS_CHILD, 7, 151, 233, 150},
    // The selected field's attributes.
    {WC_STATIC, kLabelId, "領域番号", kLabel, 252, 9, 40, 10},
    {WC_STATIC, kTemplateFieldNumberId, "", kLabel, 296, 9, 30, 10},
    {WC_BUTTON, kLabelId, "条件", kGroup, 248, 22, 198, 138},
    {WC_STATIC, kLabelId, "領域", kLabel, 254, 36, 44, 10},
    {WC_COMBOBOX, kTemplateAreaTypeId, "", kList, 300, 34, 140, 80},
    {WC_STATIC, kLabelId, "段組み", kLabel, 254, 52, 44, 10},
    {WC_COMBOBOX, kTemplateColumnsId, "", kList, 300, 50, 140, 80},
    {WC_STATIC, kLabelId, "認識言語", kLabel, 254, 68, 44, 10},
    {WC_COMBOBOX, kTemplateLanguageId, "", kList, 300, 66, 140, 150},
    {WC_STATIC, kLabelId, "字種", kLabel, 254, 84, 44, 10},
    {WC_EDIT, kTemplateKindsTextId, "", kChild | ES_AUTOHSCROLL | ES_READONLY | WS_BORDER, 300, 82, 98, 13},
    {WC_BUTTON, kTemplateKindsChangeId, "変更...", kButton, 402, 81, 38, 14},
    {WC_STATIC, kLabelId, "改行", kLabel, 254, 100, 44, 10},
    {WC_COMBOBOX, kTemplateLineFeedId, "", kList, 300, 98, 140, 80},
    {WC_BUTTON, kTemplateBlanksId, "空白出力", kCheck, 300, 114, 80, 10},
    {WC_STATIC, kLabelId, "ルビ", kLabel, 254, 130, 44, 10},
    {WC_COMBOBOX, kTemplateRubyId, "", kList, 300, 128, 140, 80},
    {WC_STATIC, kLabelId, "日英混在度", WS_CHILD | SS_LEFT, 254, 145, 44, 10},
    {WC_COMBOBOX, kTemplateMixingId, "", WS_CHILD | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 300, 143, 140, 80},
    {WC_BUTTON, kLabelId, "罫線処理", kGroup, 248, 164, 198, 60},
    {WC_BUTTON, kTemplateAutoLinesId, "罫線自動", kCheck, 254, 176, 90, 10},
    {WC_BUTTON, kTemplateHorizontalLinesId, "横罫線", kCheck, 254, 190, 90, 10},
    {WC_BUTTON, kTemplateVerticalLinesId, "縦罫線", kCheck, 348, 190, 90, 10},
    {WC_BUTTON, kTemplateCellMergeId, "セル結合", kCheck, 254, 206, 58, 10},
    {WC_BUTTON, kTemplateTouchingLinesId, "接触罫線除去", kCheck, 314, 206, 68, 10},
    {WC_BUTTON, kTemplateUnderlinesId, "下線除去", kCheck, 384, 206, 58, 10},
    {WC_BUTTON, kLabelId, "点線処理", kGroup, 248, 228, 198, 46},
    {WC_BUTTON, kTemplateHDottedId, "横点線有", kCheck, 254, 240, 90, 10},
    {WC_BUTTON, kTemplateVDottedId, "縦点線有", kCheck, 348, 240, 90, 10},
    {WC_BUTTON, kTemplateHDottedCellsId, "横点線ｾﾙ区切り", kCheck, 254, 256, 90, 10},
    {WC_BUTTON, kTemplateVDottedCellsId, "縦点線ｾﾙ区切り", kCheck, 348, 256, 90, 10},
};

// The left part ends at x = 240 and the attribute groups run from 248 to 446, inside the width of
// 454. Positions are in dialog units, which scale with the font, so changing the font or its size
// resizes the whole box.
const DialogTemplate kTemplateBox = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, "テンプレート登録 : ", "ＭＳ Ｐゴシック", 9, 0, 0,
    454, 308, kItems,
};

// The kinds of an area: the six kind boxes, or one table of the catalogues.
const DialogItemTemplate kAreaKindItems[] = {
    {WC_BUTTON, kLabelId, "文字種", kGroup, 5, 3, 190, 42},
    {WC_BUTTON, kKindBoxBase + 0x01, "ひらがな", kCheck, 12, 15, 56, 10},
    {WC_BUTTON, kKindBoxBase + 0x02, "カタカナ", kCheck, 72, 15, 56, 10},
    {WC_BUTTON, kKindBoxBase + 0x04, "漢字", kCheck, 132, 15, 56, 10},
    {WC_BUTTON, kKindBoxBase + 0x08, "数字", kCheck, 12, 29, 56, 10},
    {WC_BUTTON, kKindBoxBase + 0x10, "英字", kCheck, 72, 29, 56, 10},
    {WC_BUTTON, kKindBoxBase + 0x20, "記号", kCheck, 132, 29, 56, 10},
    {WC_BUTTON, kKindTableBoxId, "個別字種", kCheck, 12, 51, 60, 10},
    {WC_COMBOBOX, kKindTablesId, "", kList, 12, 64, 130, 80},
    {WC_BUTTON, kKindPickId, "参照...", kButton, 146, 63, 44, 14},
    {WC_BUTTON, IDOK, "OK", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 86, 86, 50, 14},
    {WC_BUTTON, IDCANCEL, "ｷｬﾝｾﾙ", kButton, 140, 86, 50, 14},
};

// A kind box's id less kKindBoxBase is its flag: 0x1008 gives 0x08 for digits. The flags are
// separate bits, so hiragana with kanji makes 0x05. The table dialog repeats these ids, so the
// same id arithmetic works in both.
const DialogTemplate kAreaKindBox = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, "文章領域の文字種", "ＭＳ Ｐゴシック", 9, 0, 0,
    200, 106, kAreaKindItems,
};

// The kinds of a table's cells: the cell grid, the current cell, its kinds,
// the range buttons (placed by the dialog inside their group) and "終了".
const DialogItemTemplate kTableKindItems[] = {
    {WC_STATIC, kKindGridId, "", WS_CHILD, 7, 7, 190, 160},
    {WC_STATIC, kLabelId, "行", kLabel, 204, 8, 12, 10},
    {WC_STATIC, kKindRowId, "1", kLabel, 218, 8, 22, 10},
    {WC_STATIC, kLabelId, "列", kLabel, 244, 8, 12, 10},
    {WC_STATIC, kKindColumnId, "1", kLabel, 258, 8, 22, 10},
    {WC_BUTTON, kKindBoxBase + 0x01, "ひらがな", kCheck, 204, 22, 56, 10},
    {WC_BUTTON, kKindBoxBase + 0x02, "カタカナ", kCheck, 264, 22, 56, 10},
    {WC_BUTTON, kKindBoxBase + 0x04, "漢字", kCheck, 204, 34, 56, 10},
    {WC_BUTTON, kKindBoxBase + 0x08, "数字", kCheck, 264, 34, 56, 10},
    {WC_BUTTON, kKindBoxBase + 0x10, "英字", kCheck, 204, 46, 56, 10},
    {WC_BUTTON, kKindBoxBase + 0x20, "記号", kCheck, 264, 46, 56, 10},
    {WC_BUTTON, kKindSetAllId, "全属性", kButton, 204, 60, 50, 14},
    {WC_BUTTON, kKindClearAllId, "全解除", kButton, 258, 60, 50, 14},
    {WC_BUTTON, kKindTableBoxId, "個別字種", kCheck, 204, 80, 60, 10},
    {WC_COMBOBOX, kKindTablesId, "", kList, 204, 92, 84, 80},
    {WC_BUTTON, kKindPickId, "参照...", kButton, 292, 91, 34, 14},
    {WC_BUTTON, kKindRangeGroupId, "設定範囲", kGroup, 204, 110, 60, 58},
    {WC_BUTTON, kKindRangeColumnId, "列", kButton, 0, 0, 16, 16},
    {WC_BUTTON, kKindRangeColumnDownId, "列下", kButton, 0, 0, 16, 16},
    {WC_BUTTON, kKindRangeColumnUpId, "列上", kButton, 0, 0, 16, 16},
    {WC_BUTTON, kKindRangeAllId, "全", kButton, 0, 0, 16, 16},
    {WC_BUTTON, kKindRangeRowId, "行", kButton, 0, 0, 16, 16},
    {WC_BUTTON, kKindRangeRowRightId, "行右", kButton, 0, 0, 16, 16},
    {WC_BUTTON, kKindRangeRowLeftId, "行左", kButton, 0, 0, 16, 16},
    {WC_BUTTON, IDOK, "終了", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 276, 154, 50, 14},
};

// The seven range buttons all start at 0, 0 and would lie on top of each other until they are
// placed; the frame they go into spans 204 to 264 across and 110 to 168 down. IDOK is the only
// closing button here.
const DialogTemplate kTableKindBox = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, "文字種ﾀﾞｲｱﾛｸﾞ", "ＭＳ Ｐゴシック", 9, 0, 0,
    332, 175, kTableKindItems,
};

// The export dialog: the source store, its templates to choose and the new
// folder to create.
const DialogItemTemplate kExportItems[] = {
    {WC_STATIC, kLabelId, "テンプレートフォルダ：", kLabel, 7, 7, 100, 10},
    {WC_EDIT, kExportSourceId, "", kChild | ES_AUTOHSCROLL | ES_READONLY | WS_BORDER, 7, 18, 156, 13},
    {WC_BUTTON, kExportBrowseSourceId, "参照(&T)...", kButton, 167, 17, 46, 14},
    {WC_STATIC, kLabelId, "テンプレートリスト：", kLabel, 7, 36, 100, 10},
    {WC_LISTBOX, kExportNamesId, "", kChild | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_EXTENDEDSEL, 7, 47, 206, 60},
    {WC_STATIC, kLabelId, "出力先フォルダ：", kLabel, 7, 112, 100, 10},
    {WC_EDIT, kExportDestinationId, "", kChild | WS_TABSTOP | ES_AUTOHSCROLL | WS_BORDER, 7, 123, 156, 13},
    {WC_BUTTON, kExportBrowseDestinationId, "参照(&R)...", kButton, 167, 122, 46, 14},
    {WC_BUTTON, IDOK, "OK", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 109, 142, 50, 14},
    {WC_BUTTON, IDCANCEL, "キャンセル", kButton, 163, 142, 50, 14},
};

// LBS_EXTENDEDSEL lets several templates be chosen with Shift and Ctrl. Without LBS_NOTIFY the
// list does not report selection changes, so the choice has to be read from it when needed. The
// source folder is read-only and the destination can be typed.
const DialogTemplate kTemplateExportBox = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, "テンプレートのエクスポート", "ＭＳ Ｐゴシック", 9,
    0, 0, 220, 163, kExportItems,
};

}  // namespace

// Like the three below, returns a reference to static data that lives as long as the program; the
// caller neither copies nor frees it.
const DialogTemplate& templateBox() { return kTemplateBox; }
const DialogTemplate& templateExportBox() { return kTemplateExportBox; }
const DialogTemplate& areaKindBox() { return kAreaKindBox; }
const DialogTemplate& tableKindBox() { return kTableKindBox; }

}  // namespace ostrane::res
