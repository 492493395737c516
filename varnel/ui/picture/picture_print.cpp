// Printing the page image: at its real size from its resolution, centred or
// at the margins of the settings, or fitted to the paper's width (portrait)
// or height (landscape).
#include <cmath>

#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include "base/settings_keys.h"
#include "bitmap.h"
#include "ui/picture/picture_view.h"
#include "ui/dialogs/print_settings_dialog.h"
#include "ui/picture/picture_view_host.h"

namespace varnel::picture {

namespace {

// Turns the margins, which the settings hold in millimetres, into inches.
constexpr double kMillimetresPerInch = 25.4;
constexpr int kDefaultMarginMm = 10;

// The DIB header's resolution in dots per inch, rounded; 0 when it has none.
int dibResolution(const document::PackedDib& dib) {
    // Pixels per metre times 2.54 / 100 gives dots per inch: 11811 gives 299.9994, rounded to 300.
    // The horizontal figure alone is read, and PrintPage uses it for both directions.
    const BITMAPINFOHEADER* header = dib.header();
    if (header == nullptr) return 0;
    return static_cast<int>(std::lround(header->biXPelsPerMeter * 2.54 / 100));
}

}  // namespace

QPrinter& COcrDwView::printer() {
    // Made at the first use and then kept, so what one dialog sets on the printer still holds in
    // the next. A4 is set at creation alone; setting it on each call would undo the user's choice.
    if (!m_printer) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        m_printer->setPageSize(QPageSize(QPageSize::A4));
    }
    return *m_printer;
}

void COcrDwView::OnFilePrint() {
    if (m_page.isNull()) return;
    QPrintDialog dialog(&printer(), this);
    if (dialog.exec() != QDialog::Accepted) return;
    PrintPage(printer());
}

void COcrDwView::OnPrintSettings() {
    CPrintSettingDlg dialog;
    dialog.m_bActualSize = m_host.setting(keys::kPrintPictRealSize, 1) != 0 ? 1 : 0;
    dialog.m_bCenter = m_host.setting(keys::kPrintPictCenter, 0) != 0 ? 1 : 0;
    dialog.m_nLeftMargin = m_host.setting(keys::kPrintPictSpaceX, kDefaultMarginMm);
    dialog.m_nTopMargin = m_host.setting(keys::kPrintPictSpaceY, kDefaultMarginMm);
    // The page setup works on the printer the view keeps, so an accepted change stays even when
    // the settings dialog is then cancelled.
    dialog.choosePrinter = [this] {
        QPageSetupDialog setup(&printer(), this);
        setup.exec();
    };
    if (dialog.DoModal() != IDOK) return;
    m_host.writeSetting(keys::kPrintPictRealSize, dialog.m_bActualSize);
    m_host.writeSetting(keys::kPrintPictCenter, dialog.m_bCenter);
    m_host.writeSetting(keys::kPrintPictSpaceX, dialog.m_nLeftMargin);
    m_host.writeSetting(keys::kPrintPictSpaceY, dialog.m_nTopMargin);
}

bool COcrDwView::PrintPage(QPrinter& target) {
    if (m_page.isNull()) return false;
    QPainter painter;
    if (!painter.begin(&target)) return false;
    const int dpiX = target.logicalDpiX();
    const int dpiY = target.logicalDpiY();
    // The printable area (HORZRES, VERTRES) and its offset on the paper.
    const QRect printable = target.pageLayout().paintRectPixels(target.resolution());
    const long long horzRes = printable.width();
    const long long vertRes = printable.height();
    // 64 bits wide because the fit below multiplies three factors: 4800 * 3508 * 600 is beyond 32
    // bits.
    const long long w = m_imageWidth;
    const long long h = m_imageHeight;
    const int dpi = dibResolution(pageDib());
    QRect placed;
    // Without a resolution the real size is unknown: the page is fitted.
    if (m_host.setting(keys::kPrintPictRealSize, 0) != 0 && dpi > 0) {
        // Pixels over image dpi are inches, times printer dpi device pixels: 2480 at 300 dpi
        // become 4960 at 600 dpi.
        const int width = static_cast<int>(std::lround(static_cast<double>(w) / dpi * dpiX));
        const int height = static_cast<int>(std::lround(static_cast<double>(h) / dpi * dpiY));
        int x = 0;
        int y = 0;
        if (m_host.setting(keys::kPrintPictCenter, 0) != 0) {
            // An image larger than the printable area gets a negative offset and loses the same on
            // both sides: (4800 - 4960) / 2 is -80.
            x = static_cast<int>((horzRes - width) / 2);
            y = static_cast<int>((vertRes - height) / 2);
        } else {
            // Margins count from the paper's edge, the painter's origin is the printable corner:
            // 10 mm at 600 dpi is 236, and less a left offset of 100 x is 136.
            x = static_cast<int>(std::lround(m_host.setting(keys::kPrintPictSpaceX, kDefaultMarginMm) /
                                             kMillimetresPerInch * dpiX)) -
                printable.left();
            y = static_cast<int>(std::lround(m_host.setting(keys::kPrintPictSpaceY, kDefaultMarginMm) /
                                             kMillimetresPerInch * dpiY)) -
                printable.top();
        }
        placed = QRect(x, y, width, height);
    } else if (horzRes < vertRes) {
        // The width fills the area and the height follows in proportion: 2480 x 3508 on 4800 at
        // equal dpi gives 6789.
        placed = QRect(0, 0, static_cast<int>(horzRes), static_cast<int>(horzRes * h * dpiY / (w * dpiX)));
    } else {
        placed = QRect(0, 0, static_cast<int>(vertRes * w * dpiX / (h * dpiY)), static_cast<int>(vertRes));
    }
    painter.drawImage(placed, m_page.image());
    printOverlay(painter, placed);
    return painter.end();
}

}  // namespace varnel::picture
