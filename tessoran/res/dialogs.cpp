/*
 * Holds the templates of four boxes as constant data and gives them out by reference. Each
 * DialogTemplate carries styles, title, font and size and points to its item array, so moving or
 * adding a control there may mean changing the box size as well. Positions and sizes are in dialog
 * units, which scale with the font. Control ids need to be unique within one box: id 100 is used
 * in three of them.
 */
#include "afxstyles.h"
#include "dialogtemplate.h"
#include "msgbox.h"  // for IDOK, IDCANCEL
#include "tessoran_resources.h"

namespace tessoran::res {

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// Without WS_VISIBLE the control exists and can be found by its id, but is neither drawn nor
// usable.
constexpr DWORD kHiddenDisabled = WS_CHILD | WS_DISABLED;
constexpr const char* kDialogFont = "ＭＳ Ｐゴシック";
constexpr WORD kDialogPoints = 9;

// The hidden learning controls lie in the same place as the error level row, so showing them would
// overlap it. WS_GROUP on the first radio button of each pair keeps the two choices apart, so the
// order of the buttons matters. A combo box's height includes its dropped list.
const DialogItemTemplate kOptionsItems[] = {
    {WC_STATIC, 0xFFFF, "認識言語(&L)", kChild | SS_LEFT, 7, 9, 50, 8},
    {WC_COMBOBOX, kLanguageCombo, "", kChild | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 60, 7, 80, 120},
    {WC_BUTTON, kFontButton, "Font設定...(&F)", kChild | WS_TABSTOP | BS_PUSHBUTTON, 145, 6, 50, 14},
    {WC_STATIC, 0xFFFF, "学習ﾓｰﾄﾞ(&R)", kHiddenDisabled | SS_LEFT, 7, 27, 50, 8},
    {WC_COMBOBOX, kLearningModeCombo, "", kHiddenDisabled | WS_TABSTOP | CBS_DROPDOWNLIST, 60, 25, 60, 80},
    {WC_BUTTON, kLearningFileCheck, "学習ﾌｧｲﾙ呼出し", kHiddenDisabled | WS_TABSTOP | BS_AUTOCHECKBOX, 125, 26, 70, 10},
    {WC_EDIT, kLearningFileEdit, "", kHiddenDisabled | WS_TABSTOP | ES_AUTOHSCROLL | WS_BORDER, 7, 40, 140, 12},
    {WC_BUTTON, kLearningBrowseButton, "参照...(&A)", kHiddenDisabled | WS_TABSTOP | BS_PUSHBUTTON, 150, 39, 45, 14},
    {WC_STATIC, 0xFFFF, "誤り表示度", kChild | SS_LEFT, 7, 29, 50, 8},
    {WC_COMBOBOX, kErrorLevelCombo, "", kChild | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 60, 27, 80, 80},
    {WC_BUTTON, 0xFFFF, "認識終了時の処理設定", kChild | BS_GROUPBOX, 7, 45, 110, 40},
    {WC_BUTTON, kEndTextRadio, "ﾁｪｯｸ後ﾃｷｽﾄ形式で出力", kChild | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 12, 56, 100, 10},
    {WC_BUTTON, kEndFileRadio, "直接ﾌｧｲﾙに出力", kChild | BS_AUTORADIOBUTTON, 12, 70, 100, 10},
    {WC_BUTTON, 0xFFFF, "画像状態", kChild | BS_GROUPBOX, 122, 45, 73, 40},
    {WC_BUTTON, kImageNormalRadio, "普通", kChild | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 127, 56, 60, 10},
    {WC_BUTTON, kImageRoughRadio, "粗い画像", kChild | BS_AUTORADIOBUTTON, 127, 70, 60, 10},
    {WC_BUTTON, IDOK, "OK", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 86, 91, 50, 14},
    {WC_BUTTON, IDCANCEL, "ｷｬﾝｾﾙ ", kChild | WS_TABSTOP | BS_PUSHBUTTON, 145, 91, 50, 14},
};

const DialogTemplate kOptionsDialog = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, "欧文言語ｵﾌﾟｼｮﾝの設定 ", kDialogFont,
    kDialogPoints, 0, 0, 202, 111, kOptionsItems,
};

// The number and its sign are separate, so the number can change alone; right-aligned, it ends at
// 135 + 18 = 153, next to the sign at 154.
const DialogItemTemplate kStatusItems[] = {
    {WC_STATIC, kStatusPictureId, "", kChild | SS_LEFT, 7, 7, 21, 20},
    {WC_STATIC, kStatusTextId, "", kChild | SS_LEFT | SS_NOPREFIX, 34, 10, 130, 10},
    {WC_STATIC, kStatusBarId, "", kChild | SS_LEFT, 7, 32, 125, 10},
    {WC_STATIC, kStatusPercentId, "0 ", kChild | SS_RIGHT, 135, 33, 18, 8},
    {WC_STATIC, 0xFFFF, "% ", kChild | SS_LEFT, 154, 33, 10, 8},
    {WC_BUTTON, IDCANCEL, "中止", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 61, 48, 50, 14},
};

const DialogTemplate kStatusBox = {
    WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT, "認識中...", kDialogFont, kDialogPoints, 0, 0, 171, 67,
    kStatusItems,
};

// The stop button here is IDOK, while the status box uses IDCANCEL for the same label.
const DialogItemTemplate kStopMojiItems[] = {
    {WC_STATIC, kStopMojiTextId, "", kChild | SS_LEFT | SS_NOPREFIX, 0, 0, 40, 32},
    {WC_BUTTON, IDOK, "中止", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 42, 9, 26, 14},
};

const DialogTemplate kStopMojiBox = {
    WS_POPUP | WS_BORDER | DS_MODALFRAME | DS_SETFONT, "", kDialogFont, kDialogPoints, 0, 0, 70, 32, kStopMojiItems,
};

const DialogItemTemplate kKeyboardItems[] = {
    {WC_STATIC, kKeyAreaId, "", kChild | SS_LEFT, 5, 5, 190, 100},
    {WC_BUTTON, IDOK, "OK", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 200, 90, 40, 14},
};

// Has its own font, so its dialog units differ in size from those of the other boxes.
const DialogTemplate kVirtualKeyboard = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT, "仮想キーボード", "Times New Roman", 10, 0, 0, 245, 110,
    kKeyboardItems,
};

}  // namespace

const DialogTemplate& optionsDialog() { return kOptionsDialog; }
const DialogTemplate& statusBox() { return kStatusBox; }
const DialogTemplate& stopMojiBox() { return kStopMojiBox; }
const DialogTemplate& virtualKeyboard() { return kVirtualKeyboard; }

}  // namespace tessoran::res
