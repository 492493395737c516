/*
 * Shows a modeless box during recognition through which the user can ask for a stop. The box and
 * the request flag live in libraryState(): openStopBox clears the flag and creates the box,
 * setStopBoxLanguage fills in icon and text, and closeStopBox destroys it. In between, the running
 * work has to call CheckStopPress, which lets the box receive its clicks and reports the flag.
 */
#include "engine/stop_box.h"

#include "afxwin.h"
#include "engine/library_state.h"
#include "ostrane/ostrane.h"
#include "recognition/txb_binding.h"
#include "res/ostrane_resources.h"

namespace ostrane {

namespace {

// The box's button and the cancel key (commands 1 and 2) only raise the stop
// request; the recognition loop closes the box when it ends.
class StopBox : public CDialog {
public:
    explicit StopBox(CWnd* parent) : CDialog(res::stopMojiBox(), parent), m_parent(parent) {}

protected:
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        centreOnParent();
        return TRUE;
    }
    // The base handler is left out on purpose: it would call EndDialog, which hides a modeless
    // dialog without destroying it.
    void OnOK() override { libraryState().stopRequested = 1; }
    void OnCancel() override { libraryState().stopRequested = 1; }

private:
    void centreOnParent() {
        if (m_parent == nullptr) return;
        CRect parentRect, boxRect;
        m_parent->GetWindowRect(&parentRect);
        GetWindowRect(&boxRect);
        // With a parent centred at x 300 and a box 200 wide, the left edge becomes 300 - 100 =
        // 200.
        const CPoint centre = parentRect.CenterPoint();
        MoveWindow(centre.x - boxRect.Width() / 2, centre.y - boxRect.Height() / 2, boxRect.Width(),
                   boxRect.Height());
    }

    CWnd* m_parent;
};

struct LanguageRow {
    std::int16_t language;
    StopBoxLanguage shown;
};

constexpr LanguageRow kLanguages[] = {
    {0, {res::kIconJapanese, "日本語認識中..."}},
    {2, {res::kIconEnglish, "英語認識中..."}},
    {100, {res::kIconSimplifiedChinese, "中国語（簡体字）認識中..."}},
    {200, {res::kIconTraditionalChinese, "中国語（繁体字）認識中..."}},
    {300, {res::kIconKorean, "ハングル認識中..."}},
};
constexpr StopBoxLanguage kEuropeanMixed = {res::kIconEuropeanMixed, "欧文混在の日本語認識中..."};
constexpr StopBoxLanguage kEnglishMixed = {res::kIconEnglishMixed, "英語混在の日本語認識中..."};

}  // namespace

// Languages in the table have a fixed text; any other value counts as mixed Japanese. The European
// variant needs both englishOnlyMixing off and the txb server module present.
StopBoxLanguage stopBoxLanguage(std::int16_t language) {
    for (const LanguageRow& row : kLanguages) {
        if (row.language == language) return row.shown;
    }
    const bool european = !libraryState().englishOnlyMixing && txbServerModule() != nullptr;
    return european ? kEuropeanMixed : kEnglishMixed;
}

int openStopBox(HWND parent) {
    LibraryState& state = libraryState();
    // Cleared before the early return, so that an old request cannot stop a new run even when no
    // box is shown.
    state.stopRequested = 0;
    if (state.stopBoxEnabled == 0 || state.stopBox != nullptr) return 1;
    auto* box = new StopBox(CWnd::FromHandle(parent));
    if (!box->CreateIndirect(res::stopMojiBox(), CWnd::FromHandle(parent))) {
        // The box is not yet recorded in the state, so it has to be deleted here. The result is 1
        // all the same: recognition can go on without a box.
        delete box;
        return 1;
    }
    box->ShowWindow(SW_SHOW);
    state.stopBox = box;
    return 1;
}

void setStopBoxLanguage(std::int16_t language) {
    CDialog* box = libraryState().stopBox;
    if (box == nullptr) return;
    const StopBoxLanguage shown = stopBoxLanguage(language);
    if (CWnd* frame = box->GetDlgItem(res::kStopIconFrameId)) {
        CClientDC dc(frame);
        drawLanguageIcon(dc, shown.iconId, 0, 0);
    }
    box->SetDlgItemText(res::kStopTextId, shown.text);
}

int closeStopBox() {
    LibraryState& state = libraryState();
    if (state.stopBox == nullptr) return 0;
    // The window is destroyed while its C++ object still exists. Clearing the pointer then allows
    // another box to be opened; stopRequested keeps its value.
    state.stopBox->DestroyWindow();
    delete state.stopBox;
    state.stopBox = nullptr;
    return 1;
}

}  // namespace ostrane

extern "C" std::int16_t CheckStopPress() {
    // Clicks wait in the message queue until they are pumped; only then can OnOK or OnCancel set
    // the flag returned below.
    if (ostrane::libraryState().stopBox != nullptr) AfxPumpMessages();
    return ostrane::libraryState().stopRequested;
}
