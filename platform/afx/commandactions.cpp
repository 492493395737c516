/*
 * Creates QActions that send a command to an owner window and keeps them in one process-wide
 * registry, which the update and busy functions walk. The registry holds guarded pointers, so an
 * action may be deleted while it is listed; a later prune drops its empty entry. Updates reach the
 * owner's handlers through CCmdUI. beginCommandsBusy and endCommandsBusy nest and must be paired:
 * the outermost pair saves and restores the enabled states.
 */
#include "commandactions.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <vector>

#include "cmdtarget.h"
#include "commandaction.h"
#include "wnd.h"

namespace {

struct CommandActions {
    std::vector<QPointer<QAction>> all;
    std::vector<QPointer<QAction>> idleUpdated;
    // Filled by the outermost beginCommandsBusy and by actions created while busy; emptied again
    // when the last busy level ends.
    std::vector<std::pair<QPointer<QAction>, bool>> enabledBeforeBusy;
    int busyDepth = 0;
};

CommandActions& registry()
{
    static CommandActions instance;
    return instance;
}

void prune(std::vector<QPointer<QAction>>& actions)
{
    std::erase_if(actions, [](const QPointer<QAction>& a) { return a.isNull(); });
}

const char* const kOwnerProperty = "afxCommandOwner";

HWND ownerOf(const QAction* action)
{
    return reinterpret_cast<HWND>(action->property(kOwnerProperty).value<qulonglong>());
}

void updateAction(QAction* action, HWND owner, bool disableIfNoHandler)
{
    // While busy, labels and checks still follow their handlers; the
    // command itself stays disabled.
    CCmdUI ui(commandIdOf(action), action);
    ui.DoUpdate(CWnd::FromHandle(owner), disableIfNoHandler);
    if (commandsBusy())
        action->setEnabled(false);
}

}  // namespace

QAction* createCommandAction(QObject* parent, UINT id, const QString& text, HWND owner)
{
    auto* action = new QAction(text, parent);
    action->setData(id);
    action->setProperty(kOwnerProperty, QVariant::fromValue(reinterpret_cast<qulonglong>(owner)));
    QObject::connect(action, &QAction::triggered, action, [action] {
        if (commandsBusy())
            return;
        if (CWnd* wnd = CWnd::FromHandle(ownerOf(action)))
            wnd->SendMessage(WM_COMMAND, commandIdOf(action), 0);
    });
    CommandActions& r = registry();
    prune(r.all);
    r.all.emplace_back(action);
    if (r.busyDepth > 0) {
        // An action created while busy starts disabled but is recorded as enabled, so that the end
        // of the busy state turns it on.
        r.enabledBeforeBusy.emplace_back(action, true);
        action->setEnabled(false);
    }
    return action;
}

UINT commandIdOf(const QAction* action)
{
    return action->data().toUInt();
}

void updateMenuCommands(QMenu* menu, HWND owner)
{
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator() && !action->menu() && commandIdOf(action) != 0)
            updateAction(action, owner, true);
    }
}

void updateIdleCommands()
{
    CommandActions& r = registry();
    prune(r.idleUpdated);
    // Passing false leaves an action without a handler as it is, where updateMenuCommands would
    // have it disabled.
    for (const QPointer<QAction>& action : r.idleUpdated)
        updateAction(action, ownerOf(action), false);
}

void beginCommandsBusy()
{
    CommandActions& r = registry();
    // Only the step from depth 0 to 1 saves states. A nested call would find the actions already
    // disabled and save that instead.
    if (r.busyDepth++ > 0)
        return;
    prune(r.all);
    r.enabledBeforeBusy.clear();
    for (const QPointer<QAction>& action : r.all) {
        r.enabledBeforeBusy.emplace_back(action, action->isEnabled());
        action->setEnabled(false);
    }
}

void endCommandsBusy()
{
    CommandActions& r = registry();
    if (r.busyDepth == 0 || --r.busyDepth > 0)
        return;
    for (const auto& [action, enabled] : r.enabledBeforeBusy)
        if (action)
            action->setEnabled(enabled);
    r.enabledBeforeBusy.clear();
}

bool commandsBusy()
{
    return registry().busyDepth > 0;
}

QAction* AfxCreateCommandAction(QObject* parent, UINT id, const QString& text, CWnd* owner)
{
    return createCommandAction(parent, id, text, owner ? owner->m_hWnd : nullptr);
}

void AfxUpdateCommandOnIdle(QAction* action)
{
    if (action)
        registry().idleUpdated.emplace_back(action);
}
