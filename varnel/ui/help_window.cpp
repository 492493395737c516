/*
 * Wraps a text browser in a top-level window and works out how that window and the main one divide
 * a work area. A page is checked, loaded and searched before the window is shown, so an unreadable
 * file leaves the previous page as it was. The arrangement function only calculates rectangles and
 * moves nothing.
 */
#include "ui/help_window.h"

#include <QFileInfo>
#include <QKeySequence>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace varnel::ui {
namespace {

constexpr char kHelpWindowTitle[] = "Varnel ヘルプ";
// First size of the window before any arrangement, in pixels.
constexpr int kFirstWidth = 640;
constexpr int kFirstHeight = 720;

}  // namespace

HelpWindow::HelpWindow(QWidget* owner) : QWidget(owner, Qt::Window), m_page(new QTextBrowser(this)) {
    setObjectName(QStringLiteral("helpWindow"));
    setWindowTitle(QString::fromUtf8(kHelpWindowTitle));
    m_page->setObjectName(QStringLiteral("helpPage"));
    // Links out of the help (the maker's pages) go to the desktop; links
    // inside it stay in this window.
    m_page->setOpenExternalLinks(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_page);
    resize(kFirstWidth, kFirstHeight);
    // Escape puts the help away, as it does a dialog.
    auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close, &QShortcut::activated, this, &QWidget::close);
}

bool HelpWindow::showPage(const QString& path, const QString& keyword) {
    const QFileInfo file(path);
    if (!file.isFile() || !file.isReadable()) return false;
    // Made absolute because the browser resolves a relative URL against the page it already shows.
    m_page->setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
    // The search runs forward from the cursor, so it must start at the top. A keyword that isn't
    // found still counts as success.
    m_page->moveCursor(QTextCursor::Start);
    if (!keyword.isEmpty()) m_page->find(keyword);
    show();
    raise();
    activateWindow();
    return true;
}

HelpPlaces ArrangeHelpWindow(HelpArrangement arrangement, const QRect& area, const QRect& extent) {
    HelpPlaces places;
    switch (arrangement) {
    case HelpArrangement::kHelpOnTheRight: {
        // QRect::right() is left + width - 1, so w is the width less one. A width of 1920 gives
        // 3840 / 3 = 1280 for the main window and 1920 / 3 = 640 for help.
        const int w = area.right() - area.left();
        const int top = extent.top();
        const int height = extent.bottom() - extent.top() + 1;
        places.help = QRect(area.left() + (2 * w + 2) / 3, top, (w + 1) / 3, height);
        places.main = QRect(area.left(), top, (2 * w + 2) / 3, height);
        break;
    }
    case HelpArrangement::kHelpBelow: {
        const int h = area.bottom() - area.top();
        const int left = extent.left();
        const int width = extent.right() - extent.left() + 1;
        places.help = QRect(left, area.top() + (2 * h + 2) / 3, width, (h + 1) / 3);
        places.main = QRect(left, area.top(), width, (2 * h + 2) / 3);
        break;
    }
    case HelpArrangement::kNone: break;
    }
    return places;
}

}  // namespace varnel::ui
