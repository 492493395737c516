#include "app/external_programs.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace varnel {

std::string FindExternalProgram(const ExternalProgram& program) {
    return QStandardPaths::findExecutable(QString::fromUtf8(program.command)).toStdString();
}

bool StartExternalProgram(const std::string& path, const std::vector<std::string>& arguments) {
    QStringList list;
    for (const std::string& argument : arguments) list << QString::fromStdString(argument);
    return QProcess::startDetached(QString::fromStdString(path), list);
}

}  // namespace varnel
