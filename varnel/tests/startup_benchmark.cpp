// Start-up time of the program: from starting the process to the end of its
// start-up (the trace log's "Init Instance End." line, written after the
// window is shown and the page given is open), over several warm starts.
//   varnel_startup_benchmark PROGRAM [PAGE] [RUNS]
// Each run uses a fresh private home, so that no other copy is found.
#include <sys/stat.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "inifile.h"  // for WritePrivateProfileStringA

namespace {

constexpr int kDefaultRuns = 10;
constexpr int kPollMs = 2;
constexpr int kGiveUpMs = 30000;

bool startupEnded(const std::string& log) {
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    return text.find("Init Instance End.") != std::string::npos;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PROGRAM [PAGE] [RUNS]\n", argv[0]);
        return 2;
    }
    const QString program = argv[1];
    const QStringList arguments = argc > 2 && argv[2][0] != '\0' ? QStringList{argv[2]} : QStringList{};
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : kDefaultRuns;
    std::vector<double> seconds;
    for (int run = 0; run <= runs; ++run) {
        QTemporaryDir home;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
            const QString folder = home.path() + "/" + variable;
            mkdir(folder.toLocal8Bit().constData(), 0700);
            environment.insert(variable, folder);
        }
        environment.insert("VARNEL_NO_MESSAGE_BOXES", "1");
        // A start after the first: the first-use training choice and the
        // first-start update question were offered; no background check
        // reaches for the network while the start is timed.
        const QString profileFolder = home.path() + "/XDG_CONFIG_HOME/varnel";
        mkdir(profileFolder.toLocal8Bit().constData(), 0700);
        const QByteArray profile = (profileFolder + "/Varnel.ini").toLocal8Bit();
        for (const char* key : {"FirstTrainingCheck", "FirstRunUpdateCheck"})
            WritePrivateProfileStringA("Settings", key, "1", profile.constData());
        WritePrivateProfileStringA("Settings", "AsyncUpdateCheck", "0", profile.constData());
        const std::string log = (home.path() + "/XDG_DATA_HOME/kestrow/Varnel User Data/_AppData_/15.0/TraceLog.txt").toStdString();
        QProcess process;
        process.setProcessEnvironment(environment);
        QElapsedTimer timer;
        timer.start();
        process.start(program, arguments);
        while (!startupEnded(log) && timer.elapsed() < kGiveUpMs && process.state() != QProcess::NotRunning) {
            QThread::msleep(kPollMs);
        }
        const double elapsed = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        const bool ended = startupEnded(log);
        process.terminate();
        process.waitForFinished(5000);
        if (!ended) {
            std::fprintf(stderr, "run %d: start-up did not end\n", run);
            return 1;
        }
        // The first run warms the file cache and is not counted.
        if (run > 0) seconds.push_back(elapsed);
    }
    std::sort(seconds.begin(), seconds.end());
    std::printf("start-up to window, %d warm runs: median %.3f s, fastest %.3f s, slowest %.3f s\n", runs,
                seconds[seconds.size() / 2], seconds.front(), seconds.back());
    return 0;
}
