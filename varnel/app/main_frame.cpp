#include "app/main_frame.h"

#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <cstring>

#include "app/file_helpers.h"
#include "app/folders.h"
#include "app/messages.h"
#include "app/window_helpers.h"
#include "idrava.h"  // for LookImageInfo
#include "messagewidget.h"
#include "msgbox.h"  // for MB_OK, MB_ICONERROR
#include "res/program_resources.h"

namespace varnel {
namespace {

constexpr int kDefaultWidth = 1024;
constexpr int kDefaultHeight = 720;
// Pages one session holds, as the page store's page ids are 16-bit.
constexpr size_t kMaxPages = 32767;

}  // namespace

CMainFrame::CMainFrame() {
    InitAppFolderTable();
    char work[MAX_PATH] = {};
    m_workFolderReady = CreateWorkFolders(work, sizeof work, false) == 1 && SetAppFolderPath(kFolderWork, work) == 1;
    m_workFolder = work;
}

CMainFrame::~CMainFrame() {
    if (GetSafeHwnd() != nullptr) DestroyWindow();
}

BOOL CMainFrame::LoadFrame(UINT) {
    if (GetSafeHwnd() != nullptr) return FALSE;
    auto* window = new MessageWidget<QMainWindow>(this);
    window->resize(kDefaultWidth, kDefaultHeight);
    m_pageLabel = new QLabel(window);
    m_pageLabel->setAlignment(Qt::AlignCenter);
    window->setCentralWidget(m_pageLabel);
    window->setStatusBar(new QStatusBar(window));
    createFromWidget(window, 0);
    WINDOWPLACEMENT placement{};
    if (LoadWindowPlacement(placement)) {
        const RECT& normal = placement.rcNormalPosition;
        if (normal.right > normal.left && normal.bottom > normal.top) {
            window->setGeometry(normal.left, normal.top, normal.right - normal.left, normal.bottom - normal.top);
        }
        m_showMaximized = placement.showCmd == SW_MAXIMIZE;
    }
    showCurrentPage();
    return TRUE;
}

BOOL CMainFrame::DestroyWindow() {
    if (QWidget* window = widget()) {
        const QRect normal = window->normalGeometry().isValid() ? window->normalGeometry() : window->geometry();
        WINDOWPLACEMENT placement{};
        placement.length = kWindowPlacementLength;
        placement.showCmd = window->isMaximized() ? SW_MAXIMIZE : SW_SHOWNORMAL;
        placement.ptMinPosition = {-1, -1};
        placement.ptMaxPosition = {-1, -1};
        placement.rcNormalPosition = {normal.left(), normal.top(), normal.left() + normal.width(),
                                      normal.top() + normal.height()};
        SaveWindowPlacement(placement);
    }
    return CWnd::DestroyWindow();
}

void CMainFrame::SetTitleText(const char* title) {
    m_title = title != nullptr ? title : "";
    showCurrentPage();
}

void CMainFrame::ActivateFrame() {
    QWidget* window = widget();
    if (window == nullptr) return;
    if (window->isMinimized()) window->showNormal();
    if (m_showMaximized) {
        window->showMaximized();
        m_showMaximized = false;
    }
    window->show();
    window->raise();
    window->activateWindow();
}

int CMainFrame::AddImageFile(const char* path) {
    if (std::strlen(path) + 1 > MAX_PATH) {
        ShowPathTooLongMessage(GetSafeHwnd(), path, MAX_PATH);
        return -1;
    }
    if (m_pages.size() >= kMaxPages) return 1;
    CPICT_INFO info{};
    std::string name = path;
    info.fileName = name.data();
    if (LookImageInfo(&info) <= 0) {
        ShowFormattedMessage(GetSafeHwnd(), MB_OK | MB_ICONERROR, kIdsPageOpenFailed, path);
        return -1;
    }
    m_pages.push_back({path, info.width, info.height, info.xDpi});
    ++m_importedPages;
    showCurrentPage();
    return 0;
}

void CMainFrame::showCurrentPage() {
    std::string caption = m_title;
    if (!m_pages.empty()) {
        const OpenedPage& page = m_pages.back();
        caption += (caption.empty() ? "" : " - ") + std::string(FindFileNamePart(page.path.c_str()));
        if (m_pageLabel != nullptr) {
            m_pageLabel->setText(QString::fromUtf8("%1\n%2 × %3 ピクセル、%4 dpi")
                                     .arg(QString::fromUtf8(FindFileNamePart(page.path.c_str())))
                                     .arg(page.width)
                                     .arg(page.height)
                                     .arg(page.dpi));
        }
    }
    if (GetSafeHwnd() != nullptr) SetWindowText(caption.c_str());
}

}  // namespace varnel
