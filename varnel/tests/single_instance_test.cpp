// The hand-over between a later start and the running copy, over the local
// socket, in one process: the running copy's side and a raw sender.
#include <gtest/gtest.h>

#include <QLocalSocket>
#include <QTest>

#include <cstdint>
#include <string>
#include <vector>

#include "app/single_instance.h"
#include "tests/test_environment.h"

namespace varnel {
namespace {

// A request as a later start sends it: its length (32 bits, little-endian), then its bytes.
QByteArray framed(const std::string& request) {
    QByteArray bytes;
    const auto length = static_cast<std::uint32_t>(request.size());
    for (int shift = 0; shift < 32; shift += 8) bytes.append(static_cast<char>((length >> shift) & 0xFF));
    bytes.append(request.data(), static_cast<qsizetype>(request.size()));
    return bytes;
}

constexpr int kLimitMs = 10000;  // far beyond what an idle machine needs

// A request brought up a dialog in the running copy, and the later start gave
// up before the user answered: its connection went while the dialog's own
// event loop ran. The answer then goes to no one, and the running copy goes on.
TEST(SingleInstance, ARequestWhoseSenderLeftDuringItsDialogIsAnsweredToNoOne) {
    SingleInstance running(testing::freshFolder("instance_left"));
    ASSERT_EQ(running.claim(), SingleInstance::Role::First);
    QLocalSocket sender;
    int handled = 0;
    running.onRequest = [&](const std::string& request) {
        EXPECT_EQ(request, "[open(\"page.tif\")]");
        sender.abort();
        // The dialog's event loop: the running copy sees the connection go.
        EXPECT_TRUE(QTest::qWaitFor([&] { return running.connectionCount() == 0; }, kLimitMs));
        ++handled;
        return HandOverAnswer::Done;
    };
    sender.connectToServer(QString::fromStdString(running.socketPath()));
    ASSERT_TRUE(sender.waitForConnected(kLimitMs));
    sender.write(framed("[open(\"page.tif\")]"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return handled == 1; }, kLimitMs));

    // The running copy still serves the next start.
    QLocalSocket next;
    running.onRequest = [&](const std::string&) {
        ++handled;
        return HandOverAnswer::Done;
    };
    next.connectToServer(QString::fromStdString(running.socketPath()));
    ASSERT_TRUE(next.waitForConnected(kLimitMs));
    next.write(framed("[open(\"other.tif\")]"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return next.bytesAvailable() > 0; }, kLimitMs));
    EXPECT_EQ(next.readAll(), QByteArray("1"));
    EXPECT_EQ(handled, 2);
}

// Senders that misbehave (a local process of the same user can connect):
// none of them blocks the running copy or crashes it, a malformed request
// never reaches the handler, and a well-formed start is served meanwhile.
TEST(SingleInstance, MisbehavingSendersNeitherBlockNorReachTheHandler) {
    QByteArray garbage(64 * 1024, '\0');
    for (qsizetype i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>((i * 7919 + 13) & 0xFF);
    const struct {
        const char* name;
        QByteArray bytes;
        bool disconnect;
    } rows[] = {
        {"connects and says nothing", {}, false},
        {"64 KiB of garbage", garbage, false},
        {"a length beyond the limit", framed(std::string(70 * 1024, 'x')), false},
        {"leaves in the middle of a request", framed("[open(\"page.tif\")]").left(9), true},
        {"half a length", QByteArray("\x10\x00", 2), false},
    };
    SingleInstance running(testing::freshFolder("instance_misbehaving"));
    ASSERT_EQ(running.claim(), SingleInstance::Role::First);
    std::vector<std::string> handled;
    running.onRequest = [&](const std::string& request) {
        handled.push_back(request);
        return HandOverAnswer::Done;
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        handled.clear();
        QLocalSocket bad;
        bad.connectToServer(QString::fromStdString(running.socketPath()));
        ASSERT_TRUE(bad.waitForConnected(kLimitMs));
        if (!row.bytes.isEmpty()) {
            bad.write(row.bytes);
            ASSERT_TRUE(bad.waitForBytesWritten(kLimitMs) || bad.state() != QLocalSocket::ConnectedState);
        }
        if (row.disconnect) bad.disconnectFromServer();

        // While the bad sender is still there (or just gone), a start is served.
        QLocalSocket good;
        good.connectToServer(QString::fromStdString(running.socketPath()));
        ASSERT_TRUE(good.waitForConnected(kLimitMs));
        good.write(framed("[open(\"good.tif\")]"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return good.bytesAvailable() > 0; }, kLimitMs));
        EXPECT_EQ(good.readAll(), QByteArray("1"));
        EXPECT_EQ(handled, std::vector<std::string>{"[open(\"good.tif\")]"});
        bad.abort();
    }
}

}  // namespace
}  // namespace varnel
