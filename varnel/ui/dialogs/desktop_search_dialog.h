// Dialog 380 "CBSearch フォルダへ保存": the name of the text file that the
// recognised text goes to in the desktop-search tool's folder, and the
// pages it takes. It writes nothing; the caller fills the members, runs it
// and writes the file after OK.
#pragma once

#include <cstdint>
#include <string>

#include "output/save_host.h"  // for PageSelection

class QWidget;

namespace varnel {

// The desktop-search and information-folder tools of the other maker, as
// their setup leaves them in the machine's registry.
struct DesktopSearchTools {
    bool desktopSearch = false;
    bool infoFolder = false;
};
DesktopSearchTools FindDesktopSearchTools();

// The file the dialog names: folder, a separator unless name begins with
// one, and name, with ".TXT" added unless the path holds ".txt" in any case.
std::string ComposeDesktopSearchPath(const std::string& folder, const std::string& name);

class CSaveCB {
public:
    explicit CSaveCB(QWidget* parent = nullptr);
    // IDOK (m_strFileName holds the full path, the page flags mark the
    // pages to save, m_strFolder the folder shown) or IDCANCEL.
    int DoModal();

    std::string m_strFolder;
    std::string m_strFileName;
    document::PageSelection* m_pages = nullptr;
    int m_nSelected = 0;
    // Either set: "全ページ(&A)" is chosen at the start, else "現在のページ(&C)".
    int m_nPresetAll = 0, m_nPresetAllPages = 0;
    std::int16_t m_nCurrentPage = 0;  // the page id "現在のページ(&C)" takes
    DesktopSearchTools m_tools;

private:
    QWidget* parent_;
};

}  // namespace varnel
