// Dialog 461 "Quelloryへ保存": what the export to the filing product
// takes (page texts, page images, result documents), from which pages, and
// the title of the stack. It writes nothing; the caller fills the members,
// runs it and reads them back after OK.
#pragma once

#include <string>
#include <vector>

#include "output/save_host.h"  // for PageSelection

class QString;
class QWidget;

namespace varnel {

// The pages the dialog's scope takes.
enum FilingScope : int { kFilingCurrentPage = 1, kFilingAllPages = 2, kFilingChosenPages = 3 };

// A page's content for the export.
enum FilingContent : int { kContentImageOnly = 0, kContentResultOnly = 1, kContentBoth = 2 };

class CQuellorySaveDlg {
public:
    explicit CQuellorySaveDlg(QWidget* parent = nullptr) : parent_(parent) {}
    // IDOK with the members taken, or IDCANCEL with them as they were.
    int DoModal();

    std::string m_strTitle;  // the stack title, at most 50 characters typed
    int m_nImagePages = 0, m_nTextPages = 0, m_nPages = 0;
    document::PageSelection* m_pages = nullptr;  // the page choice, flags in and out
    const std::vector<int>* m_states = nullptr;  // FilingContent of each entry of m_pages
    int m_nColor = 1;
    int m_bText = 1, m_bImage = 1, m_bWord = 0, m_bExcel = 0, m_bTaro = 0, m_bPdf = 0, m_bPdfText = 0;
    int m_nScope = kFilingAllPages;
    int m_nChosen = 0;

private:
    QWidget* parent_;
};

// Where the title breaks the filing product's naming rules: the index of
// its first forbidden character (' * ? [ ] # | \ / : " < >), or -1; a title
// with a half-width space at either end gives -2.
int FindTitleFault(const QString& title);

}  // namespace varnel
