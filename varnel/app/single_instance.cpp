#include "app/single_instance.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <cstdint>

#include "base/folders.h"  // for GetSpecialFolderPath
#include "files.h"         // for win::joinPath

namespace varnel {
namespace {

constexpr const char* kLockName = "instance.lock";
constexpr const char* kSocketName = "instance.socket";
// A request longer than this is not a file name: the connection is dropped.
constexpr uint32_t kMaxRequestBytes = 64 * 1024;
// All connections together may hold this many bytes of requests not yet
// whole: senders that stop half-way through their frames are dropped past
// it instead of holding memory without end.
constexpr qsizetype kMaxPendingBytes = 1024 * 1024;
// How often (milliseconds) a later start waiting for its answers checks that
// the running copy still holds the connection.
constexpr int kAnswerPollMs = 1000;

QByteArray frame(const std::string& request) {
    const auto length = static_cast<uint32_t>(request.size());
    QByteArray bytes;
    for (int shift = 0; shift < 32; shift += 8) bytes.append(static_cast<char>((length >> shift) & 0xFF));
    bytes.append(request.data(), static_cast<qsizetype>(request.size()));
    return bytes;
}

// An answer byte as sent; one this copy does not know counts as not done.
HandOverAnswer answerOf(char byte) {
    switch (static_cast<HandOverAnswer>(byte)) {
        case HandOverAnswer::Done:
        case HandOverAnswer::NotDone:
        case HandOverAnswer::RegisteredAlready:
        case HandOverAnswer::Unreadable:
        case HandOverAnswer::Cancelled:
        case HandOverAnswer::Busy:
            return static_cast<HandOverAnswer>(byte);
    }
    return HandOverAnswer::NotDone;
}

}  // namespace

std::string PrivateRuntimeFolder() {
    const std::string runtime = GetSpecialFolderPath(SpecialFolder::Runtime, false);
    if (runtime.empty()) return {};
    const bool shared = std::getenv("XDG_RUNTIME_DIR") == nullptr || std::getenv("XDG_RUNTIME_DIR")[0] != '/';
    const std::string folder =
        win::joinPath(runtime, shared ? "varnel-" + std::to_string(getuid()) : std::string("varnel"));
    mkdir(folder.c_str(), 0700);
    struct stat status {};
    if (lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != getuid()) return {};
    if ((status.st_mode & 0077) != 0 && chmod(folder.c_str(), 0700) != 0) return {};
    return folder;
}

SingleInstance::SingleInstance(std::string folder) : m_folder(std::move(folder)) {
    if (m_folder.empty()) m_folder = PrivateRuntimeFolder();
    if (!m_folder.empty()) m_socketPath = win::joinPath(m_folder, kSocketName);
}

SingleInstance::~SingleInstance() {
    if (!m_server) return;
    m_server->close();  // removes the socket file
    m_server.reset();   // and the connections, children of the server, while this is whole
}

SingleInstance::Role SingleInstance::claim() {
    if (m_folder.empty()) return Role::Failed;
    m_lock = std::make_unique<QLockFile>(QString::fromStdString(win::joinPath(m_folder, kLockName)));
    // Only a lock whose process has ended is stale, however old it is.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        m_lock.reset();
        return Role::Second;
    }
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = QString::fromStdString(m_socketPath);
    // The lock is ours, so a socket file left there belongs to a copy that ended.
    QLocalServer::removeServer(name);
    if (!m_server->listen(name)) {
        qWarning("SingleInstance: cannot listen on %s: %s", m_socketPath.c_str(),
                 qPrintable(m_server->errorString()));
        m_server.reset();
        return Role::First;
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, &SingleInstance::serveConnection);
    return Role::First;
}

void SingleInstance::serveConnection() {
    while (QLocalSocket* accepted = m_server->nextPendingConnection()) {
        // A request can bring up a dialog whose own event loop runs until the
        // user answers; if the later start leaves meanwhile, its socket is
        // deleted inside that loop. Every use after a request goes through
        // the guard, and a gone sender gets no answer.
        QPointer<QLocalSocket> socket(accepted);
        auto buffer = std::make_shared<QByteArray>();
        connect(accepted, &QLocalSocket::readyRead, this, [this, socket, buffer] {
            if (!socket) return;
            const QByteArray arrived = socket->readAll();
            if (m_pendingBytes + arrived.size() > kMaxPendingBytes) {
                m_pendingBytes -= buffer->size();
                buffer->clear();
                socket->abort();
                return;
            }
            buffer->append(arrived);
            m_pendingBytes += arrived.size();
            while (buffer->size() >= 4) {
                uint32_t length = 0;
                for (int i = 0; i < 4; ++i) length |= static_cast<uint32_t>(static_cast<uint8_t>((*buffer)[i])) << (8 * i);
                if (length > kMaxRequestBytes) {
                    m_pendingBytes -= buffer->size();
                    buffer->clear();
                    socket->abort();
                    return;
                }
                if (buffer->size() < static_cast<qsizetype>(4 + length)) return;
                const std::string request(buffer->constData() + 4, length);
                buffer->remove(0, static_cast<qsizetype>(4 + length));
                m_pendingBytes -= static_cast<qsizetype>(4 + length);
                HandOverAnswer answer = HandOverAnswer::NotDone;
                if (request.empty() && onActivate) {
                    onActivate();
                    answer = HandOverAnswer::Done;
                } else if (!request.empty() && onRequest) {
                    answer = onRequest(request);
                }
                if (!socket || socket->state() != QLocalSocket::ConnectedState) return;
                const char byte = static_cast<char>(answer);
                socket->write(&byte, 1);
                socket->flush();
            }
        });
        connect(accepted, &QLocalSocket::disconnected, accepted, &QObject::deleteLater);
        connect(accepted, &QObject::destroyed, this, [this, buffer] {
            --m_connections;
            m_pendingBytes -= buffer->size();
        });
        ++m_connections;
    }
}

bool SingleInstance::sendRequests(const std::vector<std::string>& requests, std::vector<HandOverAnswer>* results,
                                  int timeoutMs) {
    if (m_socketPath.empty()) return false;
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(m_socketPath));
    if (!socket.waitForConnected(timeoutMs)) return false;
    // A start without requests still asks the running copy to come forward.
    std::vector<std::string> sent = requests.empty() ? std::vector<std::string>{std::string()} : requests;
    for (const std::string& request : sent) socket.write(frame(request));
    if (!socket.waitForBytesWritten(timeoutMs)) return false;
    // The answers take as long as the running copy needs: a request may
    // bring up a dialog there (the page choice, a page registered already)
    // that waits for the user. Only a dropped connection ends the wait.
    QByteArray answers;
    while (answers.size() < static_cast<qsizetype>(sent.size())) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(kAnswerPollMs) &&
            socket.state() != QLocalSocket::ConnectedState)
            return false;
        answers.append(socket.readAll());
    }
    if (results != nullptr) {
        results->clear();
        for (qsizetype i = 0; i < static_cast<qsizetype>(requests.size()); ++i) results->push_back(answerOf(answers[i]));
    }
    socket.disconnectFromServer();
    return true;
}

}  // namespace varnel
