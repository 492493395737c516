/*
 * Lets the user choose recognised pages to print and draws a page on a paged device. The dialog
 * keeps its list rows parallel to m_pages, so that chosenPages can turn checked rows into text
 * page numbers, and accept holds the dialog open on an empty range. LayoutPrintScale stands alone
 * and works out the scale of a page image. PrintPlainText fills lines by byte count and moves down
 * the sheet, asking for a new one past the bottom.
 */
#include "ui/text/text_print.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <limits>

#include "msgbox.h"                 // for win::messageBoxUtf8

namespace varnel::text {

namespace {

constexpr char kNoRange[] = "印刷範囲が指定されていません。";
// Left edge of the printed lines and the room kept beside them, in device
// pixels: the text starts this far in and stops as far from the right.
constexpr int kLeftMargin = 250;
constexpr int kLineRoom = 500;
constexpr double kMillimetresPerInch = 25.4;

}  // namespace

COcrTextPrint::COcrTextPrint(const std::string& printerName, std::vector<PrintablePage> pages, int current,
                             QWidget* parent)
    : QDialog(parent), m_pages(std::move(pages)), m_currentPage(current) {
    setWindowTitle(QString::fromUtf8("印刷"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QString::fromUtf8("プリンタ名: ") + QString::fromStdString(printerName), this));
    auto* range = new QGroupBox(QString::fromUtf8("印刷範囲"), this);
    auto* rangeLayout = new QVBoxLayout(range);
    // The three buttons share the group box as parent, so Qt keeps just one of them checked at a
    // time.
    m_all = new QRadioButton(QString::fromUtf8("全部(&A)"), range);
    m_current = new QRadioButton(QString::fromUtf8("現在のページ(&C)"), range);
    m_range = new QRadioButton(QString::fromUtf8("範囲指定(&R)"), range);
    m_list = new QListWidget(range);
    // Row i must stay m_pages[i], because chosenPages looks pages up by row; sorting the list
    // would pick the wrong pages.
    for (const PrintablePage& page : m_pages) {
        auto* item = new QListWidgetItem(QString::fromStdString(page.name), m_list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    m_list->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{m_all, m_current, m_range, m_list}) rangeLayout->addWidget(w);
    layout->addWidget(range);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QString::fromUtf8("キャンセル"));
    layout->addWidget(buttons);
    m_all->setChecked(true);
    connect(m_range, &QRadioButton::toggled, m_list, &QWidget::setEnabled);
    connect(buttons, &QDialogButtonBox::accepted, this, &COcrTextPrint::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &COcrTextPrint::reject);
}

// The current page is returned without looking at the list. "All" takes each row whatever its
// check mark, since marks set for a range stay when the user changes to another choice.
std::vector<int> COcrTextPrint::chosenPages() const {
    std::vector<int> pages;
    if (m_current->isChecked()) return {m_currentPage};
    for (int i = 0; i < m_list->count(); ++i)
        if (m_all->isChecked() || m_list->item(i)->checkState() == Qt::Checked)
            pages.push_back(m_pages[static_cast<std::size_t>(i)].textPage);
    return pages;
}

void COcrTextPrint::accept() {
    // Returning before QDialog::accept keeps the dialog open, so the user can check a page or
    // choose another button.
    if (m_range->isChecked() && chosenPages().empty()) {
        win::messageBoxUtf8(nullptr, kNoRange, "印刷", MB_OK);
        m_list->setFocus();
        return;
    }
    QDialog::accept();
}

double LayoutPrintScale(QSize image, int resolution, QSize sheetMm, QSize sheetPixels, int deviceDpi) {
    const double fitted = std::min(static_cast<double>(sheetPixels.width()) / image.width(),
                                   static_cast<double>(sheetPixels.height()) / image.height());
    if (resolution <= 0 || deviceDpi <= 0) return fitted;
    // The image's size in whole millimetres; a side under a millimetre
    // fits any sheet.
    const auto room = [resolution](int sheet, int pixels) {
        // Example: 2480 x 3508 pixels at 300 dpi make 209 x 297 mm. On a 210 x 297 mm sheet the
        // smaller ratio is exactly 1, so the image is fitted; on 297 x 420 mm it is 1.41, and a
        // 600 dpi device prints at 600 / 300 = 2.
        const int millimetres = static_cast<int>(pixels * kMillimetresPerInch / resolution);
        return millimetres > 0 ? static_cast<double>(sheet) / millimetres : std::numeric_limits<double>::infinity();
    };
    const double fit = std::min(room(sheetMm.height(), image.height()), room(sheetMm.width(), image.width()));
    return fit > 1 ? static_cast<double>(deviceDpi) / resolution : fitted;
}

void PrintPlainText(QPainter& painter, QPagedPaintDevice& device, const std::string& title,
                    const std::vector<TextChar>& records, const document::StoredCharacters& characters,
                    const QFont& font) {
    painter.setFont(font);
    const QFontMetrics metrics(painter.font(), &device);
    // The width of two single-byte characters or one full-width one; at least 1, as the next lines
    // divide by it. A device 4960 pixels wide with w2 at 160 gives 4460 / 160 = 27 pairs, so 54
    // bytes per line.
    const int w2 = std::max(metrics.horizontalAdvance(QStringLiteral("CC")), 1);
    const int step = metrics.height() * 5 / 4;
    // Bytes per line: two per "CC" width that fits beside the room kept.
    const int lineBytes = std::max((device.width() - kLineRoom) / w2 * 2, 2);
    const int bottom = device.height() - 2 * step;
    painter.drawText(kLeftMargin, 2 * step, QString::fromStdString(title));
    int y = 4 * step;
    std::u16string line;
    int bytes = 0;
    const auto printLine = [&] {
        painter.drawText(kLeftMargin, y, QString::fromStdU16String(line));
        line.clear();
        bytes = 0;
        y += step;
        if (y > bottom && device.newPage()) y = step;
    };
    for (std::size_t i = 0; i < records.size(); ++i) {
        const TextChar& r = records[i];
        if (r.leadByte == 0 && (r.codeByte == kTextLineBoundary || r.codeByte == kTextAreaEnd || r.codeByte == kTextEnd))
            continue;
        if (r.leadByte == 0 && r.codeByte == kTextLineFeed) {
            printLine();
            continue;
        }
        // characters.texts is read with the record's index, so it must hold one text per record.
        line += r.leadByte == 0 && r.codeByte == kTextTab ? std::u16string(1, kTextSpace) : characters.texts[i];
        bytes += r.leadByte != 0 ? 2 : 1;
        if (bytes >= lineBytes) printLine();
    }
    // Text that does not end in a line feed still has its last line waiting here.
    if (!line.empty()) printLine();
}

}  // namespace varnel::text
