#include "app/update_check.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <sstream>
#include <vector>

namespace varnel {
namespace {

// The version file is one short line; anything longer is not one.
constexpr qint64 kLongestVersionFile = 4096;
constexpr char kUserAgent[] = "vln15";

bool parseVersion(const std::string& text, std::vector<long>& numbers) {
    numbers.clear();
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, '.')) {
        if (part.empty() || part.size() > 9 || !std::all_of(part.begin(), part.end(), ::isdigit)) return false;
        numbers.push_back(std::stol(part));
    }
    return !numbers.empty();
}

std::string trimmed(std::string text) {
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), blank));
    text.erase(std::find_if_not(text.rbegin(), text.rend(), blank).base(), text.end());
    return text;
}

}  // namespace

int CompareVersions(const std::string& a, const std::string& b, bool* valid) {
    std::vector<long> left, right;
    const bool ok = parseVersion(a, left) && parseVersion(b, right);
    if (valid != nullptr) *valid = ok;
    if (!ok) return 0;
    const std::size_t length = std::max(left.size(), right.size());
    left.resize(length);
    right.resize(length);
    return left < right ? -1 : left > right ? 1 : 0;
}

UpdateCheck::UpdateCheck() : m_network(std::make_unique<QNetworkAccessManager>()), m_timeout(std::make_unique<QTimer>()) {
    m_timeout->setSingleShot(true);
    connect(m_timeout.get(), &QTimer::timeout, this, [this] {
        if (m_reply != nullptr) m_reply->abort();
    });
}

UpdateCheck::~UpdateCheck() {
    m_done = nullptr;
    if (m_reply != nullptr) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void UpdateCheck::start(const std::string& url, const std::string& currentVersion,
                        std::function<void(const UpdateReport&)> done) {
    if (m_reply != nullptr) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    m_current = currentVersion;
    m_done = std::move(done);
    const QUrl address(QString::fromStdString(url));
    if (!address.isValid() || (address.scheme() != QLatin1String("http") && address.scheme() != QLatin1String("https"))) {
        QTimer::singleShot(0, this, [this, url] {
            finish({UpdateOutcome::kFailed, {}, "アップデート情報のアドレスが正しくありません: " + url});
        });
        return;
    }
    QNetworkRequest request(address);
    request.setHeader(QNetworkRequest::UserAgentHeader, QLatin1String(kUserAgent));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    m_reply = m_network->get(request);
    m_timeout->start(kTimeoutMs);
    connect(m_reply, &QNetworkReply::finished, this, [this] {
        QNetworkReply* reply = m_reply;
        m_reply = nullptr;
        m_timeout->stop();
        reply->deleteLater();
        UpdateReport report;
        if (reply->error() == QNetworkReply::OperationCanceledError) {
            report.reason = "アップデート情報のサーバーが応答しません。";
        } else if (reply->error() != QNetworkReply::NoError) {
            report.reason = reply->errorString().toStdString();
        } else {
            const std::string body = reply->read(kLongestVersionFile).toStdString();
            const std::string newest = trimmed(body.substr(0, body.find('\n')));
            bool valid = false;
            const int order = CompareVersions(newest, m_current, &valid);
            if (!valid) {
                report.reason = "アップデート情報の内容が読めません。";
            } else {
                report.newest = newest;
                report.outcome = order > 0 ? UpdateOutcome::kNewer : UpdateOutcome::kCurrent;
            }
        }
        finish(report);
    });
}

void UpdateCheck::finish(const UpdateReport& report) {
    if (auto done = std::move(m_done)) done(report);
}

}  // namespace varnel
