// CPopup: a borderless popup that hosts a control for a moment and closes on
// Escape, on a choice or when another window is activated; the hosted control
// decides through IPopupCtrlEvent what its keys and clicks do.
// CPopupDrawListCtrl: the page list of the full-screen display, the
// recognised pages with an image, one click to show a page.
#pragma once

#include <functional>

#include <QPointer>
#include <QRect>
#include <QTreeWidget>

#include "ui/window_animation.h"  // for CWindowAnimation
#include "windef.h"               // for UINT

namespace varnel::document {
class CDrawListDlg;
}

namespace varnel::picture {

// How the popup goes on after its control saw a key or a click.
enum PopupCode : int {
    kPopupNotHandled = 0,  // the control gets the input as usual
    kPopupHandled = 1,     // the input is swallowed
    kPopupAccept = 2,      // swallowed; the popup closes with the choice
    kPopupCancel = 3,      // swallowed; the popup closes without a choice
};

class IPopupCtrlEvent {
public:
    virtual ~IPopupCtrlEvent() = default;
    // False stops the popup before it opens.
    virtual bool OnInit() = 0;
    virtual void OnShow() = 0;
    virtual void OnClose(bool cancelled) = 0;
    // Virtual-key code; the results are PopupCode values.
    virtual int OnKeyDown(UINT key, UINT repeat, UINT flags) = 0;
    // Points in the control's client (viewport) coordinates.
    virtual int OnLButtonDown(UINT flags, int x, int y) = 0;
    virtual int OnLButtonUp(UINT flags, int x, int y) = 0;
    // The interface answering input that arrives at another window than the
    // control itself; null lets such input through.
    virtual IPopupCtrlEvent* GetTargetFor(QWidget* window) = 0;
};

// Where a popup of size opens for anchor (screen coordinates): below the
// anchor's left edge, flipped to end at the anchor's right edge or above its
// top when it would leave the monitor, and pushed inside it at last. It never
// starts above or left of the monitor (a list as high as the screen would).
QPoint popupPosition(const QSize& size, const QRect& anchor, const QRect& monitor);

class CPopup : public QWidget {
public:
    // Moves control into a new popup beside anchor and shows it. Returns the
    // popup, or nullptr when there is no control or event->OnInit refuses
    // (nothing opens then). The popup deletes itself once it has closed; the
    // control goes back to its old parent, hidden.
    static CPopup* Show(QWidget* control, QWidget* owner, const QRect& anchor, IPopupCtrlEvent* event);
    ~CPopup() override;

    // Ends the popup once: the control is told, hidden and handed back;
    // with restore the owner takes the focus again.
    void Close(bool cancelled, bool restore);
    // While the popup unfolds it takes no input and counts as active.
    bool isOpening() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    CPopup(QWidget* control, QWidget* owner, IPopupCtrlEvent* event);
    void watch(QWidget* widget);
    // The interface that answers input to widget (null: nobody).
    IPopupCtrlEvent* targetFor(QObject* widget) const;

    QPointer<QWidget> m_control;
    QPointer<QWidget> m_owner;
    IPopupCtrlEvent* m_event = nullptr;
    QPointer<QWidget> m_oldParent;
    QRect m_oldGeometry;
    bool m_destroying = false;
    CWindowAnimation m_opening;
};

// Control id of the full-screen page list.
inline constexpr int kIdPopupPageList = 1313;

class CPopupDrawListCtrl : public QTreeWidget {
public:
    // selectPage asks the main window to make a page current later (the list
    // is closing when it is called).
    CPopupDrawListCtrl(const document::CDrawListDlg& pages, std::function<void(int)> selectPage);

    // Makes the list a hidden child of parent at rect and fills it with the
    // recognised pages that have an image, in page order.
    void CreateList(QWidget* parent, const QRect& rect);
    IPopupCtrlEvent* events() { return &m_events; }

    int pageIdAt(int item) const;

private:
    class XPopupCtrlEvent : public IPopupCtrlEvent {
    public:
        explicit XPopupCtrlEvent(CPopupDrawListCtrl& list) : m_list(list) {}
        bool OnInit() override;
        void OnShow() override;
        void OnClose(bool cancelled) override;
        int OnKeyDown(UINT key, UINT repeat, UINT flags) override;
        int OnLButtonDown(UINT flags, int x, int y) override;
        int OnLButtonUp(UINT flags, int x, int y) override;
        IPopupCtrlEvent* GetTargetFor(QWidget*) override { return nullptr; }

    private:
        CPopupDrawListCtrl& m_list;
    };

    void fill();

    const document::CDrawListDlg& m_pages;
    std::function<void(int)> m_selectPage;
    XPopupCtrlEvent m_events{*this};
};

}  // namespace varnel::picture
