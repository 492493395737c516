// Printing the recognised text: the choice of the text pages to print
// ("印刷": all, the current page, or chosen pages) and each page printed as
// plain lines in its display font under the window's title, continued on a
// new sheet when it is longer than one.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "textchar.h"  // for TextChar

class QListWidget;
class QPagedPaintDevice;
class QPainter;
class QRadioButton;
class QFont;

namespace varnel::text {

// Which text pages to print, from the pages that have a result.
class COcrTextPrint : public QDialog {
public:
    // names: the text pages' names in order; current: the current text
    // page (1-based).
    COcrTextPrint(const std::string& printerName, const std::vector<std::string>& names, int current,
                  QWidget* parent);
    // The chosen text page numbers (1-based), after OK.
    std::vector<int> chosenPages() const;

    void accept() override;

private:
    QRadioButton* m_all = nullptr;
    QRadioButton* m_current = nullptr;
    QRadioButton* m_range = nullptr;
    QListWidget* m_pages = nullptr;
    int m_currentPage = 1;
};

// Prints one text page's records (line marks, area ends and the end record
// left out, a tab as a space) as lines of at most the bytes that fit the
// sheet, the title above them. A page longer than the sheet goes on with a
// new sheet (newPage: false when the device cannot start one).
void PrintPlainText(QPainter& painter, QPagedPaintDevice& device, const std::string& title,
                    const std::vector<TextChar>& records, const QFont& font, int charset);

}  // namespace varnel::text
