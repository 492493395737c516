// One running copy of the program per user. The first start takes a lock
// file and listens on a local socket, both in the user's private runtime
// folder; a later start finds the lock taken, hands its requests to the
// running copy over the socket and ends.
//
// The wire form: each request is a 32-bit little-endian length and that
// many UTF-8 bytes; the running copy answers each with one byte, a
// HandOverAnswer.
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLocalServer;
class QLockFile;

namespace varnel {

// The running copy's answer to one request of a later start.
enum class HandOverAnswer : char {
    Done = '1',               // carried out (a file's pages were added)
    NotDone = '0',            // not carried out (not a request to open a file)
    RegisteredAlready = 'r',  // the file's pages are registered already
    Unreadable = 'u',         // the file cannot be read, or is of a kind not opened
    Cancelled = 'c',          // the user cancelled the file's page choice
    Busy = 'b',               // the running copy is busy with other work
};

class SingleInstance : public QObject {
public:
    enum class Role {
        First,   // this copy runs; requests of later starts reach onRequest
        Second,  // another copy runs: hand requests over and end
        Failed,  // no private runtime folder: run alone, without the check
    };

    // folder: where the lock and the socket live (empty: the user's runtime folder).
    explicit SingleInstance(std::string folder = {});
    ~SingleInstance() override;

    Role claim();
    // First copy: called for every request of a later start, on the main
    // thread; its result is sent back. A connection without requests (a
    // start without files) calls onActivate.
    std::function<HandOverAnswer(const std::string& request)> onRequest;
    std::function<void()> onActivate;

    // Second copy: hands the requests over; true when the running copy took
    // the connection and answered every request (answers in results).
    // timeoutMs limits connecting and sending; the answers are awaited as
    // long as the running copy keeps the connection open.
    bool sendRequests(const std::vector<std::string>& requests, std::vector<HandOverAnswer>* results = nullptr,
                      int timeoutMs = 5000);
    // First copy: the connections of later starts being served.
    int connectionCount() const { return m_connections; }

    const std::string& socketPath() const { return m_socketPath; }

private:
    void serveConnection();

    std::string m_folder;
    std::string m_socketPath;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QLocalServer> m_server;
    int m_connections = 0;
    // Bytes of requests not yet whole, over all connections.
    qsizetype m_pendingBytes = 0;
};

// The private runtime folder of this program for the user: "<runtime>/varnel"
// (made 0700, and taken only when it is the user's own real folder). Empty
// when there is none.
std::string PrivateRuntimeFolder();

}  // namespace varnel
