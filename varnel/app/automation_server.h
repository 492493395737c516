// The automation object on the session bus: bus name "Varnel.Application",
// object path "/Application", interface "Varnel.Application". Every member
// of the object is there in its fixed order, methods as methods and
// properties as properties (shorts "n", strings "s" in UTF-8, Booleans "b";
// arguments by reference come back as further out-arguments). A member this
// program does not carry out yet answers the error
// "Varnel.Application.Error.NotBuilt" and changes nothing.
//
// One server serves one client, as a class object registered for a single
// use does: the first client that calls a member of the interface takes
// the server, which gives up the bus name at once so that the bus starts a
// new server for the next client. Calls of other clients answer
// "Varnel.Application.Error.InUse" (ask the bus for the name again). The
// server ends when its client leaves the bus, as when the last reference
// to the object goes.
//
// Calls are served one at a time in the order they came (automation_calls.h):
// none runs inside another or under a modal dialog. OcrExitApp ends the
// program only once no call runs and no dialog is open.
// Behind the hidden main window no one can answer a question, and a client
// that set ShowMessage to 0 wants no box from its calls: a modal dialog that
// opens there (or during such a call) is cancelled unseen, and a call that
// met a question answers the error "Varnel.Application.Error.Unanswered"
// with its text.
//
// UserEditMode answers once the user has chosen paste or cancel: its call
// is kept and answered later, so the program and the bus go on serving the
// client's other calls (and the user) meanwhile.
#pragma once

#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QMetaObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "app/automation_calls.h"
#include <memory>
#include <optional>
#include <vector>

class QDBusServiceWatcher;

namespace varnel {

class AutomationFrame;
class AutomationObject;
class CVnlOcrApp;
class FrameContext;

inline constexpr char kAutomationBusName[] = "Varnel.Application";
inline constexpr char kAutomationPath[] = "/Application";
inline constexpr char kAutomationInterface[] = "Varnel.Application";

class AutomationServer : public QDBusVirtualObject {
public:
    // The members are carried out on the main window's context and frame;
    // the context outlives the server.
    AutomationServer(CVnlOcrApp& app, FrameContext& context, std::unique_ptr<AutomationFrame> frame);
    ~AutomationServer() override;

    // Registers the object and takes the bus name; false with the reason
    // when there is no session bus or the name is owned by another server.
    bool start(QString& error);

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

    // A property set as a client's Set sets it, the value already of the
    // property's type: nothing when the value was taken, else the error
    // answered (a value outside the property's list or range is refused
    // with InvalidArgs and changes nothing).
    struct Refusal {
        QString error;
        QString text;
    };
    std::optional<Refusal> setProperty(const QString& name, const QVariant& value);
    // A property's value as a client's Get answers it (invalid when the
    // property has no getter).
    QVariant propertyValue(const QString& name) const;
    // The properties a client can set, and a property's D-Bus type ("n",
    // "s"; empty for a method or an unknown name).
    static QStringList writableProperties();
    static QString propertyType(const QString& name);
    // The object the members are carried out on.
    AutomationObject& object() { return *m_object; }

    struct Member;
    struct Handlers;

protected:
    // Cancels the modal dialogs that open behind the hidden main window or
    // during a call while messages are off.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether a message is a call of this interface or of its properties.
    static bool isOwnCall(const QDBusMessage& message);
    // Serves one call; false when it is no member call this server knows.
    bool serve(const QDBusMessage& message, const QDBusConnection& connection);
    // Serves the waiting calls (and a requested exit) once the program waits idle.
    void serveWhenIdle();
    void serveWaitingCalls();
    bool mainWindowHidden() const;
    // Sends the Unanswered error when the call met a question; true then.
    bool answeredUnanswered(const QDBusMessage& message, QDBusConnection& connection);
    // Binds the server to the sender of its first call; false for another sender.
    bool acceptSender(const QDBusMessage& message, const QDBusConnection& connection);
    bool callMethod(const Member& member, const QDBusMessage& message, QDBusConnection connection);
    bool property(const QDBusMessage& message, QDBusConnection connection);
    void clientLeft();
    bool beginUserEditMode(const QDBusMessage& message, QDBusConnection connection);
    // Answers the waiting UserEditMode calls once the user edit mode is over.
    void answerUserEditWhenDone();
    std::optional<Refusal> setLanguage(int value);
    static Refusal notListed(const QString& name, const QVariant& value);

    CVnlOcrApp& m_app;
    FrameContext& m_context;
    std::unique_ptr<AutomationFrame> m_frame;
    std::unique_ptr<AutomationObject> m_object;
    std::unique_ptr<Handlers> m_handlers;
    QString m_client;
    std::unique_ptr<QDBusServiceWatcher> m_clientWatcher;
    // The UserEditMode calls not answered yet, and the check of the mode's
    // end that runs whenever the program waits for events while they wait.
    std::vector<QDBusMessage> m_userEditCalls;
    QMetaObject::Connection m_userEditCheck;
    AutomationCalls m_calls;
    bool m_exitRequested = false;
    QMetaObject::Connection m_idleCheck;
    // The question the running call met behind the hidden window.
    QString m_unanswered;
};

}  // namespace varnel
