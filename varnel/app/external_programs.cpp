/*
 * Finds desktop programs through Qt's PATH search and starts them detached, with an empty string
 * or false as the sign of failure.
 */
#include "app/external_programs.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include "base/save_formats.h"  // for FileKind
#include "pdfprinter.h"         // for IsPrinterInstalled

namespace varnel {

std::string FindExternalProgram(const ExternalProgram& program) {
    return QStandardPaths::findExecutable(QString::fromUtf8(program.command)).toStdString();
}

// The PDF kind is a printer driver, so it is asked of pdfprinter and not searched for on PATH.
bool CheckTransferApplication(int kind) {
    switch (kind) {
    case document::kKindWord:
    case document::kKindExcel:
    case document::kKindPowerPoint: return !FindExternalProgram(kOfficeSuite).empty();
    case document::kKindPdfFactory: return pdfprinter::IsPrinterInstalled(pdfprinter::kPrinterName);
    default: return false;
    }
}

bool StartExternalProgram(const std::string& path, const std::vector<std::string>& arguments) {
    QStringList list;
    // Each argument stays its own list entry, so a space in a file name needs no quoting.
    for (const std::string& argument : arguments) list << QString::fromStdString(argument);
    return QProcess::startDetached(QString::fromStdString(path), list);
}

}  // namespace varnel
