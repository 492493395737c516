// CMainFrame: the program's main window. For now it holds the work folder,
// the busy mode and the pages opened in this session, and shows the current
// page's name in its title; menus, bars, panes and the picture and text
// windows come with their own parts of the program.
#pragma once

#include <string>
#include <vector>

#include "wnd.h"  // for CWnd

class QLabel;

namespace varnel {

// Busy modes of the main window (one value, compared whole).
enum BusyMode : int {
    kBusyIdle = 0,
    kBusyAutomatic = 1,
    kBusyCharKind = 2,
    kBusyLongOperation = 4,
    kBusyManualRotation = 8,
    kBusyScanning = 16,
    kBusyTextAnalysis = 17,
    kBusyWatching = 32,
    kBusyAuxLines = 64,
};

// One page opened in this session.
struct OpenedPage {
    std::string path;  // UTF-8, absolute
    int width = 0;
    int height = 0;
    int dpi = 0;
};

class CMainFrame : public CWnd {
public:
    // Makes the folder table and the work folder (kind 8).
    CMainFrame();
    ~CMainFrame() override;

    bool IsWorkFolderReady() const { return m_workFolderReady; }
    const std::string& GetWorkFolder() const { return m_workFolder; }

    // Creates the window (hidden) where it was when it last closed;
    // resourceId names its menu.
    BOOL LoadFrame(UINT resourceId);
    // Keeps the window's placement for the next start, then destroys it.
    BOOL DestroyWindow() override;
    // The application's title; the current page's name follows it.
    void SetTitleText(const char* title);
    int GetBusyMode() const { return m_busyMode; }
    void SetBusyMode(int mode) { m_busyMode = mode; }
    // Shows the window, restored when minimised, and brings it forward.
    void ActivateFrame();

    // Opens an image file as a page: 0 opened, 1 stop adding further files,
    // -1 failed (the user was told why).
    int AddImageFile(const char* path);
    // Forgets which pages the current import added.
    void ClearImportedPages() { m_importedPages = 0; }
    int GetImportedPageCount() const { return m_importedPages; }
    const std::vector<OpenedPage>& GetPages() const { return m_pages; }

private:
    void showCurrentPage();

    std::string m_title;
    std::string m_workFolder;
    bool m_workFolderReady = false;
    int m_busyMode = kBusyIdle;
    int m_importedPages = 0;
    bool m_showMaximized = false;
    std::vector<OpenedPage> m_pages;
    QLabel* m_pageLabel = nullptr;
};

}  // namespace varnel
