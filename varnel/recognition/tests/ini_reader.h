// Settings files as another program reads them: Python's configparser with
// the keys as written (case kept), no interpolation and repeated keys
// allowed, as the program's own profile reader takes them.
#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>
#include <string>

namespace varnel {

// The standard output of a Python script run with arguments (sys.argv[1:]).
// The script may call read(path), which gives the file's configparser read
// as UTF-8. A script that cannot run fails the calling test.
inline std::string runIniScript(const char* script, const QStringList& arguments) {
    const QString program = QStringLiteral(
                                "import configparser,sys\n"
                                "def read(path):\n"
                                "  c=configparser.ConfigParser(interpolation=None,strict=False)\n"
                                "  c.optionxform=str\n"
                                "  c.read(path,encoding='utf-8')\n"
                                "  return c\n") +
                            QString::fromUtf8(script);
    QProcess python;
    python.start("/usr/bin/python3", QStringList{"-c", program} + arguments);
    // A reader of a small file: quick alone, slow on a busy machine.
    constexpr int kPythonWaitMs = 60000;
    EXPECT_TRUE(python.waitForFinished(kPythonWaitMs)) << "python3 ended";
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return python.readAllStandardOutput().toStdString();
}

}  // namespace varnel
