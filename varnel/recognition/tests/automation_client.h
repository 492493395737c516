// Another program driving the started program over the session bus: a bus
// daemon of the test program's own, whose address the program finds when it
// starts with -Automation, and a client connection that calls the program's
// members as a client does. The program answers in the test's own process,
// so a call waits with the event loop running.
//
// Qt keeps the process's first session bus connection: the bus is started
// once per test program, before the first program starts (ctest runs every
// case in a process of its own).
#pragma once

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QProcess>
#include <QTest>
#include <QVariant>
#include <cstdlib>
#include <string>

#include "app/automation_server.h"  // for kAutomationBusName, kAutomationPath, kAutomationInterface

namespace varnel {

class AutomationClient {
public:
    // A bus start or a call answered: quick alone, slow in the sanitised
    // build on a busy machine (a call may recognise a page).
    static constexpr int kBusWaitMs = 120000;

    // The bus of this test program; its address is the session bus's from
    // now on. Empty when the daemon did not start.
    static const std::string& startBus() {
        static Daemon daemon;
        return daemon.address;
    }

    // Connects to the bus started by startBus.
    AutomationClient() : m_bus(QDBusConnection::connectToBus(QString::fromStdString(startBus()), kConnectionName)) {}
    ~AutomationClient() { QDBusConnection::disconnectFromBus(kConnectionName); }
    AutomationClient(const AutomationClient&) = delete;
    AutomationClient& operator=(const AutomationClient&) = delete;

    bool connected() const { return m_bus.isConnected(); }
    // The error of the last call that failed.
    const QString& lastError() const { return m_error; }

    // A method's first out-argument; invalid when the call failed.
    QVariant call(const char* method, const QVariantList& arguments = {}) {
        QDBusMessage message = QDBusMessage::createMethodCall(server(), QLatin1String(kAutomationPath),
                                                              QLatin1String(kAutomationInterface), QLatin1String(method));
        message.setArguments(arguments);
        return answer(message);
    }
    QVariant property(const char* name) {
        return propertyCall("Get", {QLatin1String(kAutomationInterface), QLatin1String(name)});
    }
    // Properties of the interface are 16-bit numbers.
    bool setProperty(const char* name, short value) {
        propertyCall("Set", {QLatin1String(kAutomationInterface), QLatin1String(name),
                             QVariant::fromValue(QDBusVariant(QVariant::fromValue(value)))});
        return m_error.isEmpty();
    }

private:
    static constexpr char kConnectionName[] = "automation-client";

    // The daemon with the session configuration, listening in a folder of
    // its own; ended with the test program.
    struct Daemon {
        Daemon() {
            process.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                          QStringLiteral("--print-address=1")});
            if (!process.waitForStarted(kBusWaitMs)) return;
            while (!process.canReadLine() && process.waitForReadyRead(kBusWaitMs)) {
            }
            address = process.readLine().trimmed().toStdString();
            if (!address.empty()) ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
        }
        ~Daemon() {
            process.terminate();
            process.waitForFinished(kBusWaitMs);
        }
        QProcess process;
        std::string address;
    };

    // The server that owns the bus name when the client first calls: the
    // server gives the name up to the next client once this one called.
    QString server() {
        if (m_server.isEmpty()) m_server = m_bus.interface()->serviceOwner(QLatin1String(kAutomationBusName)).value();
        return m_server;
    }

    QVariant propertyCall(const char* method, const QVariantList& arguments) {
        QDBusMessage message = QDBusMessage::createMethodCall(server(), QLatin1String(kAutomationPath),
                                                              QStringLiteral("org.freedesktop.DBus.Properties"),
                                                              QLatin1String(method));
        message.setArguments(arguments);
        const QVariant value = answer(message);
        return value.canConvert<QDBusVariant>() ? value.value<QDBusVariant>().variant() : value;
    }

    QVariant answer(const QDBusMessage& message) {
        QDBusPendingCall pending = m_bus.asyncCall(message, kBusWaitMs);
        m_error.clear();
        if (!QTest::qWaitFor([&] { return pending.isFinished(); }, kBusWaitMs)) {
            m_error = QStringLiteral("no answer");
            return {};
        }
        if (pending.isError()) {
            m_error = pending.error().name() + QStringLiteral(": ") + pending.error().message();
            return {};
        }
        const QList<QVariant> values = pending.reply().arguments();
        return values.isEmpty() ? QVariant(true) : values.front();
    }

    QDBusConnection m_bus;
    QString m_server;
    QString m_error;
};

}  // namespace varnel
