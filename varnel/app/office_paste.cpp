/*
 * Puts text into an office document by running a Python script held in the program's resources as
 * a child process. The paste call picks an interpreter, hands the script its arguments and feeds
 * it the text on standard input. It then waits in a local event loop and turns the way the script
 * ended into a result. No state is kept between calls; the pipe name is worked out afresh each
 * time.
 */
#include "app/office_paste.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QProcess>

#include "registry.h"  // for win::userConfigFolder

namespace varnel {

namespace {

constexpr char kScriptResource[] = ":/office/paste_into_office.py";
// The office's own Python where it ships one beside its program; else the
// system's, which Debian's office uses (with its UNO bridge from
// python3-uno), and not another one that PATH may name first.
constexpr char kOfficePython[] = "python";
constexpr char kSystemPython[] = "/usr/bin/python3";
constexpr int kScriptNotReached = 3;
constexpr int kPipeHashCharacters = 16;

QString pythonProgram(const std::string& officeProgram) {
    // Links are resolved first, so /usr/bin/soffice pointing to /opt/office/program/soffice leads
    // to /opt/office/program/python.
    const QFileInfo program(QFileInfo(QString::fromStdString(officeProgram)).canonicalFilePath());
    for (const QFileInfo python : {QFileInfo(program.dir(), QString::fromLatin1(kOfficePython)),
                                   QFileInfo(QString::fromLatin1(kSystemPython))})
        if (python.isFile() && python.isExecutable()) return python.filePath();
    return {};
}

}  // namespace

// The same configuration folder gives the same name on every call, so a later paste can meet an
// office already listening. 16 hex digits of the SHA-256 keep it short and free of path
// separators: 30 characters with the prefix.
std::string OfficePipeName() {
    const QByteArray folder = QByteArray::fromStdString(win::userConfigFolder());
    const QByteArray hash = QCryptographicHash::hash(folder, QCryptographicHash::Sha256).toHex();
    return "varnel-office-" + hash.left(kPipeHashCharacters).toStdString();
}

OfficePasteResult PasteIntoOffice(const std::string& officeProgram, OfficeModule module, const QString& text) {
    const QString python = pythonProgram(officeProgram);
    QFile file(QString::fromLatin1(kScriptResource));
    if (python.isEmpty() || !file.open(QIODevice::ReadOnly)) return OfficePasteResult::kFailed;
    const QString script = QString::fromUtf8(file.readAll());
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    QEventLoop loop;
    // Both connections must exist before the start, or an early end could be missed.
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    // After -c the script finds these from sys.argv[1] on: office program, module, pipe name. The
    // text is not among them, as argument lists are limited in length.
    process.start(python, {QStringLiteral("-c"), script, QString::fromStdString(officeProgram),
                           module == OfficeModule::kWriter ? QStringLiteral("writer") : QStringLiteral("calc"),
                           QString::fromStdString(OfficePipeName())});
    if (!process.waitForStarted()) return OfficePasteResult::kFailed;
    process.write(text.toUtf8());
    // Gives the script end of file once the text is written; a read to the end would otherwise
    // block.
    process.closeWriteChannel();
    // The program's windows keep answering while the office starts.
    if (process.state() != QProcess::NotRunning) loop.exec();
    // Checked first because the exit code means nothing after a crash.
    if (process.exitStatus() != QProcess::NormalExit) return OfficePasteResult::kFailed;
    if (process.exitCode() == kScriptNotReached) return OfficePasteResult::kNotReached;
    return process.exitCode() == 0 ? OfficePasteResult::kPasted : OfficePasteResult::kFailed;
}

}  // namespace varnel
