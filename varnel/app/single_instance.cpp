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
constexpr char kDone = '1';
constexpr char kNotDone = '0';

QByteArray frame(const std::string& request) {
    const auto length = static_cast<uint32_t>(request.size());
    QByteArray bytes;
    for (int shift = 0; shift < 32; shift += 8) bytes.append(static_cast<char>((length >> shift) & 0xFF));
    bytes.append(request.data(), static_cast<qsizetype>(request.size()));
    return bytes;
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
    if (m_server) m_server->close();  // removes the socket file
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
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        QPointer<QLocalSocket> guard(socket);
        auto buffer = std::make_shared<QByteArray>();
        auto answered = std::make_shared<int>(0);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer, answered] {
            buffer->append(socket->readAll());
            while (buffer->size() >= 4) {
                uint32_t length = 0;
                for (int i = 0; i < 4; ++i) length |= static_cast<uint32_t>(static_cast<uint8_t>((*buffer)[i])) << (8 * i);
                if (length > kMaxRequestBytes) {
                    socket->abort();
                    return;
                }
                if (buffer->size() < static_cast<qsizetype>(4 + length)) return;
                const std::string request(buffer->constData() + 4, length);
                buffer->remove(0, static_cast<qsizetype>(4 + length));
                ++*answered;
                const bool done = request.empty() ? (onActivate ? (onActivate(), true) : false)
                                                  : (onRequest && onRequest(request));
                socket->write(done ? &kDone : &kNotDone, 1);
                socket->flush();
            }
        });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    }
}

bool SingleInstance::sendRequests(const std::vector<std::string>& requests, std::vector<bool>* results,
                                  int timeoutMs) {
    if (m_socketPath.empty()) return false;
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(m_socketPath));
    if (!socket.waitForConnected(timeoutMs)) return false;
    // A start without requests still asks the running copy to come forward.
    std::vector<std::string> sent = requests.empty() ? std::vector<std::string>{std::string()} : requests;
    for (const std::string& request : sent) socket.write(frame(request));
    if (!socket.waitForBytesWritten(timeoutMs)) return false;
    QByteArray answers;
    while (answers.size() < static_cast<qsizetype>(sent.size())) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(timeoutMs)) return false;
        answers.append(socket.readAll());
    }
    if (results != nullptr) {
        results->clear();
        for (qsizetype i = 0; i < static_cast<qsizetype>(requests.size()); ++i) results->push_back(answers[i] == kDone);
    }
    socket.disconnectFromServer();
    return true;
}

}  // namespace varnel
