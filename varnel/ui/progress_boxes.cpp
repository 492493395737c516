/*
 * Runs modeless progress and wait boxes beside a long operation that stays on the calling thread.
 * Creating a box disables the main window or owner, and destroying it enables that window again,
 * so a box that was created has to be destroyed. The working loop drives a box by reporting steps
 * and polling for cancellation; polling dispatches waiting messages, which is how a press of
 * Cancel reaches the flag the poll returns. SaveProgressBox and PageReadingBox adapt CProgShow to
 * the save and image-reading interfaces and decide when it opens and closes.
 */
#include "ui/progress_boxes.h"

#include <QFontMetrics>
#include <QLabel>
#include <QWidget>
#include <algorithm>
#include <cstdio>

#include "res/program_resources.h"

namespace varnel {
namespace {

constexpr int kIdcProgText = 1167;
constexpr int kIdcProgBar = 1166;
constexpr int kIdcWaitAnimation = 1628;
constexpr int kIdcWaitUpper = 1629;
constexpr int kIdcWaitLower = 1633;
constexpr UINT kWaitAnimationResource = 468;
constexpr UINT_PTR kShowDelayTimer = 467;
constexpr int kWaitTextMaxChars = 64;
// Height of the wait box without its Cancel button, in eighths of the
// horizontal dialog base unit.
constexpr int kWaitBoxShortHeightEighths = 78;
constexpr int kProgress2Bar = 1019;
constexpr int kProgress2Percent = 1018;
constexpr int kProgress2Step = 10;

constexpr const char* kDefaultWaitLower = "しばらくお待ちください...";
constexpr const char* kDefaultCancelText = "キャンセル";

void enableMainWindow(BOOL enable) {
    if (CWnd* main = AfxGetMainWnd(); main != nullptr && main->GetSafeHwnd() != nullptr) main->EnableWindow(enable);
}

}  // namespace

// ---- CProgShow ---------------------------------------------------------------

CProgShow::CProgShow(CWnd* parent) : CDialog(kIddProgShow, parent) {}

BOOL CProgShow::Create(UINT, CWnd* parent) {
    enableMainWindow(FALSE);
    return CDialog::Create(kIddProgShow, parent);
}

void CProgShow::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, kIdcProgBar, m_progress);
}

BOOL CProgShow::OnInitDialog() {
    CDialog::OnInitDialog();
    showText();
    return TRUE;
}

// m_text keeps the full string and only the label gets the shortened one, so each call fits the
// original text to the label's present width.
void CProgShow::showText() {
    CWnd* item = GetDlgItem(kIdcProgText);
    auto* label = item != nullptr ? qobject_cast<QLabel*>(item->widget()) : nullptr;
    if (label == nullptr) return;
    const QString text = QString::fromStdString(m_text);
    label->setText(label->fontMetrics().elidedText(text, Qt::ElideMiddle, label->width()));
}

void CProgShow::SetPathText(const char* path) {
    m_text = path != nullptr ? path : "";
    showText();
}

void CProgShow::SetCountText(int done, int total) {
    // Two ints of at most 11 characters each and the fixed text stay well below 64 bytes.
    char text[64];
    std::snprintf(text, sizeof text, "変換数 %d / %d", done, total);
    m_text = text;
    SetDlgItemText(kIdcProgText, text);
}

void CProgShow::ShowCancelButton(bool show) {
    if (CWnd* button = GetDlgItem(IDCANCEL)) button->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CProgShow::EnableCancelButton(bool enable) {
    if (CWnd* button = GetDlgItem(IDCANCEL)) button->EnableWindow(enable ? TRUE : FALSE);
}

// Works out the middle in client coordinates, then converts it to screen coordinates. A client
// area of 800 x 600 at screen (100, 50) has its centre at (500, 350), so a box of 300 x 120 goes
// to (350, 290).
void CProgShow::CenterOnWindow(CWnd* window) {
    if (window == nullptr || GetSafeHwnd() == nullptr) return;
    CRect client;
    window->GetClientRect(&client);
    CPoint centre((client.left + client.right) / 2, (client.top + client.bottom) / 2);
    window->ClientToScreen(&centre);
    CRect box;
    GetWindowRect(&box);
    MoveWindow(centre.x - box.Width() / 2, centre.y - box.Height() / 2, box.Width(), box.Height());
}

int CProgShow::IsCancelled() {
    if (GetSafeHwnd() != nullptr) {
        CWnd* button = GetDlgItem(IDCANCEL);
        if (button == nullptr || !button->IsWindowVisible()) return 0;
    }
    // Pumping comes before the flag is read so that a click still in the queue counts in this
    // poll. The flag is not cleared, so later polls report the cancel too.
    AfxPumpMessages();
    return m_cancelled;
}

void CProgShow::OnCancel() { m_cancelled = 1; }

BOOL CProgShow::DestroyWindow() {
    // The main window is enabled while the box still exists; otherwise, on Windows, activation
    // could pass to another program's window when the box goes.
    enableMainWindow(TRUE);
    return CDialog::DestroyWindow();
}

// ---- CWaitMessage ------------------------------------------------------------

BEGIN_MESSAGE_MAP(CWaitMessage, CDialog)
    ON_WM_TIMER()
END_MESSAGE_MAP()

CWaitMessage::CWaitMessage() : CDialog(kIddWaitMessage) {}

CWaitMessage::CWaitMessage(const char* upperText, const char* lowerText, bool cancelAllowed, int showDelayMs,
                           CWnd* parent)
    : CDialog(kIddWaitMessage, parent), m_showDelayMs(showDelayMs), m_cancelAllowed(cancelAllowed) {
    // The texts must be in the members before the dialog is created, because OnInitDialog copies
    // them into the controls.
    SetTexts(upperText, lowerText);
    m_cancelText = kDefaultCancelText;
    if (CWnd* main = AfxGetMainWnd()) main->UpdateWindow();
    enableMainWindow(FALSE);
    CDialog::Create(kIddWaitMessage, AfxGetMainWnd());
    // With a delay the box stays hidden until the timer set in OnInitDialog fires, which needs
    // messages to be dispatched meanwhile.
    if (m_showDelayMs == 0) Show();
}

CWaitMessage::~CWaitMessage() {
    // Calls this class's DestroyWindow, which also enables the main window.
    if (GetSafeHwnd() != nullptr) DestroyWindow();
}

void CWaitMessage::SetCancel(bool allowed, const char* buttonText) {
    m_cancelAllowed = allowed;
    m_cancelText = buttonText != nullptr ? buttonText : kDefaultCancelText;
}

void CWaitMessage::SetTexts(const char* upperText, const char* lowerText) {
    m_upperText = upperText != nullptr ? upperText : "";
    m_lowerText = lowerText != nullptr ? lowerText : kDefaultWaitLower;
}

BOOL CWaitMessage::Create(UINT, CWnd* parent) {
    // Covers a default-constructed box that was never given texts, as well as an empty lower text.
    if (m_lowerText.IsEmpty()) m_lowerText = kDefaultWaitLower;
    if (CWnd* main = AfxGetMainWnd()) main->UpdateWindow();
    enableMainWindow(FALSE);
    return CDialog::Create(kIddWaitMessage, parent);
}

void CWaitMessage::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, kIdcWaitAnimation, m_animation);
    DDX_Text(pDX, kIdcWaitUpper, m_upperText);
    DDV_MaxChars(pDX, m_upperText, kWaitTextMaxChars);
    DDX_Text(pDX, kIdcWaitLower, m_lowerText);
    DDV_MaxChars(pDX, m_lowerText, kWaitTextMaxChars);
}

BOOL CWaitMessage::OnInitDialog() {
    CDialog::OnInitDialog();
    if (m_cancelAllowed) {
        // An empty button text given to SetCancel falls back to the default here, so the button is
        // not blank.
        SetDlgItemText(IDCANCEL, m_cancelText.IsEmpty() ? kDefaultCancelText : static_cast<LPCTSTR>(m_cancelText));
    } else {
        HideCancelButton();
    }
    m_animation.Open(kWaitAnimationResource);
    if (m_showDelayMs != 0) SetTimer(kShowDelayTimer, static_cast<UINT>(m_showDelayMs));
    return TRUE;
}

void CWaitMessage::HideCancelButton() {
    if (CWnd* button = GetDlgItem(IDCANCEL)) button->ShowWindow(SW_HIDE);
    CRect box;
    GetWindowRect(&box);
    // The dialog unit of the box's own font stands for the system's base unit.
    CRect unit(0, 0, 4, 8);
    // A rectangle of 4 x 8 dialog units maps to one base unit, so its width in pixels is the
    // horizontal base unit.
    MapDialogRect(&unit);
    // Adding 4 before dividing by 8 rounds to the nearest pixel: a unit 6 pixels wide gives (468 +
    // 4) / 8 = 59.
    const int height = (kWaitBoxShortHeightEighths * unit.Width() + 4) / 8;
    MoveWindow(box.left, box.top, box.Width(), height);
}

void CWaitMessage::Show() {
    // Plays from the first frame to the last and repeats without end.
    m_animation.Play(0, static_cast<UINT>(-1), static_cast<UINT>(-1));
    ShowWindow(SW_SHOW);
    // Paints at once, since the caller may go on working without returning to the message loop.
    UpdateWindow();
}

void CWaitMessage::OnTimer(UINT_PTR id) {
    if (id == kShowDelayTimer) {
        // The timer would otherwise repeat and show the box again, even after Cancel had hidden
        // it.
        KillTimer(kShowDelayTimer);
        Show();
    }
}

int CWaitMessage::IsCancelled() {
    if (!m_cancelAllowed) return 0;
    AfxPumpMessages();
    return m_cancelled;
}

void CWaitMessage::OnCancel() {
    m_cancelled = 1;
    SetDlgItemText(kIdcWaitUpper, "キャンセル処理中です。");
    SetDlgItemText(kIdcWaitLower, kDefaultWaitLower);
    if (CWnd* button = GetDlgItem(IDCANCEL)) button->EnableWindow(FALSE);
    // The base call hides the box but does not destroy it; the main window stays disabled until
    // DestroyWindow.
    CDialog::OnCancel();
}

BOOL CWaitMessage::DestroyWindow() {
    enableMainWindow(TRUE);
    return CDialog::DestroyWindow();
}

// ---- CDlgProgress2 -----------------------------------------------------------

CDlgProgress2::CDlgProgress2(UINT captionId) : CDialog(kIddProgress2), m_captionId(captionId != 0 ? captionId : kIdsWorking) {}

CDlgProgress2::~CDlgProgress2() {
    if (GetSafeHwnd() != nullptr) DestroyWindow();
}

BOOL CDlgProgress2::Create(CWnd* parent) {
    m_owner = parent != nullptr ? parent : AfxGetMainWnd();
    // The owner is disabled, and noted as such, only if it was enabled. An owner already disabled
    // by something else is therefore left disabled when this box closes.
    if (m_owner != nullptr && m_owner->GetSafeHwnd() != nullptr && m_owner->IsWindowEnabled()) {
        m_owner->EnableWindow(FALSE);
        m_disabledOwner = true;
    }
    if (!CDialog::Create(kIddProgress2, parent)) {
        if (m_disabledOwner) m_owner->EnableWindow(TRUE);
        m_disabledOwner = false;
        return FALSE;
    }
    return TRUE;
}

BOOL CDlgProgress2::OnInitDialog() {
    CDialog::OnInitDialog();
    if (auto* bar = static_cast<CProgressCtrl*>(GetDlgItem(kProgress2Bar))) {
        // Applies the stored range, so one set before creation takes effect here.
        bar->SetRange32(m_lower, m_upper);
        bar->SetStep(kProgress2Step);
        bar->SetPos(m_lower);
    }
    CString caption;
    caption.LoadString(m_captionId);
    SetWindowText(caption);
    return TRUE;
}

void CDlgProgress2::SetRange(int lower, int upper) {
    m_lower = lower;
    m_upper = upper;
    if (auto* bar = static_cast<CProgressCtrl*>(GetDlgItem(kProgress2Bar))) bar->SetRange32(lower, upper);
}

// Integer division drops the fraction, and an empty range gives 0%. Position 30 in 20 to 60 gives
// 10 * 100 / 40 = "25%". Exactly 100 is kept, while other values are reduced to their last two
// digits. The distance from lower must stay below about 21 million for the product to fit an int.
std::string CDlgProgress2::PercentText(int position, int lower, int upper) {
    const int span = upper - lower;
    const int percent = span != 0 ? (position - lower) * 100 / span : 0;
    char text[16];
    std::snprintf(text, sizeof text, "%d%c", percent == 100 ? 100 : percent % 100, '%');
    return text;
}

void CDlgProgress2::SetProgress(int position) {
    AfxPumpMessages();
    if (auto* bar = static_cast<CProgressCtrl*>(GetDlgItem(kProgress2Bar))) bar->SetPos(position);
    const std::string text = PercentText(position, m_lower, m_upper);
    CString shown;
    GetDlgItemText(kProgress2Percent, shown);
    // Many positions share one percentage (250 to 259 of 1000 all give 25%), so the label is
    // written only when its text changes.
    if (shown.str() != text) SetDlgItemText(kProgress2Percent, text.c_str());
}

int CDlgProgress2::CheckCancel() {
    AfxPumpMessages();
    const int cancelled = m_cancelled;
    // Each cancel is reported once, unlike in the other boxes, so the caller must act on the
    // returned value.
    m_cancelled = 0;
    return cancelled;
}

void CDlgProgress2::OnCancel() { m_cancelled = 1; }

BOOL CDlgProgress2::DestroyWindow() {
    if (m_disabledOwner && m_owner != nullptr && m_owner->GetSafeHwnd() != nullptr) m_owner->EnableWindow(TRUE);
    m_disabledOwner = false;
    return CDialog::DestroyWindow();
}

SaveProgressBox::~SaveProgressBox() {
    // Reduces unmatched begins to one, so that the single end() below closes the box however deep
    // the nesting was.
    depth_ = std::min(depth_, 1);
    end();
}

void SaveProgressBox::begin(const std::string& text, const std::string& path, int total, bool shown) {
    // The depth is counted even when no box is shown, which keeps every begin paired with its end.
    // A nested begin opens nothing, even if the outer one asked for no box.
    if (depth_++ > 0 || !shown) return;
    box_ = std::make_unique<CProgShow>(owner_);
    if (!box_->Create(0, owner_)) {
        box_.reset();
        return;
    }
    box_->SetWindowText(text.c_str());
    box_->SetPathText(path.c_str());
    box_->m_progress.SetRange32(0, total);
    box_->m_progress.SetPos(0);
    position_ = 0;
    box_->CenterOnWindow(owner_);
    box_->ShowWindow(SW_SHOW);
}

void SaveProgressBox::setLabel(const std::string& name) {
    if (box_) box_->SetPathText(name.c_str());
}

void SaveProgressBox::advance(int steps) {
    // Steps are relative; position_ holds their sum since the box was opened.
    if (box_) box_->m_progress.SetPos(position_ += steps);
}

bool SaveProgressBox::cancelled() { return box_ && box_->IsCancelled() != 0; }

void SaveProgressBox::end() {
    // An end without a begin is ignored. After two begins the first end lowers the depth to 1 and
    // returns, and the second reaches 0 and closes the box.
    if (depth_ == 0 || --depth_ > 0 || !box_) return;
    // CProgShow has no destructor that enables the main window, so DestroyWindow is called before
    // the object is released.
    box_->DestroyWindow();
    box_.reset();
}

// ---- PageReadingBox ----------------------------------------------------------

PageReadingBox::~PageReadingBox() {
    if (box_) box_->DestroyWindow();
}

void PageReadingBox::setText(const std::string& text) {
    text_ = text;
    if (box_) box_->SetPathText(text.c_str());
}

void PageReadingBox::setRange(int low, int high) {
    // The range is remembered for a box not yet made; position_ does not move with it.
    low_ = low;
    high_ = high;
    if (box_) box_->m_progress.SetRange32(low, high);
}

void PageReadingBox::setPosition(int position) {
    position_ = position;
    // The first position opens the box and hands it the text and range stored so far. If creation
    // fails, the position is still kept and the next call tries again.
    if (!box_) {
        box_ = std::make_unique<CProgShow>(owner_);
        if (!box_->Create(0, owner_)) {
            box_.reset();
            return;
        }
        box_->SetPathText(text_.c_str());
        box_->m_progress.SetRange32(low_, high_);
        box_->CenterOnWindow(owner_);
        box_->ShowWindow(SW_SHOW);
    }
    box_->m_progress.SetPos(position);
    pump();
}

void PageReadingBox::step() {
    // At the upper bound a step does nothing, not even pump messages. From 0 with a range up to 3,
    // the fourth step is ignored.
    if (position_ < high_) setPosition(position_ + 1);
}

// Reads the flag without pumping; a press is picked up by pump(), which setPosition also calls.
bool PageReadingBox::cancelled() const { return cancelled_; }

void PageReadingBox::enableCancel(bool enable) {
    // Without a box the request is dropped and not kept for one opened later.
    if (box_) box_->EnableCancelButton(enable);
}

void PageReadingBox::pump() {
    // Only ever sets the flag, so a cancel made through setCancelled() is not lost when the box
    // reports none.
    if (box_ && box_->IsCancelled() != 0) cancelled_ = true;
}

}  // namespace varnel
