// Printing the recognised text: the choice of the text pages to print
// ("印刷": all, the current page, or chosen pages) and each page printed as
// plain lines in its display font under the window's title, continued on a
// new sheet when it is longer than one.
#pragma once

#include <QDialog>
#include <QSize>
#include <string>
#include <vector>

#include "document/page_results.h"  // for StoredCharacters
#include "textchar.h"                // for TextChar

class QListWidget;
class QPagedPaintDevice;
class QPainter;
class QRadioButton;
class QFont;

namespace varnel::text {

// A page that has a recognition result: its name in the page list and the
// number of its text page (1-based).
struct PrintablePage {
    std::string name;
    int textPage = 0;
};

// Which text pages to print, from the pages that have a result.
class COcrTextPrint : public QDialog {
public:
    // pages: the pages with a result, in the page list's order; current:
    // the current text page (1-based).
    COcrTextPrint(const std::string& printerName, std::vector<PrintablePage> pages, int current, QWidget* parent);
    // The chosen pages' text page numbers, in the list's order, after OK.
    std::vector<int> chosenPages() const;

    void accept() override;

private:
    QRadioButton* m_all = nullptr;
    QRadioButton* m_current = nullptr;
    QRadioButton* m_range = nullptr;
    QListWidget* m_list = nullptr;
    std::vector<PrintablePage> m_pages;
    int m_currentPage = 1;
};

// The scale a page image of image pixels at resolution dots per inch is
// printed at on a sheet of sheetMm millimetres, sheetPixels device pixels
// at deviceDpi: its real size when it fits the sheet (in whole millimetres)
// with room to spare, else fitted to the sheet. An unknown resolution (0)
// fits it.
double LayoutPrintScale(QSize image, int resolution, QSize sheetMm, QSize sheetPixels, int deviceDpi);

// Prints one text page's records, each as its character in characters
// (line marks, area ends and the end record left out, a tab as a space), as
// lines of at most the bytes that fit the sheet, the title above them. A
// page longer than the sheet goes on with a new sheet (newPage: false when
// the device cannot start one).
void PrintPlainText(QPainter& painter, QPagedPaintDevice& device, const std::string& title,
                    const std::vector<TextChar>& records, const document::StoredCharacters& characters,
                    const QFont& font);

}  // namespace varnel::text
