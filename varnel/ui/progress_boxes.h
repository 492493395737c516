// The two boxes of long operations on the main thread. Both disable the main
// window while they are up and pump waiting messages when polled, so the
// user reaches only the box and the window keeps painting.
//
// CProgShow: a bar, one text line and a Cancel button, for loops with a
// known number of steps. CWaitMessage: an animation and two text lines,
// Cancel optional, for steps of unknown length. CDlgProgress2: a bar with a
// percentage, for work that reports percentages.
#pragma once

#include <memory>
#include <string>

#include "afxwin.h"            // for CDialog, CProgressCtrl, CAnimateCtrl, CString
#include "document/picture_host.h"  // for document::ImageProgress
#include "output/save_host.h"  // for document::SaveProgress

namespace varnel {

class CProgShow : public CDialog {
public:
    explicit CProgShow(CWnd* parent = nullptr);

    // Disables the main window and creates the box (not shown yet; callers
    // centre and show it). The template id is not used.
    BOOL Create(UINT templateId, CWnd* parent = nullptr) override;
    BOOL OnInitDialog() override;
    // The text line shows a path shortened in its middle to fit.
    void SetPathText(const char* path);
    // "変換数 %d / %d".
    void SetCountText(int done, int total);
    void ShowCancelButton(bool show);
    void EnableCancelButton(bool enable);
    void CenterOnWindow(CWnd* window);
    // Pumps waiting messages (unless the Cancel button is hidden) and
    // returns 1 once Cancel was pressed, else 0.
    int IsCancelled();
    // Cancel and Escape only mark the box cancelled; it stays up.
    void OnCancel() override;
    // Enables the main window again, then destroys the box.
    BOOL DestroyWindow() override;

    CProgressCtrl m_progress;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void showText();

    std::string m_text;
    int m_cancelled = 0;
};

class CWaitMessage : public CDialog {
public:
    CWaitMessage();
    // Opens the box at once: texts (null upper: empty; null lower:
    // "しばらくお待ちください..."), Cancel allowed, show delay in ms (0: shown
    // now), parent.
    CWaitMessage(const char* upperText, const char* lowerText, bool cancelAllowed, int showDelayMs,
                 CWnd* parent = nullptr);
    ~CWaitMessage() override;

    // Before Create: whether Cancel is offered and its text (null: "キャンセル").
    void SetCancel(bool allowed, const char* buttonText);
    void SetTexts(const char* upperText, const char* lowerText);
    // Disables the main window and creates the box hidden. The template id is not used.
    BOOL Create(UINT templateId, CWnd* parent = nullptr) override;
    // Starts the animation and shows the box.
    void Show();
    BOOL OnInitDialog() override;
    void HideCancelButton();
    // 0 without pumping when Cancel is not allowed; else pumps and returns
    // 1 once Cancel was pressed.
    int IsCancelled();
    // Marks the box cancelled, says so in its texts and hides it.
    void OnCancel() override;
    BOOL DestroyWindow() override;

    afx_msg void OnTimer(UINT_PTR id);

    CAnimateCtrl m_animation;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    DECLARE_MESSAGE_MAP()

private:
    CString m_upperText;
    CString m_lowerText;
    CString m_cancelText;
    int m_showDelayMs = 0;
    bool m_cancelAllowed = false;
    int m_cancelled = 0;
};

// The percentage progress box of the correction dialogs.
class CDlgProgress2 : public CDialog {
public:
    // captionId 0: string 1281 "作業中です。".
    explicit CDlgProgress2(UINT captionId = 0);
    ~CDlgProgress2() override;

    // Disables parent's top-level window (when enabled) and creates the box;
    // 0 when it cannot be made (the owner is enabled again).
    BOOL Create(CWnd* parent);
    void SetRange(int lower, int upper);
    // Pumps waiting messages, moves the bar and shows "p%".
    void SetProgress(int position);
    // Pumps waiting messages; returns the cancel flag and clears it.
    int CheckCancel();
    BOOL OnInitDialog() override;
    void OnCancel() override;
    BOOL DestroyWindow() override;

    // The percentage text for a position: "%d%%" of (position - lower) x 100
    // / (upper - lower), 100 at the upper bound.
    static std::string PercentText(int position, int lower, int upper);

private:
    UINT m_captionId;
    int m_lower = 0;
    int m_upper = 100;
    int m_cancelled = 0;
    CWnd* m_owner = nullptr;
    bool m_disabledOwner = false;
};

// The progress of the saves of recognised text in a CProgShow box: its
// caption says what is written, its line which file. A save inside another
// (one file per page) keeps the outer box.
class SaveProgressBox : public document::SaveProgress {
public:
    explicit SaveProgressBox(CWnd* owner) : owner_(owner) {}
    ~SaveProgressBox() override;
    void begin(const std::string& text, const std::string& path, int total, bool shown) override;
    void setLabel(const std::string& name) override;
    void advance(int steps) override;
    bool cancelled() override;
    void end() override;

private:
    CWnd* owner_;
    std::unique_ptr<CProgShow> box_;
    int depth_ = 0;      // begins without their end
    int position_ = 0;
};

// The progress box of an image file read into pages (dialog 274): made
// when the first page of a file of several pages starts, so the page choice
// comes first and a file of one page shows none; its Cancel stops the file
// after the page being read, keeping the pages read before it.
class PageReadingBox : public document::ImageProgress {
public:
    explicit PageReadingBox(CWnd* owner) : owner_(owner) {}
    ~PageReadingBox() override;
    PageReadingBox(const PageReadingBox&) = delete;
    PageReadingBox& operator=(const PageReadingBox&) = delete;

    void setText(const std::string& text) override;
    void setRange(int low, int high) override;
    void setPosition(int position) override;
    void step() override;
    bool cancelled() const override;
    void setCancelled() override { cancelled_ = true; }
    void enableCancel(bool enable) override;
    void pump() override;

private:
    CWnd* owner_;
    std::unique_ptr<CProgShow> box_;
    std::string text_;
    int low_ = 0, high_ = 100, position_ = 0;
    bool cancelled_ = false;
};

}  // namespace varnel
