// The update check: the version file at a configurable address names the
// newest version of the program on its first line ("15.1" or "15.1.2").
// The check only reports what it found; it never downloads or runs an
// update.
#pragma once

#include <QObject>
#include <QSystemTrayIcon>
#include <functional>
#include <memory>
#include <string>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace varnel {

enum class UpdateOutcome {
    kNewer,    // the file names a newer version than the running one
    kCurrent,  // the running version is the newest
    kFailed,   // the file could not be fetched or read (reason says why)
};

struct UpdateReport {
    UpdateOutcome outcome = UpdateOutcome::kFailed;
    std::string newest;  // the version the file names
    std::string reason;  // why the check failed (UTF-8)
};

// -1, 0 or 1 as version a is older than, equal to or newer than b, compared
// number by number ("15.10" is newer than "15.9"; missing numbers count 0).
// False in valid when either is not numbers separated by dots.
int CompareVersions(const std::string& a, const std::string& b, bool* valid = nullptr);

// One check at a time, on the event loop of the calling thread.
class UpdateCheck : public QObject {
public:
    // The longest wait for the version file: an address that does not answer
    // is reported as failed after this time.
    static constexpr int kTimeoutMs = 5000;

    UpdateCheck();
    ~UpdateCheck() override;

    // Fetches the version file at url (http or https only) and calls done
    // with the report, from the event loop. A new start cancels a running check.
    void start(const std::string& url, const std::string& currentVersion,
               std::function<void(const UpdateReport&)> done);

private:
    void finish(const UpdateReport& report);

    std::unique_ptr<QNetworkAccessManager> m_network;
    QNetworkReply* m_reply = nullptr;
    std::unique_ptr<QTimer> m_timeout;
    std::string m_current;
    std::function<void(const UpdateReport&)> m_done;
};

// The start's background check (command 32974): the check while it runs,
// then what it found, with the notification-area icon that tells of a newer
// version until the user asks for the report.
struct BackgroundUpdateCheck {
    UpdateCheck check;
    bool checking = false;
    UpdateReport report;
    std::unique_ptr<QSystemTrayIcon> icon;
};

}  // namespace varnel
