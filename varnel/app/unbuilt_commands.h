// The one list of commands that this version of the program does not carry
// out yet. The main window shows them disabled and, when one is sent anyway
// (a stored shortcut, another program), says so instead of doing nothing.
// Whoever builds a command takes it off the list in unbuilt_commands.cpp.
#pragma once

namespace varnel {

bool IsCommandNotBuilt(unsigned id);

}  // namespace varnel
