/*
 * Builds the layout of a 248 by 116 dialog entirely as constant data, an item table referenced by
 * a dialog record, which a single accessor hands out by reference.
 */
#include "afxstyles.h"
#include "dialogtemplate.h"
#include "msgbox.h"  // for IDOK, IDCANCEL
#include "ostrane_resources.h"

namespace ostrane::res {

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// SS_NOPREFIX keeps an ampersand in a text as a plain character instead of an underline mark.
constexpr DWORD kLabel = kChild | SS_LEFT | SS_NOPREFIX;
// The item kTemplateExcludedId spells these styles out without WS_VISIBLE, so it is created hidden
// while the other two check boxes show at once.
constexpr DWORD kCheck = kChild | WS_TABSTOP | BS_AUTOCHECKBOX;
// Shared by the fixed captions, so it cannot single one out; the count is also a static text but
// has its own id.
constexpr UINT kLabelId = 0xFFFF;

// The registering form of the template dialog: the folder, the number of
// templates in it, the new template's name and its two flags.
const DialogItemTemplate kItems[] = {
    {WC_STATIC, kLabelId, "ﾃﾞｨﾚｸﾄﾘ", kLabel, 7, 9, 40, 10},
    {WC_EDIT, kTemplateFolderId, "", kChild | ES_AUTOHSCROLL | ES_READONLY | WS_BORDER, 50, 7, 190, 13},
    {WC_STATIC, kLabelId, "登録数", kLabel, 7, 27, 40, 10},
    {WC_STATIC, kTemplateCountId, "0", kLabel, 50, 27, 40, 10},
    {WC_STATIC, kLabelId, "名称", kLabel, 7, 45, 40, 10},
    {WC_EDIT, kTemplateNameId, "", kChild | WS_TABSTOP | ES_AUTOHSCROLL | WS_BORDER, 50, 43, 190, 13},
    {WC_BUTTON, kTemplateExcludedId, "ﾏｯﾁﾝｸﾞ対象外", WS_CHILD | WS_TABSTOP | BS_AUTOCHECKBOX, 7, 97, 90, 10},
    {WC_BUTTON, kTemplateUseLinesId, "ﾃﾝﾌﾟﾚｰﾄの罫線を使用", kCheck, 50, 61, 110, 10},
    {WC_BUTTON, kTemplateNoAdjustId, "位置調整をしない", kCheck, 50, 75, 110, 10},
    {WC_BUTTON, IDOK, "登録", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 136, 95, 50, 14},
    {WC_BUTTON, IDCANCEL, "ｷｬﾝｾﾙ", kChild | WS_TABSTOP | BS_PUSHBUTTON, 190, 95, 50, 14},
};

// DS_SETFONT is what makes the face name and the size 9 take effect.
const DialogTemplate kTemplateRegisterBox = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, "テンプレート登録 : ", "ＭＳ Ｐゴシック", 9, 0, 0,
    248, 116, kItems,
};

}  // namespace

const DialogTemplate& templateRegisterBox() { return kTemplateRegisterBox; }

}  // namespace ostrane::res
