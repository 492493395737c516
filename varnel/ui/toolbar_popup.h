// The chevron of a toolbar band: when the band is too narrow for its
// toolbar, the chevron lists the buttons that did not fit in a popup that
// behaves like a popup menu.
#pragma once

#include <QFrame>
#include <QPointer>
#include <vector>

class QAction;
class QEventLoop;
class QToolBar;
class QToolButton;

namespace varnel {

// A vertical list of the owner toolbar's buttons that lie beyond its width,
// each with its image and its label, all as wide as the widest. It takes
// the mouse and the keyboard while it is open: Up and Down move the hot
// button (wrapping round, past buttons that cannot be chosen), Enter
// chooses it, Escape and Alt close; a click outside closes it and reaches
// what was clicked. A chosen button's command goes to the owner's action
// once the popup is gone, as if its own button had been pressed. One popup
// is open at a time, and it never becomes the active window.
class CToolBarPopup : public QFrame {
public:
    explicit CToolBarPopup(QToolBar& owner);
    ~CToolBarPopup() override;
    CToolBarPopup(const CToolBarPopup&) = delete;
    CToolBarPopup& operator=(const CToolBarPopup&) = delete;

    // Opens below the chevron (or above it when there is more room there),
    // its left edge at the chevron's, inside the screen; returns when it
    // closes. False, showing nothing, when every button fits.
    bool ShowPopup(const QRect& chevron);

    // The popup open now, or null.
    static CToolBarPopup* openPopup();
    // Its rows in order, and the hot one (-1: none).
    std::vector<QToolButton*> rows() const;
    int hotRow() const { return m_hot; }

    // A button's label in the popup: its text without mnemonics; a label
    // of at most three Shift-JIS bytes stands between two full-width spaces.
    static QString rowLabel(const QAction& action);
    // The owner's buttons that lie beyond its width, in order.
    static std::vector<QAction*> hiddenButtons(const QToolBar& owner);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Row {
        QToolButton* button;
        QAction* action;
    };
    void setHot(int row);
    void stepHot(int step);
    void choose(int row);
    void place(const QRect& chevron);

    QToolBar& m_owner;
    std::vector<Row> m_rows;
    int m_hot = -1;
    QAction* m_chosen = nullptr;
    QEventLoop* m_loop = nullptr;
};

// Gives bar's chevron (the button its layout shows when the bar is too
// narrow) the popup list in place of the toolbar's own extension.
void InstallChevronPopup(QToolBar* bar);

}  // namespace varnel
