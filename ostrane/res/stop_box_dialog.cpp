#include "afxstyles.h"
#include "dialogtemplate.h"
#include "ostrane_resources.h"

namespace ostrane::res {

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

const DialogItemTemplate kItems[] = {
    {WC_STATIC, kStopIconFrameId, "", kChild | SS_LEFT, 7, 7, 21, 20},
    {WC_STATIC, kStopTextId, "日本語認識中...", kChild | SS_LEFT | SS_NOPREFIX, 34, 12, 120, 10},
    {WC_BUTTON, kStopButtonId, "中止", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 60, 34, 44, 14},
};

// No title bar text: the box only says what is being read.
const DialogTemplate kStopMojiBox = {
    WS_POPUP | WS_BORDER | DS_MODALFRAME | DS_SETFONT, "", "ＭＳ Ｐゴシック", 9, 0, 0, 164, 54, kItems,
};

}  // namespace

const DialogTemplate& stopMojiBox() { return kStopMojiBox; }

}  // namespace ostrane::res
