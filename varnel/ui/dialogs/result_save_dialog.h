// The save dialog of recognition results: the program's file dialog with
// the output types that this build writes, and below the file list the
// pages to save and the options of the chosen type. It writes no file: it
// takes the name, asks before an existing file is replaced and before a
// very large save, and marks the pages to save. Also the page choice
// dialog that picks the pages of a chosen range, and the page terminator
// dialog of its option button.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "output/save_host.h"  // for PageSelection, SaveScope

class QFileDialog;
class QWidget;

namespace varnel {

class TypedSaveDialog;

// Dialog 214: a multiple choice among pages; the flags of the entries are
// the choice, in and out.
class CSelectItem {
public:
    explicit CSelectItem(QWidget* parent = nullptr) : parent_(parent) {}
    // imageListLabel: the list is labelled "画像リスト(&L):" instead of
    // "認識した画像リスト(&L):". The entries must outlive the run.
    void SetItems(document::PageSelection& items, bool imageListLabel);
    // Texts of 100 characters or more keep the default ("OK", "保存の選択").
    void SetOkText(const std::string& text);
    void SetTitle(const std::string& text);
    // IDOK (the flags written back) or IDCANCEL (the flags as they were).
    int DoModal();
    int GetSelectedCount() const { return selected_; }

private:
    QWidget* parent_;
    document::PageSelection* items_ = nullptr;
    bool imageListLabel_ = false;
    std::string okText_ = "OK";
    std::string title_ = "保存の選択";
    int selected_ = 0;
};

// Dialog 409: whether the text writer puts a line between pages, and the
// line ("%PAGE%" standing for the page number). The values belong to the
// main window.
class CTextPageTermDlg {
public:
    explicit CTextPageTermDlg(QWidget* parent = nullptr) : parent_(parent) {}
    // IDOK with the values taken, or IDCANCEL with them as they were.
    int DoModal();

    int m_bInsert = 0;
    std::string m_strTerm;  // at most 80 characters

private:
    QWidget* parent_;
};

class CFileSaveDlgEx {
public:
    // kinds: the FileKind codes offered, in list order (the Asian-language
    // list when engineMode is 2); fileName: the proposed name; caption:
    // empty for "名前を付けて保存".
    CFileSaveDlgEx(const std::vector<int>& kinds, int engineMode, const std::string& fileName,
                   const std::string& folder, const std::string& caption, QWidget* parent);
    ~CFileSaveDlgEx();
    CFileSaveDlgEx(const CFileSaveDlgEx&) = delete;
    CFileSaveDlgEx& operator=(const CFileSaveDlgEx&) = delete;

    // IDOK or IDCANCEL. Set the members first; after IDOK read them and the
    // path. The dialog stays up while a name or a page choice is refused.
    int DoModal();
    // The path as the dialog took it: the type's extension added when the
    // name lacks it.
    const std::string& GetPathName() const { return path_; }
    QFileDialog* dialog() const;

    // In and out.
    int m_nFileKind = 0;                    // a FileKind code
    int m_nSaveScope = document::kScopeAllPages;
    int m_nCurrentPage = 0;                 // page id of the current page; below 1: none
    document::PageSelection* m_pages = nullptr;  // the pages with a result; marked on OK
    int m_bRuledLines = 0;                  // check box 20721
    int m_nImageSave = 0;                   // list 20720: 0 none, 1 figure areas, 2 background
    int m_nReproduction = 1;                // list 1756 (Word, RTF, Word 2007): 0 layout, 1 columns, 2 text
    int m_bLayoutStyle = 1;                 // check box 1508
    int m_nSpreadSplit = 0;                 // list 1755: 0 none, 1 left half first, 2 right half first
    int m_bTableOnly = 0;                   // check box 20726
    int m_bAppend = 0;                      // check box 1855
    int m_bFormFields = 0;                  // check box 1509 (Word, RTF): tables as form fields
    int m_bNumeric = 0;                     // check box 20725 (Excel, Excel 2007): numbers from text
    int m_bPerPageImageName = 0;            // check box 1872: one file per page under its image's name
    int m_bAreaTextName = 0;                // check box 1873: the name from an area's text
    int m_nAreaNumber = -1;                 // list 1942: that area's one-based number
    // The document information (button 1501): PDF title, subtitle, author
    // and keywords with the two applications shown read-only; the EPUB
    // book's title, author and cover.
    std::string m_strTitle, m_strSubject, m_strAuthor, m_strKeywords, m_strCreator, m_strProducer;
    std::string m_strEpubTitle, m_strEpubAuthor;
    int m_bEpubCover = 0;
    int m_bInitDone = 0;                    // set once the dialog came up
    // In: the areas of the current page that can name the file, each with
    // its number and the first line of its text made fit for a file name.
    struct AreaName {
        int number;
        std::string text;
    };
    std::vector<AreaName> m_areas;
    // The option button of text (page terminator) and of user-delimited
    // text (delimiters): the settings belong to the main window.
    std::function<void()> editPageTerminator;
    std::function<void()> editDelimiters;

private:
    class Part;
    bool accept();
    void typeChanged();
    void readBack();
    void refreshOptions();
    void openInformation();
    void perPageToggled(bool on);
    void areaNameToggled(bool on);
    void showAreaName(int number);
    std::string nameShown() const;
    void showName(const std::string& name);

    int engineMode_;
    std::unique_ptr<TypedSaveDialog> d_;
    Part* part_ = nullptr;  // owned by the dialog's widgets
    std::string path_;
    int chosenCount_ = 0;   // pages chosen for a range
    std::string openName_;  // the name the dialog was opened with
    std::string typedName_ = "untitled";  // the user's name, kept while another one is shown
};

}  // namespace varnel
