#include "afxstyles.h"
#include "dialogtemplate.h"
#include "ostrane_resources.h"

namespace ostrane::res {

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// The label no code addresses.
constexpr UINT kLabelId = 0xFFFF;
// Every frame sits at the same place; only the current one is shown.
constexpr SHORT kFrameX = 7, kFrameY = 7, kFrameSize = 21;

const DialogItemTemplate kItems[] = {
    {WC_STATIC, kProgressFirstFrameId, "", kChild | SS_LEFT, kFrameX, kFrameY, kFrameSize, kFrameSize},
    {WC_STATIC, kProgressFirstFrameId + 1, "", WS_CHILD | SS_LEFT, kFrameX, kFrameY, kFrameSize, kFrameSize},
    {WC_STATIC, kProgressFirstFrameId + 2, "", WS_CHILD | SS_LEFT, kFrameX, kFrameY, kFrameSize, kFrameSize},
    {WC_STATIC, kProgressFirstFrameId + 3, "", WS_CHILD | SS_LEFT, kFrameX, kFrameY, kFrameSize, kFrameSize},
    {WC_STATIC, kProgressSecondsId, "0", kChild | SS_RIGHT | SS_NOPREFIX, 36, 13, 24, 10},
    {WC_STATIC, kLabelId, "秒経過", kChild | SS_LEFT | SS_NOPREFIX, 64, 13, 40, 10},
};

// Hidden until the layout has taken a while: the progress procedure shows it.
const DialogTemplate kLayoutProgressBox = {
    WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT, "レイアウト処理中", "ＭＳ Ｐゴシック", 9, 0, 0, 120, 36, kItems,
};

}  // namespace

const DialogTemplate& layoutProgressBox() { return kLayoutProgressBox; }

}  // namespace ostrane::res
