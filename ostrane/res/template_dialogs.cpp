#include "afxstyles.h"
#include "dialogtemplate.h"
#include "msgbox.h"  // for IDOK, IDCANCEL
#include "ostrane_resources.h"

namespace ostrane::res {

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kLabel = kChild | SS_LEFT | SS_NOPREFIX;
constexpr DWORD kCheck = kChild | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr DWORD kButton = kChild | WS_TABSTOP | BS_PUSHBUTTON;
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
    {WC_BUTTON, kTemplatePreviousId, "前へ", kButton, 7, 113, 36, 14},
    {WC_BUTTON, kTemplateNextId, "次へ", kButton, 46, 113, 36, 14},
    {WC_BUTTON, kTemplateActionId, "画像に表示", kButton, 85, 113, 48, 14},
    {WC_BUTTON, IDOK, "登録", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 136, 113, 50, 14},
    {WC_BUTTON, IDCANCEL, "ｷｬﾝｾﾙ", kButton, 190, 113, 50, 14},
    {WC_STATIC, kLabelId, "縮尺", kLabel, 7, 135, 30, 10},
    {WC_COMBOBOX, kTemplateReductionId, "", kChild | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 40, 133, 50, 80},
    // Where the preview window goes.
    {WC_STATIC, kTemplatePreviewId, "", WS_CHILD, 7, 151, 233, 150},
};

const DialogTemplate kTemplateBox = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, "テンプレート登録 : ", "ＭＳ Ｐゴシック", 9, 0, 0,
    248, 308, kItems,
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

const DialogTemplate kTemplateExportBox = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, "テンプレートのエクスポート", "ＭＳ Ｐゴシック", 9,
    0, 0, 220, 163, kExportItems,
};

}  // namespace

const DialogTemplate& templateBox() { return kTemplateBox; }
const DialogTemplate& templateExportBox() { return kTemplateExportBox; }

}  // namespace ostrane::res
