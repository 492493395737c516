#include "app/mail_sender.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include "base/messages.h"           // for LoadMessageString
#include "msgbox.h"                  // for win::messageBoxUtf8
#include "res/program_resources.h"   // for kIdsAppTitle

namespace varnel {
namespace {

constexpr char kMailProgram[] = "xdg-email";
// xdg-email hands the message over and ends; a mail program that takes
// longer than this to accept it is taken as not answering.
constexpr int kHandOverTimeoutMs = 30000;
constexpr char kNoMailProgram[] = "メールを送るプログラム（xdg-email）がインストールされていません。";
constexpr char kMailFailed[] = "メールの送信に失敗しました。";

}  // namespace

MailResult SendMail(HWND owner, const std::string& recipient, const std::string& subject, const std::string& body) {
    const std::string caption = LoadMessageString(kIdsAppTitle);
    const QString program = QStandardPaths::findExecutable(QLatin1String(kMailProgram));
    if (program.isEmpty()) {
        win::messageBoxUtf8(owner, kNoMailProgram, caption.c_str(), MB_OK | MB_ICONWARNING);
        return MailResult::kNoMailProgram;
    }
    // Arguments go to the program as they are: no shell sees the texts.
    QStringList arguments{QStringLiteral("--utf8"), QStringLiteral("--subject"), QString::fromStdString(subject),
                          QStringLiteral("--body"), QString::fromStdString(body)};
    if (!recipient.empty()) arguments << QString::fromStdString(recipient);
    QProcess mail;
    mail.start(program, arguments);
    const bool ended = mail.waitForFinished(kHandOverTimeoutMs);
    if (!ended || mail.exitStatus() != QProcess::NormalExit || mail.exitCode() != 0) {
        if (!ended) mail.kill();
        win::messageBoxUtf8(owner, kMailFailed, caption.c_str(), MB_OK | MB_ICONWARNING);
        return MailResult::kFailed;
    }
    return MailResult::kOpened;
}

}  // namespace varnel
