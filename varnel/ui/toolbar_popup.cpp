#include "ui/toolbar_popup.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "codepage.h"  // for win::utf8ToSjis

namespace varnel {

namespace {

// A label this short (in Shift-JIS bytes) would make a row too narrow to
// hit: it gets a full-width space on each side.
constexpr std::size_t kShortLabelBytes = 3;
constexpr char kFullWidthSpace[] = "　";
// The name Qt gives a toolbar's extension button, which the chevron is.
constexpr char kExtensionName[] = "qt_toolbar_ext_button";

CToolBarPopup* s_open = nullptr;

}  // namespace

CToolBarPopup::CToolBarPopup(QToolBar& owner) : QFrame(nullptr, Qt::Popup), m_owner(owner) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    int widest = 0;
    for (QAction* action : hiddenButtons(owner)) {
        auto* button = new QToolButton(this);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setIconSize(owner.iconSize());
        button->setIcon(action->icon());
        button->setText(rowLabel(*action));
        button->setEnabled(action->isEnabled());
        button->setCheckable(action->isCheckable());
        button->setChecked(action->isChecked());
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoFillBackground(true);
        button->installEventFilter(this);
        const int row = static_cast<int>(m_rows.size());
        connect(button, &QToolButton::clicked, this, [this, row] { choose(row); });
        layout->addWidget(button);
        m_rows.push_back({button, action});
        widest = std::max(widest, button->sizeHint().width());
    }
    for (const Row& row : m_rows) row.button->setFixedWidth(widest);
}

CToolBarPopup::~CToolBarPopup() {
    if (s_open == this) s_open = nullptr;
}

CToolBarPopup* CToolBarPopup::openPopup() { return s_open; }

std::vector<QToolButton*> CToolBarPopup::rows() const {
    std::vector<QToolButton*> buttons;
    for (const Row& row : m_rows) buttons.push_back(row.button);
    return buttons;
}

QString CToolBarPopup::rowLabel(const QAction& action) {
    QString label = action.text();
    // A "&" marks a mnemonic; "&&" stands for "&" itself.
    label.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&')).replace(QChar(1), QLatin1Char('&'));
    if (win::utf8ToSjis(label.toStdString()).size() <= kShortLabelBytes) {
        const QString space = QString::fromUtf8(kFullWidthSpace);
        label = space + label + space;
    }
    return label;
}

std::vector<QAction*> CToolBarPopup::hiddenButtons(const QToolBar& owner) {
    // The layout hides the buttons that do not fit and shows the chevron
    // in their place.
    const QWidget* chevron = owner.findChild<QToolButton*>(QString::fromLatin1(kExtensionName));
    const int limit = chevron != nullptr && chevron->isVisible() ? chevron->x() : owner.width();
    std::vector<QAction*> hidden;
    for (QAction* action : owner.actions()) {
        if (action->isSeparator() || !action->isVisible()) continue;
        const auto* button = qobject_cast<QToolButton*>(owner.widgetForAction(action));
        if (button == nullptr) continue;
        if (button->isHidden() || button->geometry().right() >= limit) hidden.push_back(action);
    }
    return hidden;
}

bool CToolBarPopup::ShowPopup(const QRect& chevron) {
    if (m_rows.empty() || s_open != nullptr) return false;
    adjustSize();
    place(chevron);
    s_open = this;
    QEventLoop loop;
    // Set before showing: a popup closed at once (by the window system)
    // ends the loop it would otherwise wait in.
    m_loop = &loop;
    show();
    setFocus();
    if (isVisible()) loop.exec();
    m_loop = nullptr;
    s_open = nullptr;
    // The command reaches the toolbar's button once the popup is gone, as
    // a posted message would.
    if (QAction* chosen = m_chosen) {
        const QPoint at = mapToGlobal(m_rows[static_cast<std::size_t>(m_hot)].button->geometry().bottomLeft());
        QTimer::singleShot(0, chosen, [chosen, at] {
            // A drop-down button offers its menu where its row stood.
            if (chosen->menu() != nullptr) chosen->menu()->popup(at);
            else chosen->trigger();
        });
    }
    return true;
}

void CToolBarPopup::place(const QRect& chevron) {
    const QScreen* screen = QGuiApplication::screenAt(chevron.bottomLeft());
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    const QRect area = screen->availableGeometry();
    QRect placed(QPoint(chevron.left(), chevron.bottom() + 1), size());
    // Inside the work area: first left and up, then right and down.
    if (placed.right() > area.right()) placed.moveRight(area.right());
    if (placed.bottom() > area.bottom()) placed.moveBottom(area.bottom());
    if (placed.left() < area.left()) placed.moveLeft(area.left());
    if (placed.top() < area.top()) placed.moveTop(area.top());
    // Off the chevron: below it when the list fits there, else above it
    // when it fits there, else on the side with more room.
    if (placed.intersects(chevron)) {
        const int below = area.bottom() - chevron.bottom();
        const int above = chevron.top() - area.top();
        const bool down = below >= placed.height() || (above < placed.height() && below >= above);
        if (down) placed.moveTop(chevron.bottom() + 1);
        else placed.moveBottom(chevron.top() - 1);
    }
    move(placed.topLeft());
}

void CToolBarPopup::setHot(int row) {
    m_hot = row;
    for (int i = 0; i < static_cast<int>(m_rows.size()); ++i) {
        QToolButton* button = m_rows[static_cast<std::size_t>(i)].button;
        QPalette colours = palette();
        if (i == row) {
            colours.setColor(QPalette::Button, colours.color(QPalette::Highlight));
            colours.setColor(QPalette::ButtonText, colours.color(QPalette::HighlightedText));
        }
        button->setPalette(colours);
    }
}

void CToolBarPopup::stepHot(int step) {
    const int count = static_cast<int>(m_rows.size());
    int row = m_hot < 0 ? (step > 0 ? -1 : count) : m_hot;
    // At most one pass over the rows, past the ones that cannot be chosen.
    for (int tried = 0; tried < count; ++tried) {
        row = (row + step + count) % count;
        if (m_rows[static_cast<std::size_t>(row)].button->isEnabled()) return setHot(row);
    }
}

void CToolBarPopup::choose(int row) {
    setHot(row);
    m_chosen = m_rows[static_cast<std::size_t>(row)].action;
    close();
}

void CToolBarPopup::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Up: stepHot(-1); break;
    case Qt::Key_Down: stepHot(1); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_hot >= 0) choose(m_hot);
        else close();
        break;
    case Qt::Key_Escape:
    case Qt::Key_Alt: close(); break;
    default: break;  // every other key is the popup's too, and does nothing
    }
    event->accept();
}

void CToolBarPopup::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    if (m_loop != nullptr) m_loop->quit();
}

bool CToolBarPopup::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        for (int i = 0; i < static_cast<int>(m_rows.size()); ++i) {
            if (m_rows[static_cast<std::size_t>(i)].button != watched) continue;
            const bool enter = event->type() == QEvent::Enter;
            if (enter && m_rows[static_cast<std::size_t>(i)].button->isEnabled()) setHot(i);
            else if (!enter && m_hot == i) setHot(-1);
        }
    }
    return QFrame::eventFilter(watched, event);
}

namespace {

// Takes the chevron's clicks before the button sees them: the toolbar's own
// extension would unfold the bar over the window.
class ChevronClicks : public QObject {
public:
    ChevronClicks(QToolBar* bar, QToolButton* chevron) : QObject(chevron), m_bar(bar), m_chevron(chevron) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_chevron) return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: return true;
        case QEvent::MouseButtonRelease: {
            if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return true;
            // After this event: the popup's own loop runs outside it.
            QTimer::singleShot(0, m_bar, [bar = m_bar, chevron = m_chevron] {
                CToolBarPopup popup(*bar);
                popup.ShowPopup(QRect(chevron->mapToGlobal(QPoint(0, 0)), chevron->size()));
            });
            return true;
        }
        default: return false;
        }
    }

private:
    QToolBar* m_bar;
    QToolButton* m_chevron;
};

}  // namespace

void InstallChevronPopup(QToolBar* bar) {
    auto* chevron = bar->findChild<QToolButton*>(QString::fromLatin1(kExtensionName));
    if (chevron == nullptr) return;
    chevron->installEventFilter(new ChevronClicks(bar, chevron));
}

}  // namespace varnel
