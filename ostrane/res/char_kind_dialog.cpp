#include "afxstyles.h"
#include "dialogtemplate.h"
#include "msgbox.h"  // for IDOK, IDCANCEL
#include "ostrane_resources.h"

namespace ostrane::res {

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kButton = kChild | WS_TABSTOP | BS_PUSHBUTTON;
constexpr UINT kLabelId = 0xFFFF;

// The character-kind table editor: the title (a list of stored tables, or an
// edit for a new one), the grid of every double-byte code with its row
// headers, the three bulk buttons, OK and Cancel.
const DialogItemTemplate kItems[] = {
    {WC_STATIC, kLabelId, "名称", kChild | SS_LEFT | SS_NOPREFIX, 7, 9, 25, 10},
    {WC_COMBOBOX, kCharKindTitlesId, "", kChild | WS_TABSTOP | CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL, 35, 7, 180, 80},
    {WC_EDIT, kCharKindTitleId, "", WS_CHILD | WS_TABSTOP | ES_AUTOHSCROLL | WS_BORDER, 35, 7, 180, 13},
    {WC_STATIC, kCharKindHeadersId, "", kChild | SS_LEFT, 7, 26, 28, 180},
    {WC_STATIC, kCharKindGridId, "", kChild | SS_LEFT | WS_BORDER, 35, 26, 180, 180},
    {WC_BUTTON, kCharKindNoneId, "すべて対象外", kButton, 7, 212, 60, 14},
    {WC_BUTTON, kCharKindAllId, "すべて対象", kButton, 70, 212, 60, 14},
    {WC_BUTTON, kCharKindDefaultsId, "既定値に戻す", kButton, 133, 212, 60, 14},
    {WC_BUTTON, IDOK, "OK", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 120, 232, 50, 14},
    {WC_BUTTON, IDCANCEL, "ｷｬﾝｾﾙ", kButton, 175, 232, 50, 14},
};

const DialogTemplate kCharKindBox = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, "認識文字の設定", "ＭＳ Ｐゴシック", 9, 0, 0,
    232, 253, kItems,
};

}  // namespace

const DialogTemplate& charKindBox() { return kCharKindBox; }

}  // namespace ostrane::res
