// Command actions for surfaces built over Qt (toolbars, buttons of control
// bars): a QAction that carries a command id and sends WM_COMMAND to its
// owner window when triggered, disabled and ignored while the application is
// busy.
#pragma once

#include "windef.h"

class CWnd;
class QAction;
class QObject;
class QString;

QAction* AfxCreateCommandAction(QObject* parent, UINT id, const QString& text, CWnd* owner);
// Runs the action's update handler in the application's idle time, as
// toolbar buttons are kept up to date (menu items update when shown).
void AfxUpdateCommandOnIdle(QAction* action);
