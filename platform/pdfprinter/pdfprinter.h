// The PDF printer driver "pdfFactory": a printer whose jobs become PDF
// files. It reads its settings from the registry where the product keeps
// them: the folder the file goes to ("AutoSaveDir" of the base key), the
// document's title ("Title" of the printer key) and the resolution and
// margins ("Resolution", "MarginLeft", ... of the driver-data key). The
// job's name names the file: <AutoSaveDir>/<job name>.pdf.
//
// Notes
//  1. Backed by Qt's PDF writer; the product's own dialogs and its other
//     settings are not there.
//  2. A job's file is written beside its target and takes the target's
//     name only when the job ends complete (end() true): a failed or
//     abandoned job leaves the folder as it was, an older file included.
//  3. Without "AutoSaveDir" the job cannot start: the product would ask
//     for a name, which this driver cannot do.
#pragma once

#include <QSizeF>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QPainter;

namespace pdfprinter {

inline constexpr char kPrinterName[] = "pdfFactory";
// Registry keys of the driver's settings, under HKEY_CURRENT_USER.
inline constexpr char kBaseKey[] = "Software\\FinePrint Software\\pdfFactory2";
inline constexpr char kPrinterKey[] = "Software\\FinePrint Software\\pdfFactory2\\FinePrinters\\pdfFactory";
inline constexpr char kDriverDataKey[] =
    "Software\\FinePrint Software\\pdfFactory2\\FinePrinters\\pdfFactory\\PrinterDriverData";

// The printers of this machine: those of the print system, then the PDF printer.
std::vector<std::string> InstalledPrinters();
// Whether a printer of the name is installed, letter case aside.
bool IsPrinterInstalled(std::string_view name);

// One print job on the PDF printer.
class PdfPrintJob {
public:
    // jobName: UTF-8, the name of the file without its extension.
    explicit PdfPrintJob(std::string jobName);
    ~PdfPrintJob();
    PdfPrintJob(const PdfPrintJob&) = delete;
    PdfPrintJob& operator=(const PdfPrintJob&) = delete;

    // The file the job writes: <AutoSaveDir>/<job name>.pdf; empty without
    // "AutoSaveDir".
    const std::string& path() const { return path_; }
    // Starts a page of paper of that size (millimetres; landscape when wider
    // than high) and gives the painter to draw it with, in device pixels at
    // the driver's resolution; null when the job cannot go on (the file
    // cannot be made).
    QPainter* newPage(QSizeF paperMillimetres);
    // The page's drawing area in device pixels.
    QSizeF pageSize() const;
    // Ends the job: true when the file is complete and in place.
    bool end();

private:
    struct Writer;
    std::string path_;
    std::string title_;
    int resolution_ = 0;
    double margins_[4] = {};  // left, top, right, bottom in millimetres
    std::unique_ptr<Writer> writer_;
    bool failed_ = false;
};

}  // namespace pdfprinter
