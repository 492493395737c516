// The one list of commands that this version of the program does not carry
// out yet. The main window shows them disabled and, when one is sent anyway
// (a stored shortcut, another program), says so instead of doing nothing.
// Whoever builds a command takes it off the list in unbuilt_commands.cpp.
#pragma once

#include "windef.h"  // for HWND

namespace varnel {

bool IsCommandNotBuilt(unsigned id);

// Says that what the user asked for is not carried out by this version: a
// command on the list, or a step a window asks of the program that is not
// built yet.
void TellNotBuilt(HWND owner);

}  // namespace varnel
