// The save and open dialogs of OCR work files. The save dialog: the program's file dialog with one
// type, and below the file list the pages to save (all, the current page or
// a chosen set) and whether colour page images go in as black and white.
// It writes no file: it takes the name and marks the pages to save.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "output/save_host.h"  // for PageSelection, SaveScope

class QFileDialog;
class QWidget;

namespace varnel {

class TypedSaveDialog;

class COcrFileSaveDlg {
public:
    COcrFileSaveDlg(const std::string& folder, QWidget* parent);
    ~COcrFileSaveDlg();
    COcrFileSaveDlg(const COcrFileSaveDlg&) = delete;
    COcrFileSaveDlg& operator=(const COcrFileSaveDlg&) = delete;

    // IDOK or IDCANCEL. Set the members first; after IDOK read them and the
    // path. The dialog stays up while a chosen range holds no page or the
    // user keeps an existing file.
    int DoModal();
    // The chosen file, ".vln" added when the name lacks it.
    const std::string& GetPathName() const { return path_; }
    QFileDialog* dialog() const;

    // In and out.
    int m_nRange = document::kScopeAllPages;       // a SaveScope
    int m_bReduceColour = 0;                        // check box 1677
    bool m_bCurrentPageAvailable = true;            // a current page with a result, or a picture window
    int m_nCurrentPage = 0;                         // its page id
    document::PageSelection* m_pages = nullptr;     // every page; marked on OK

private:
    class Part;
    bool accept();

    std::unique_ptr<TypedSaveDialog> d_;
    Part* part_ = nullptr;  // owned by the dialog's widgets
    std::string path_;
    int chosenCount_ = 0;
};

}  // namespace varnel

namespace varnel {

// The open dialog of OCR work files (several may be chosen): the chosen
// files in the dialog's order, none when the user cancelled.
std::vector<std::string> ChooseWorkFiles(const std::string& folder, QWidget* parent);

}  // namespace varnel
