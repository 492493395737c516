// A LibreOffice of the test's own, headless, taking connections on the
// program's pipe, with one file open in it as the user's open document;
// office_document.py reads its documents back by the office's own export.
#pragma once

#include <QProcess>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "app/office_paste.h"  // for OfficePipeName
#include "tests/test_environment.h"

namespace varnel::testing {

class OfficeSession {
public:
    ~OfficeSession() { stop(); }

    // Started with the file open (with the sheet's cell selected); false
    // when the office does not start.
    bool start(const std::string& document, const std::string& cell = "") {
        office_.setProcessChannelMode(QProcess::ForwardedChannels);
        office_.start(QStringLiteral("soffice"),
                      {QStringLiteral("--headless"), QStringLiteral("--norestore"),
                       QString::fromStdString("--accept=pipe,name=" + OfficePipeName() + ";urp;")});
        if (!office_.waitForStarted(kWaitMs)) return false;
        command("wait");
        command("open '" + document + "' " + cell);
        return true;
    }
    std::string command(const std::string& arguments) {
        return runCommand("/usr/bin/python3 " + std::string(std::getenv("VARNEL_SOURCE_DIR")) +
                          "/varnel/recognition/tests/office_document.py " + OfficePipeName() + " " + arguments + " 2>&1");
    }
    // The office's own text export of its open document of module.
    std::string text(const char* module, const std::string& out) {
        const std::string log = command(std::string("store ") + module + " '" + out + "'");
        std::ifstream in(out, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {}) + log;
    }
    void stop() {
        if (office_.state() == QProcess::NotRunning) return;
        command("quit");
        if (!office_.waitForFinished(kWaitMs)) office_.kill();
    }

private:
    // The office starting or ending on a loaded machine.
    static constexpr int kWaitMs = 60000;
    QProcess office_;
};

}  // namespace varnel::testing
