// QActions that carry a command id: menu items, toolbar buttons and
// accelerators. Triggering one sends WM_COMMAND to its window (unless the
// application is busy); update handlers set their state through CCmdUI.
#pragma once

#include "windef.h"

class QAction;
class QMenu;
class QObject;
class QString;

QAction* createCommandAction(QObject* parent, UINT id, const QString& text, HWND owner);
UINT commandIdOf(const QAction* action);
// Runs the update handlers of menu's command items before it shows.
void updateMenuCommands(QMenu* menu, HWND owner);
// Runs the update handlers of the actions updated on idle.
void updateIdleCommands();

// Busy state: disables every command action and remembers what to restore.
void beginCommandsBusy();
void endCommandsBusy();
bool commandsBusy();
