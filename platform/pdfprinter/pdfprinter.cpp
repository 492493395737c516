/*
 * Turns a print job into a PDF file, using settings read from the registry when the job is
 * constructed. The first newPage opens the file and starts the painter, later calls add pages to
 * the same document, and end() puts the file in place. A failure in newPage or end() is remembered
 * in failed_, after which the job gives no more painters and cannot end successfully. A job
 * destroyed without a successful end() discards what it wrote.
 */
#include "pdfprinter.h"

#include <QDir>
#include <QFileInfo>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <algorithm>
#include <cstring>

#include "codepage.h"  // for win::sjisToUtf8
#include "registry.h"

namespace pdfprinter {

namespace {

// The resolution of a job whose settings name none (dots per inch).
constexpr int kDefaultResolution = 300;
// Margins are kept in hundredths of a millimetre.
constexpr double kMarginUnitsPerMillimetre = 100.0;
// A registry value that holds no number.
constexpr int kMissing = -1;

std::string readString(const char* keyPath, const char* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return {};
    char text[1024] = {};
    // One byte is held back, so the zero-filled buffer stays terminated even when a value fills
    // the other 1023.
    DWORD size = sizeof text - 1;
    DWORD type = 0;
    const bool read = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) == ERROR_SUCCESS &&
                      type == REG_SZ;
    RegCloseKey(key);
    // The size reported for a string can include its terminator, so strnlen finds the real end
    // within it. A failed read or a value of another type gives an empty string.
    return read ? win::sjisToUtf8(std::string(text, strnlen(text, size))) : std::string();
}

int readNumber(const char* keyPath, const char* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return kMissing;
    DWORD value = 0;
    DWORD size = sizeof value;
    DWORD type = 0;
    const bool read = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS &&
                      type == REG_DWORD;
    RegCloseKey(key);
    // A stored number above INT_MAX turns negative here; both callers accept only values above
    // zero, so they treat it as missing.
    return read ? static_cast<int>(value) : kMissing;
}

double marginMillimetres(const char* name) {
    // A stored 1270 becomes 12.7 mm; a missing, zero or negative value means no margin.
    const int value = readNumber(kDriverDataKey, name);
    return value > 0 ? value / kMarginUnitsPerMillimetre : 0.0;
}

// Paper of 297 x 210 becomes a 210 x 297 page in landscape. Square paper counts as portrait.
QPageLayout layoutOf(QSizeF paper, const double (&margins)[4]) {
    const bool landscape = paper.width() > paper.height();
    // The page size is given upright; the orientation turns it.
    const QSizeF upright = landscape ? paper.transposed() : paper;
    return QPageLayout(QPageSize(upright, QPageSize::Millimeter), landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(margins[0], margins[1], margins[2], margins[3]), QPageLayout::Millimeter);
}

}  // namespace

std::vector<std::string> InstalledPrinters() {
    std::vector<std::string> out;
    for (const QString& name : QPrinterInfo::availablePrinterNames()) out.push_back(name.toStdString());
    out.emplace_back(kPrinterName);
    return out;
}

bool IsPrinterInstalled(std::string_view name) {
    // A string_view need not end in a null character, so its length is passed along.
    const QString wanted = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    const std::vector<std::string> printers = InstalledPrinters();
    return std::any_of(printers.begin(), printers.end(), [&wanted](const std::string& printer) {
        return QString::fromStdString(printer).compare(wanted, Qt::CaseInsensitive) == 0;
    });
}

// Members are destroyed in reverse order: the painter before the PDF writer it draws on, and that
// before the file it writes to. Reordering them would leave one using a destroyed object.
struct PdfPrintJob::Writer {
    QSaveFile file;
    std::unique_ptr<QPdfWriter> pdf;
    QPainter painter;
};

// Settings are read once, so later registry changes do not affect this job. Without a folder path_
// stays empty, which makes the first newPage fail.
PdfPrintJob::PdfPrintJob(std::string jobName) {
    const std::string folder = readString(kBaseKey, "AutoSaveDir");
    if (!folder.empty())
        path_ = QDir(QString::fromStdString(folder)).filePath(QString::fromStdString(jobName) + ".pdf").toStdString();
    title_ = readString(kPrinterKey, "Title");
    const int resolution = readNumber(kDriverDataKey, "Resolution");
    resolution_ = resolution > 0 ? resolution : kDefaultResolution;
    const char* names[] = {"MarginLeft", "MarginTop", "MarginRight", "MarginBottom"};
    for (int i = 0; i < 4; ++i) margins_[i] = marginMillimetres(names[i]);
}

PdfPrintJob::~PdfPrintJob() {
    // An unfinished job leaves nothing behind.
    if (writer_ && writer_->painter.isActive()) writer_->painter.end();
    if (writer_) writer_->file.cancelWriting();
}

QPainter* PdfPrintJob::newPage(QSizeF paperMillimetres) {
    if (failed_ || path_.empty() || paperMillimetres.isEmpty()) {
        failed_ = true;
        return nullptr;
    }
    const QPageLayout layout = layoutOf(paperMillimetres, margins_);
    if (writer_) {
        // The layout has to be set before newPage(), because it applies to the page being started.
        // The painter stays active from page to page.
        writer_->pdf->setPageLayout(layout);
        if (!writer_->pdf->newPage()) failed_ = true;
        return failed_ ? nullptr : &writer_->painter;
    }
    writer_ = std::make_unique<Writer>();
    writer_->file.setFileName(QString::fromStdString(path_));
    if (!writer_->file.open(QIODevice::WriteOnly)) {
        failed_ = true;
        return nullptr;
    }
    writer_->pdf = std::make_unique<QPdfWriter>(&writer_->file);
    // Resolution, title and first layout are set before painter.begin(), which starts the document
    // and its first page with them.
    writer_->pdf->setResolution(resolution_);
    // Without a title of its own the document is named by its file.
    const QString title = title_.empty() ? QFileInfo(QString::fromStdString(path_)).completeBaseName()
                                         : QString::fromStdString(title_);
    writer_->pdf->setTitle(title);
    writer_->pdf->setCreator(QString::fromUtf8(kPrinterName));
    writer_->pdf->setPageLayout(layout);
    if (!writer_->painter.begin(writer_->pdf.get())) {
        failed_ = true;
        return nullptr;
    }
    return &writer_->painter;
}

QSizeF PdfPrintJob::pageSize() const {
    if (!writer_ || !writer_->pdf) return {};
    return QSizeF(writer_->pdf->width(), writer_->pdf->height());
}

bool PdfPrintJob::end() {
    // A job without a page has no writer and so cannot end successfully; the same holds for a
    // second end() after a successful one.
    if (!writer_ || failed_) return false;
    if (writer_->painter.isActive() && !writer_->painter.end()) failed_ = true;
    // The writer flushes its last bytes when it goes.
    writer_->pdf.reset();
    if (failed_ || !writer_->file.commit()) {
        failed_ = true;
        return false;
    }
    writer_.reset();
    return true;
}

}  // namespace pdfprinter
