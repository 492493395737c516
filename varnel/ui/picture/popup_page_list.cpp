/*
 * Lends an existing control to a frameless popup window placed beside an anchor rectangle, and
 * supplies a page list made to be shown that way. The popup filters key presses and left clicks of
 * the control and its children and passes them to an event handler, whose return code keeps the
 * popup open, accepts or cancels. Every ending goes through one closing routine, which tells the
 * handler first and then puts the control back where it came from. The list must be created before
 * it is shown; its handler marks the current page on opening and reports a newly chosen page on
 * closing.
 */
#include "ui/picture/popup_page_list.h"

#include <algorithm>
#include <string>
#include <vector>

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>

#include "afxmsg.h"               // for VK_RETURN
#include "document/page_paths.h"  // for fileStem
#include "document/page_store.h"
#include "keymap.h"               // for virtualKeyFromQt

namespace varnel::picture {

namespace {

// The popup unfolds from its left edge this long; it takes no input meanwhile.
constexpr int kOpeningMs = 100;
constexpr int kPageIconSize = 16;
// Item data: the page id of the item's own page.
constexpr int kPageIdRole = Qt::UserRole + 1;
constexpr char kHeading[] = "画像名";
// Icons of a page and of the current page.
constexpr char kPageIcon[] = "image-x-generic";
constexpr char kCurrentPageIcon[] = "go-next";

}  // namespace

// Tries below the anchor and left-aligned, then right-aligned or above where that would cross the
// monitor's edge, then clamps. With a 1920 by 1080 monitor at the origin, an anchor at (1800,
// 1000) of 100 by 20 and a popup of 300 by 200, x goes from 1800 to 1600 and y from 1020 to 800.
QPoint popupPosition(const QSize& size, const QRect& anchor, const QRect& monitor) {
    int x = anchor.left();
    int y = anchor.bottom() + 1;
    const int monitorRight = monitor.left() + monitor.width();
    const int monitorBottom = monitor.top() + monitor.height();
    if (x + size.width() > monitorRight) x = anchor.left() + anchor.width() - size.width();
    if (y + size.height() > monitorBottom) y = anchor.top() - size.height();
    if (x + size.width() > monitorRight) x = monitorRight - size.width();
    if (y + size.height() > monitorBottom) y = monitorBottom - size.height();
    // The left and top edges win last, so a popup larger than the monitor still shows its upper
    // left corner.
    return {std::max(x, monitor.left()), std::max(y, monitor.top())};
}

CPopup::CPopup(QWidget* control, QWidget* owner, IPopupCtrlEvent* event)
    : QWidget(control->parentWidget(), Qt::Popup | Qt::FramelessWindowHint),
      m_control(control),
      m_owner(owner),
      m_event(event),
      m_oldParent(control->parentWidget()),
      m_oldGeometry(control->geometry()) {}

// A popup ended otherwise (its parent went) takes its control along: its
// owner holds it by a guarded pointer.
CPopup::~CPopup() = default;

// Returns null, with the control still in its old place, when there is no control or the handler's
// OnInit refuses. Otherwise the popup deletes itself after Close, so the caller must not delete
// it.
CPopup* CPopup::Show(QWidget* control, QWidget* owner, const QRect& anchor, IPopupCtrlEvent* event) {
    if (control == nullptr) return nullptr;
    if (event != nullptr && !event->OnInit()) return nullptr;
    auto* popup = new CPopup(control, owner, event);
    const QSize size = control->size();
    const QPoint corner(anchor.left(), anchor.bottom() + 1);
    // No screen holds a corner that lies off the desktop; the primary screen then sets the limits.
    QScreen* screen = QGuiApplication::screenAt(corner);
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    const QRect monitor = screen != nullptr ? screen->geometry() : QRect(corner, size);
    popup->setGeometry(QRect(popupPosition(size, anchor, monitor), size));
    // Changing the parent hides a widget, so the control has to be shown again afterwards.
    control->setParent(popup);
    control->move(0, 0);
    control->show();
    popup->watch(popup);
    popup->watch(control);
    // Mouse events of a scrolling control arrive at its viewport, a child, so watching the control
    // alone would miss them. Children added later are not watched.
    for (QWidget* child : control->findChildren<QWidget*>()) popup->watch(child);
    popup->show();
    if (event != nullptr) event->OnShow();
    popup->m_opening.Start(popup, CWindowAnimation::kFromLeft, kOpeningMs);
    return popup;
}

void CPopup::watch(QWidget* widget) { widget->installEventFilter(this); }

bool CPopup::isOpening() const { return m_opening.running(); }

// The flag is set first because hide() below comes back through hideEvent, which would otherwise
// close a second time.
void CPopup::Close(bool cancelled, bool restore) {
    if (m_destroying) return;
    m_destroying = true;
    m_opening.Stop();
    // The handler runs while the control is still in the popup, with its selection as the user
    // left it.
    if (m_event != nullptr) m_event->OnClose(cancelled);
    if (m_control) {
        m_control->hide();
        m_control->setParent(m_oldParent);
        // Geometry is relative to the parent, so it is restored only after the old parent is back.
        m_control->setGeometry(m_oldGeometry);
    }
    hide();
    // Close can be called from within this object's own event filter, so deletion waits for the
    // event loop.
    deleteLater();
    if (restore && m_owner) m_owner->setFocus();
}

void CPopup::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (m_destroying) return;
    // Another window took over: the popup ends without a choice; the owner
    // gets the focus back only when its own window is the one activated.
    const bool ownerActivated = m_owner && QApplication::activeWindow() == m_owner->window();
    Close(true, ownerActivated);
}

// Events of the control and of its viewport go to the main handler; for any other widget that
// handler names the target, and null leaves the event to the widget.
IPopupCtrlEvent* CPopup::targetFor(QObject* widget) const {
    if (m_event == nullptr) return nullptr;
    const auto* area = qobject_cast<const QAbstractScrollArea*>(m_control.data());
    if (widget == m_control || (area != nullptr && widget == area->viewport())) return m_event;
    auto* other = qobject_cast<QWidget*>(widget);
    return other != nullptr ? m_event->GetTargetFor(other) : nullptr;
}

bool CPopup::eventFilter(QObject* watched, QEvent* event) {
    if (m_destroying) return false;
    const QEvent::Type type = event->type();
    const bool key = type == QEvent::KeyPress;
    // Qt reports the second press of a double click as its own event type; it is treated as
    // another press.
    const bool press = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
    const bool release = type == QEvent::MouseButtonRelease;
    if (!key && !press && !release) return false;
    // Swallows keys, Escape included, and presses and releases until the unfolding ends.
    if (isOpening()) return true;
    int code = kPopupNotHandled;
    if (key) {
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        // Escape cancels before any handler is asked, so no handler can hold the popup open
        // against it.
        if (keyEvent->key() == Qt::Key_Escape) {
            Close(true, true);
            return true;
        }
        IPopupCtrlEvent* target = targetFor(watched);
        if (target == nullptr) return false;
        code = target->OnKeyDown(virtualKeyFromQt(keyEvent->key()), static_cast<UINT>(std::max(keyEvent->count(), 1)), 0);
    } else {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton) return false;
        IPopupCtrlEvent* target = targetFor(watched);
        if (target == nullptr) return false;
        const QPoint at = mouse->position().toPoint();
        code = press ? target->OnLButtonDown(0, at.x(), at.y()) : target->OnLButtonUp(0, at.x(), at.y());
    }
    switch (code) {
    case kPopupHandled: return true;
    case kPopupAccept: Close(false, true); return true;
    case kPopupCancel: Close(true, true); return true;
    default: return false;
    }
}

CPopupDrawListCtrl::CPopupDrawListCtrl(const document::CDrawListDlg& pages, std::function<void(int)> selectPage)
    : m_pages(pages), m_selectPage(std::move(selectPage)) {}

// Leaves the list hidden; the size given here becomes the popup's size when it is shown.
void CPopupDrawListCtrl::CreateList(QWidget* parent, const QRect& rect) {
    setParent(parent);
    hide();
    setGeometry(rect);
    setObjectName(QString::number(kIdPopupPageList));
    setColumnCount(1);
    setHeaderLabels({QString::fromUtf8(kHeading)});
    header()->setSectionsClickable(false);
    header()->setDefaultAlignment(Qt::AlignLeft);
    setSortingEnabled(false);
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIconSize(QSize(kPageIconSize, kPageIconSize));
    // Items light up under the pointer, as one click chooses them.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setColumnWidth(0, rect.width() - 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth));
    fill();
}

void CPopupDrawListCtrl::fill() {
    clear();
    std::vector<std::int16_t> ids;
    m_pages.GetResultPageIds(ids);
    for (const std::int16_t id : ids) {
        // Pages without an image or without a readable path get no item, so an item's index does
        // not tell its page id.
        if (m_pages.GetPageProcessState(id) == document::kProcessResultWithoutImage) continue;
        std::string path;
        if (m_pages.GetPageImagePath(id, path) < 0 || path.empty()) continue;
        auto* item = new QTreeWidgetItem(this);
        item->setText(0, QString::fromStdString(document::fileStem(path)));
        // The item's own page, whatever pages before it were left out.
        item->setData(0, kPageIdRole, static_cast<int>(id));
    }
}

int CPopupDrawListCtrl::pageIdAt(int item) const {
    const QTreeWidgetItem* entry = topLevelItem(item);
    return entry != nullptr ? entry->data(0, kPageIdRole).toInt() : 0;
}

bool CPopupDrawListCtrl::XPopupCtrlEvent::OnInit() {
    m_list.setFrameStyle(QFrame::Panel | QFrame::Raised);
    // A list already on view just takes the focus; returning false stops a second popup from being
    // made.
    if (m_list.isVisible()) {
        m_list.setFocus();
        return false;
    }
    return true;
}

// Icons are set anew at each opening, since the current page may have changed. If it is not in the
// list, nothing is selected, and accepting then changes nothing.
void CPopupDrawListCtrl::XPopupCtrlEvent::OnShow() {
    const int current = m_list.m_pages.GetCurrentPageId();
    m_list.clearSelection();
    for (int i = 0; i < m_list.topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_list.topLevelItem(i);
        const bool isCurrent = current > 0 && m_list.pageIdAt(i) == current;
        item->setIcon(0, QIcon::fromTheme(isCurrent ? kCurrentPageIcon : kPageIcon));
        if (!isCurrent) continue;
        m_list.setCurrentItem(item);
        m_list.scrollToItem(item);
    }
    m_list.setFocus();
}

void CPopupDrawListCtrl::XPopupCtrlEvent::OnClose(bool cancelled) {
    if (cancelled) return;
    const QList<QTreeWidgetItem*> chosen = m_list.selectedItems();
    if (chosen.isEmpty()) return;
    const int pageId = chosen.front()->data(0, kPageIdRole).toInt();
    // Choosing the page that is already current does not call the callback.
    if (pageId != m_list.m_pages.GetCurrentPageId() && m_list.m_selectPage) m_list.m_selectPage(pageId);
}

int CPopupDrawListCtrl::XPopupCtrlEvent::OnKeyDown(UINT key, UINT, UINT) {
    // Other keys go on to the list, so the arrow keys still move its selection.
    return key == VK_RETURN ? kPopupAccept : kPopupNotHandled;
}

// The press only selects; the release over an item accepts. A release on empty space leaves the
// popup open.
int CPopupDrawListCtrl::XPopupCtrlEvent::OnLButtonDown(UINT, int x, int y) {
    if (QTreeWidgetItem* item = m_list.itemAt(x, y)) m_list.setCurrentItem(item);
    return kPopupHandled;
}

int CPopupDrawListCtrl::XPopupCtrlEvent::OnLButtonUp(UINT, int x, int y) {
    return m_list.itemAt(x, y) != nullptr ? kPopupAccept : kPopupNotHandled;
}

}  // namespace varnel::picture
