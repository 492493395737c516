// The hand-over between a later start and the running copy, over the local
// socket, in one process: the running copy's side and a raw sender.
#include <gtest/gtest.h>

#include <QLocalSocket>
#include <QTest>

#include <cstdint>
#include <string>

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

}  // namespace
}  // namespace varnel
