#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/mail_sender.h"
#include "app/update_check.h"
#include "msgbox.h"
#include "tests/file_contents.h"
#include "tests/test_environment.h"

namespace varnel {
namespace {

// Network answers and program starts on a busy machine: generous waits.
constexpr int kAnswerWaitMs = 60000;

using testing_tools::readFile;

// Parts compare as numbers, so 15.10 is above 15.9, and absent parts count as zero, so 15.0 equals
// 15.0.0. An empty part, a letter or a sign makes a string invalid; the order is then 0 as well,
// so a caller has to look at valid before it reads 0 as equal.
TEST(CompareVersions, NumberByNumber) {
    struct Row {
        const char* a;
        const char* b;
        int order;
        bool valid;
    } rows[] = {
        {"15.1", "15.0", 1, true},   {"15.0", "15.0.0", 0, true}, {"15.10", "15.9", 1, true},
        {"14.9.9", "15", -1, true},  {"15.a", "15.0", 0, false},  {"", "15.0", 0, false},
        {"15..1", "15.0", 0, false}, {"-1", "15", 0, false},
    };
    for (const Row& row : rows) {
        bool valid = false;
        EXPECT_EQ(CompareVersions(row.a, row.b, &valid), row.order) << row.a << " " << row.b;
        EXPECT_EQ(valid, row.valid) << row.a << " " << row.b;
    }
}

// A local web server over a folder, as the maker's server would serve the
// version file; its request log says what was asked of it.
class VersionServer {
public:
    explicit VersionServer(const std::string& folder) {
        // The streams stay apart because http.server announces its port on standard output and
        // logs the requests on standard error.
        server.setProcessChannelMode(QProcess::SeparateChannels);
        // Port 0 lets the system pick a free port, so test runs side by side don't collide; -u
        // keeps python from holding back the line that names it.
        server.start("/usr/bin/python3", {"-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory",
                                          QString::fromStdString(folder)});
        EXPECT_TRUE(server.waitForStarted(kAnswerWaitMs));
        static const QRegularExpression portPattern("port (\\d+)");
        EXPECT_TRUE(QTest::qWaitFor([&] {
            output += server.readAllStandardOutput();
            const auto match = portPattern.match(QString::fromUtf8(output));
            if (match.hasMatch()) port = match.captured(1).toInt();
            return port > 0;
        }, kAnswerWaitMs)) << output.toStdString();
    }
    ~VersionServer() {
        // The wait reaps the child, so that the QProcess member is not destroyed while its process
        // still runs.
        server.kill();
        server.waitForFinished();
    }
    std::string url(const char* file) const {
        return "http://127.0.0.1:" + std::to_string(port) + "/" + file;
    }
    // The request lines logged so far.
    QStringList requests() {
        // A read takes the bytes out of the process, so log keeps them and each call returns the
        // requests since the start. The quote before the method picks the access lines and passes
        // over the extra "code 404" line of a failed request.
        log += server.readAllStandardError();
        QStringList lines;
        for (const QString& line : QString::fromUtf8(log).split('\n'))
            if (line.contains("\"GET") || line.contains("\"POST") || line.contains("\"HEAD")) lines << line;
        return lines;
    }

    QProcess server;
    QByteArray output, log;
    int port = 0;
};

UpdateReport check(const std::string& url, const std::string& current) {
    UpdateCheck checker;
    UpdateReport report;
    bool done = false;
    // The callback writes to locals of this function, so the wait below must last until it has
    // run. On a timeout the test fails and the untouched report goes back.
    checker.start(url, current, [&](const UpdateReport& result) {
        report = result;
        done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, kAnswerWaitMs));
    return report;
}

TEST(UpdateCheck, ReportsWhatTheVersionFileSaysAndFetchesNothingElse) {
    const std::string folder = testing::freshFolder("update_server");
    // The newest version must come out as exactly "15.2": neither the carriage return nor the
    // second line may get into it.
    std::ofstream(folder + "/newer.txt") << "15.2\r\nnotes that follow are not read\n";
    std::ofstream(folder + "/same.txt") << "15.0\n";
    std::ofstream(folder + "/garbled.txt") << "<html>not a version</html>\n";
    VersionServer server(folder);
    const UpdateReport newer = check(server.url("newer.txt"), "15.0");
    EXPECT_EQ(newer.outcome, UpdateOutcome::kNewer);
    EXPECT_EQ(newer.newest, "15.2");
    EXPECT_EQ(check(server.url("same.txt"), "15.0").outcome, UpdateOutcome::kCurrent);
    // A server can answer successfully with some other page; text that is no version counts as a
    // failure, not as "no update".
    EXPECT_EQ(check(server.url("garbled.txt"), "15.0").outcome, UpdateOutcome::kFailed);
    const UpdateReport missing = check(server.url("missing.txt"), "15.0");
    EXPECT_EQ(missing.outcome, UpdateOutcome::kFailed);
    EXPECT_FALSE(missing.reason.empty());
    // One request per check, each for the version file alone.
    QStringList requests;
    // The log comes through a pipe and may lag behind the answers, hence the wait for four lines;
    // the exact count after it catches a surplus request.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (requests = server.requests()).size() >= 4; }, kAnswerWaitMs));
    ASSERT_EQ(requests.size(), 4) << requests.join('\n').toStdString();
    for (const char* file : {"newer.txt", "same.txt", "garbled.txt", "missing.txt"})
        EXPECT_EQ(requests.filter(QString("GET /") + file).size(), 1) << file;
    // The served folder is as it was: nothing was written back.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 3);
}

TEST(UpdateCheck, AnAddressThatDoesNotAnswerOrIsNotTheWebFails) {
    // A listening socket that never answers: the check gives up by itself.
    QProcess silent;
    // The script listens but never accepts. The system still completes the connection from the
    // backlog, so connecting works and only the answer stays away.
    silent.start("/usr/bin/python3", {"-u", "-c",
                                      "import socket,time\ns=socket.socket()\ns.bind(('127.0.0.1',0))\ns.listen(1)\n"
                                      "print(s.getsockname()[1],flush=True)\ntime.sleep(600)\n"});
    // The port is printed after listen(), so once it can be read the socket already takes
    // connections.
    ASSERT_TRUE(silent.waitForReadyRead(kAnswerWaitMs));
    const int port = QString::fromUtf8(silent.readLine()).trimmed().toInt();
    ASSERT_GT(port, 0);
    // check() waits 60000 ms at most, so the checker's own time limit has to be shorter for this
    // to pass.
    const UpdateReport hung = check("http://127.0.0.1:" + std::to_string(port) + "/version.txt", "15.0");
    EXPECT_EQ(hung.outcome, UpdateOutcome::kFailed);
    EXPECT_EQ(hung.reason, "アップデート情報のサーバーが応答しません。");
    silent.kill();
    silent.waitForFinished();
    // A refused address must be reported through the callback too; without that, check() would run
    // into its timeout.
    for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/version.txt", "not an address"})
        EXPECT_EQ(check(url, "15.0").outcome, UpdateOutcome::kFailed) << url;
}

// A stand-in mail program on PATH that writes down its arguments, one per line.
class MailProgram : public ::testing::Test {
protected:
    void SetUp() override {
        folder = testing::freshFolder("mail_program");
        // Copied into a string before setenv, because the pointer from getenv may not outlive a
        // change of the variable.
        savedPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
        // PATH holds this folder alone, so a mail program installed on the machine is never
        // started by a test. The script names its shell by absolute path and therefore still runs.
        setenv("PATH", folder.c_str(), 1);
        win::setMessageBoxHook([](const char*, const char* text, UINT) {
            shown.push_back(text);
            return true;
        });
        shown.clear();
    }
    // Runs even when an ASSERT ends the test early, so later tests get the real PATH back.
    void TearDown() override {
        setenv("PATH", savedPath.c_str(), 1);
        win::setMessageBoxHook(nullptr);
    }
    void install(int exitCode) {
        const std::string script = folder + "/xdg-email";
        // The temporary stream closes at the end of the statement, so the script is complete
        // before it is run. Each run overwrites arguments.txt, which thus shows the last call
        // only.
        std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " << folder
                              << "/arguments.txt\nexit " << exitCode << "\n";
        chmod(script.c_str(), 0755);
    }
    std::string folder, savedPath;
    // Static because the hook captures nothing and so can't reach the fixture object; SetUp
    // empties it, or messages of an earlier test would be counted.
    static inline std::vector<std::string> shown;
};

TEST_F(MailProgram, HandsRecipientSubjectAndBodyOverAsTheyAre) {
    install(0);
    // The line break, command substitution, backquotes and quotes would be changed or run if the
    // text passed through a shell; they must arrive byte for byte.
    const std::string body = "認識結果の一行目\n$(touch pwned) `x` 'quoted'";
    EXPECT_EQ(SendMail(nullptr, "user@example.com", "認識結果", body), MailResult::kOpened);
    EXPECT_EQ(readFile(folder + "/arguments.txt"),
              "--utf8\n--subject\n認識結果\n--body\n" + body + "\nuser@example.com\n");
    EXPECT_FALSE(std::filesystem::exists("pwned"));
    EXPECT_TRUE(shown.empty());
    // Without a recipient the user fills it in.
    EXPECT_EQ(SendMail(nullptr, "", "件名", "本文"), MailResult::kOpened);
    // An empty recipient is left out altogether; handed over as an empty argument it would show
    // here as a blank last line.
    EXPECT_EQ(readFile(folder + "/arguments.txt"), "--utf8\n--subject\n件名\n--body\n本文\n");
}

TEST_F(MailProgram, AMissingOrFailingMailProgramIsSaid) {
    // Nothing is installed yet, so the program can't be found. The script installed next starts
    // but exits with 3, which is a different result with a message of its own.
    EXPECT_EQ(SendMail(nullptr, "a@example.com", "s", "b"), MailResult::kNoMailProgram);
    install(3);
    EXPECT_EQ(SendMail(nullptr, "a@example.com", "s", "b"), MailResult::kFailed);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], "メールを送るプログラム（xdg-email）がインストールされていません。");
    EXPECT_EQ(shown[1], "メールの送信に失敗しました。");
}

}  // namespace
}  // namespace varnel
