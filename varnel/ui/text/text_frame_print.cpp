// The text window's print command: in the plain display the chosen text
// pages as plain lines, in the layout display the page as it is shown, on
// the printer (or the PDF file) chosen in the print dialog. And the print
// of chosen pages through the PDF printer driver.
#include <QFileInfo>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include "document/page_results.h"     // for ReadPageCharacters
#include "document/text_document.h"    // for COcrTxDoc
#include "document/text_page_store.h"  // for CTextPage
#include "msgbox.h"                    // for win::messageBoxUtf8
#include "pdfprinter.h"                // for PdfPrintJob, IsPrinterInstalled
#include "ui/text/pdf_printer_settings.h"
#include "ui/text/text_frame.h"
#include "ui/text/text_print.h"
#include "ui/text/text_view.h"

namespace varnel::text {

namespace {

constexpr char kCannotPrint[] = "印刷できません。";
// Printed text is sized in points on the printer's own resolution.
constexpr int kPrintPointSizeDefault = 12;
constexpr double kMillimetresPerInch = 25.4;
// The driver's settings for a job: its file dialog not shown, no action
// after the job, no automatic naming, pages at 300 dpi without margins.
constexpr int kJobShowDialog = 2;
constexpr int kJobResolution = 300;

}  // namespace

void TextFramePanel::printText() {
    COcrTxView& view = *m_view;
    // The stored pages are what is printed: the shown one is written first.
    view.SavePageText();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(window()->windowTitle());
    const int current = m_textPages.GetCurrentTextPage();
    std::vector<int> pages{current};
    if (view.displayMode() == kPlainDisplay) {
        std::vector<PrintablePage> results = m_host.resultPages();
        // Without a page that has a result there is nothing to choose from.
        if (results.empty()) return;
        COcrTextPrint choice(printer.printerName().toStdString(), std::move(results), current, this);
        if (choice.exec() != QDialog::Accepted) return;
        pages = choice.chosenPages();
    }
    // The printer, or a PDF file, is chosen here: this system keeps no
    // printer of its own.
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) return;
    QPainter painter;
    if (!painter.begin(&printer)) {
        win::messageBoxUtf8(nullptr, kCannotPrint, "印刷", MB_OK | MB_ICONERROR);
        return;
    }
    if (view.displayMode() == kLayoutDisplay) {
        view.PrintLayoutPage(painter, QSize(printer.width(), printer.height()));
        return;
    }
    const DisplayFont shown = view.TextFont();
    QFont font(QString::fromStdString(shown.face), shown.pointSize > 0 ? shown.pointSize : kPrintPointSizeDefault);
    font.setBold(shown.weight > QFont::Normal * 10);
    font.setItalic(shown.italic);
    const std::string title = window()->windowTitle().toStdString();
    bool first = true;
    for (const int page : pages) {
        std::vector<TextChar> records;
        document::StoredCharacters characters;
        // A page that cannot be read is left out; the job goes on.
        if (!document::ReadPageCharacters(m_textPages, page, records, characters) || records.empty()) continue;
        if (!first) printer.newPage();
        first = false;
        PrintPlainText(painter, printer, title, records, characters, font);
    }
}

document::PdfPrinterResult TextFramePanel::PrintToPdfFactory(const document::PdfPrinterJob& job) {
    using document::PdfPrinterResult;
    if (!pdfprinter::IsPrinterInstalled(pdfprinter::kPrinterName)) return PdfPrinterResult::kDriverMissing;
    const QFileInfo target(QString::fromStdString(job.path));
    PdfFactorySettings settings;
    settings.autoSaveDir = target.absolutePath().toStdString();
    settings.title = job.title;
    settings.subject = job.subject;
    settings.author = job.author;
    settings.keywords = job.keywords;
    settings.showDialog = kJobShowDialog;
    settings.resolution = kJobResolution;
    settings.marginLeft = settings.marginTop = settings.marginRight = settings.marginBottom = 0;
    PdfFactorySettings previous;
    // A value that cannot be written leaves the job with what was; the
    // driver's folder then tells whether the file can go where it should.
    WritePdfFactorySettings(settings, &previous);

    COcrTxView& view = *m_view;
    view.SavePageText();
    const int shownPage = m_textPages.GetCurrentTextPage();
    const int shownMode = view.displayMode();
    if (shownMode != kLayoutDisplay) view.SetDisplayMode(kLayoutDisplay);
    bool printed = false;
    {
        // The job's name names the file in the driver's folder.
        pdfprinter::PdfPrintJob printJob(target.completeBaseName().toStdString());
        printed = QFileInfo(QString::fromStdString(printJob.path())).absoluteFilePath() == target.absoluteFilePath();
        for (const document::PdfPrinterPage& page : job.pages) {
            if (!printed) break;
            view.LoadPage(page.textPage);
            const QSizeF paper(page.width * kMillimetresPerInch / page.resolution,
                               page.height * kMillimetresPerInch / page.resolution);
            QPainter* painter = printJob.newPage(paper);
            printed = painter != nullptr;
            if (printed)
                view.PrintLayoutPage(*painter, printJob.pageSize().toSize(),
                                     job.withPictures ? LayoutOutput::kPdfWithPictures : LayoutOutput::kPdfWithoutPictures,
                                     job.withRuledLines);
        }
        printed = printed && printJob.end();
    }
    WritePdfFactorySettings(previous, nullptr);
    view.LoadPage(shownPage);
    if (shownMode != kLayoutDisplay) view.SetDisplayMode(shownMode);
    return printed ? PdfPrinterResult::kPrinted : PdfPrinterResult::kCannotWrite;
}

}  // namespace varnel::text
