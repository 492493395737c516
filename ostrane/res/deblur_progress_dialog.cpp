#include "afxstyles.h"
#include "dialogtemplate.h"
#include "ostrane_resources.h"

namespace ostrane::res {

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

const DialogItemTemplate kItems[] = {
    {WC_STATIC, kDeblurStageId, "", kChild | SS_LEFT | SS_NOPREFIX, 7, 7, 60, 10},
    {WC_STATIC, kDeblurPercentId, "", kChild | SS_RIGHT | SS_NOPREFIX, 70, 7, 40, 10},
};

// Its caption names the step running; the controls show the share done.
const DialogTemplate kDeblurProgressBox = {
    WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT | WS_VISIBLE,
    "レイアウト処理中", "ＭＳ Ｐゴシック", 9, 0, 0, 150, 24, kItems,
};

}  // namespace

const DialogTemplate& deblurProgressBox() { return kDeblurProgressBox; }

}  // namespace ostrane::res
