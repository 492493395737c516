// The document information a save puts in its file, asked from the save
// dialog of results: dialog 397 for PDF (title, subtitle, author, keywords
// and the two applications shown read-only) and dialog 660 for EPUB3
// (title, author and whether the first page is the cover).
#pragma once

#include <string>

class QWidget;

namespace varnel {

class CFileInfoDlg {
public:
    explicit CFileInfoDlg(QWidget* parent = nullptr) : parent_(parent) {}
    // IDOK with the four edited texts taken, or IDCANCEL with them as they were.
    int DoModal();

    std::string m_strAuthor;    // edit 1505
    std::string m_strCreator;   // static 1506
    std::string m_strKeywords;  // edit 1502
    std::string m_strProducer;  // static 1507
    std::string m_strSubject;   // edit 1504
    std::string m_strTitle;     // edit 1503

private:
    QWidget* parent_;
};

class CEpubInfoDlg {
public:
    // fileKind: the type the dialog is opened for; the cover box shows for
    // EPUB3 only.
    CEpubInfoDlg(int fileKind, QWidget* parent = nullptr) : fileKind_(fileKind), parent_(parent) {}
    int DoModal();

    std::string m_strAuthor;  // edit 1505
    std::string m_strTitle;   // edit 1503
    int m_bCover = 0;         // check box 1959

private:
    int fileKind_;
    QWidget* parent_;
};

}  // namespace varnel
