// The hand-over between a later start and the running copy, over the local
// socket, in one process: the running copy's side and a raw sender.
#include <gtest/gtest.h>

#include <QLocalSocket>
#include <QTest>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/single_instance.h"
#include "tests/misbehaving_senders.h"
#include "tests/test_environment.h"

namespace varnel {
namespace {

using testing::framedRequest;

constexpr int kLimitMs = 10000;  // far beyond what an idle machine needs

// A well-formed later start sends its request and gets the answer "done".
void expectAGoodStartServed(const SingleInstance& running) {
    QLocalSocket good;
    good.connectToServer(QString::fromStdString(running.socketPath()));
    ASSERT_TRUE(good.waitForConnected(kLimitMs));
    good.write(framedRequest("[open(\"good.tif\")]"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return good.bytesAvailable() > 0; }, kLimitMs));
    EXPECT_EQ(good.readAll(), QByteArray("1"));
}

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
    sender.write(framedRequest("[open(\"page.tif\")]"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return handled == 1; }, kLimitMs));

    // The running copy still serves the next start.
    QLocalSocket next;
    running.onRequest = [&](const std::string&) {
        ++handled;
        return HandOverAnswer::Done;
    };
    next.connectToServer(QString::fromStdString(running.socketPath()));
    ASSERT_TRUE(next.waitForConnected(kLimitMs));
    next.write(framedRequest("[open(\"other.tif\")]"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return next.bytesAvailable() > 0; }, kLimitMs));
    EXPECT_EQ(next.readAll(), QByteArray("1"));
    EXPECT_EQ(handled, 2);
}

// Senders that misbehave (a local process of the same user can connect):
// none of them blocks the running copy or crashes it, a malformed request
// never reaches the handler, and a well-formed start is served meanwhile.
TEST(SingleInstance, MisbehavingSendersNeitherBlockNorReachTheHandler) {
    SingleInstance running(testing::freshFolder("instance_misbehaving"));
    ASSERT_EQ(running.claim(), SingleInstance::Role::First);
    std::vector<std::string> handled;
    running.onRequest = [&](const std::string& request) {
        handled.push_back(request);
        return HandOverAnswer::Done;
    };
    for (const auto& row : testing::misbehavingSenders("[open(\"page.tif\")]")) {
        SCOPED_TRACE(row.name);
        handled.clear();
        QLocalSocket bad;
        bad.connectToServer(QString::fromStdString(running.socketPath()));
        ASSERT_TRUE(bad.waitForConnected(kLimitMs));
        if (!row.bytes.isEmpty()) {
            bad.write(row.bytes);
            ASSERT_TRUE(bad.waitForBytesWritten(kLimitMs) || bad.state() != QLocalSocket::ConnectedState);
        }
        if (row.leaves) bad.disconnectFromServer();

        // While the bad sender is still there (or just gone), a start is served.
        expectAGoodStartServed(running);
        EXPECT_EQ(handled, std::vector<std::string>{"[open(\"good.tif\")]"});
        bad.abort();
    }
}

// Many senders that each send most of a request of the largest size and
// stop: together they would hold hundreds of megabytes. Past the cap on
// bytes not yet whole, the newest of them are dropped, and a well-formed
// start is still served.
TEST(SingleInstance, HalfSentRequestsAreHeldOnlyUpToTheCap) {
    SingleInstance running(testing::freshFolder("instance_half_sent"));
    ASSERT_EQ(running.claim(), SingleInstance::Role::First);
    running.onRequest = [](const std::string&) { return HandOverAnswer::Done; };
    constexpr int kSenders = 40;  // 40 x 60 KiB: more than twice the cap
    const QByteArray almostWhole = framedRequest(std::string(64 * 1024 - 16, 'x')).left(60 * 1024);
    std::vector<std::unique_ptr<QLocalSocket>> senders;
    for (int i = 0; i < kSenders; ++i) {
        auto sender = std::make_unique<QLocalSocket>();
        sender->connectToServer(QString::fromStdString(running.socketPath()));
        ASSERT_TRUE(sender->waitForConnected(kLimitMs));
        sender->write(almostWhole);
        ASSERT_TRUE(sender->waitForBytesWritten(kLimitMs));
        senders.push_back(std::move(sender));
    }
    // The running copy dropped those past the cap: fewer than half stay.
    EXPECT_TRUE(QTest::qWaitFor([&] { return running.connectionCount() <= kSenders / 2; }, kLimitMs))
        << running.connectionCount();
    expectAGoodStartServed(running);
}

}  // namespace
}  // namespace varnel
