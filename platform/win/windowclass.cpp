#include "windowclass.h"

#include <algorithm>
#include <list>
#include <mutex>
#include <string>
#include <strings.h>  // for strcasecmp

#include "lasterror.h"

namespace {

struct RegisteredClass {
    WNDCLASSA info;
    std::string name;  // info.lpszClassName points here
    ATOM atom;
};

struct ClassTable {
    std::mutex lock;
    std::list<RegisteredClass> classes;  // a list: names stay where they are
    ATOM nextAtom = 0xC000;              // the range of registered atoms
};

// Never destroyed: libraries unregister their classes as they are unloaded,
// which may come after the statics of this library are gone at exit.
ClassTable& table() {
    static ClassTable* const classes = new ClassTable;
    return *classes;
}

std::list<RegisteredClass>::iterator find(ClassTable& t, LPCSTR name) {
    return std::find_if(t.classes.begin(), t.classes.end(),
                        [&](const RegisteredClass& c) { return strcasecmp(c.name.c_str(), name) == 0; });
}

// The class of the name; the table's end, with ERROR_CLASS_DOES_NOT_EXIST
// set, when no class has it.
std::list<RegisteredClass>::iterator findRegistered(ClassTable& t, LPCSTR name) {
    const auto found = name != nullptr ? find(t, name) : t.classes.end();
    if (found == t.classes.end()) SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return found;
}

}  // namespace

HCURSOR LoadCursorA(HINSTANCE, LPCSTR name) { return reinterpret_cast<HCURSOR>(const_cast<char*>(name)); }

ATOM RegisterClassA(const WNDCLASSA* windowClass) {
    if (windowClass == nullptr || windowClass->lpszClassName == nullptr || windowClass->lpszClassName[0] == '\0' ||
        windowClass->lpfnWndProc == nullptr || windowClass->cbWndExtra < 0 || windowClass->cbClsExtra < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    ClassTable& t = table();
    const std::lock_guard guard(t.lock);
    if (find(t, windowClass->lpszClassName) != t.classes.end()) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    RegisteredClass& added = t.classes.emplace_back(RegisteredClass{*windowClass, windowClass->lpszClassName, t.nextAtom++});
    added.info.lpszClassName = added.name.c_str();
    added.info.lpszMenuName = nullptr;  // the table keeps no menu name: no class here has one
    return added.atom;
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE) {
    ClassTable& t = table();
    const std::lock_guard guard(t.lock);
    const auto found = findRegistered(t, className);
    if (found == t.classes.end()) return FALSE;
    t.classes.erase(found);
    return TRUE;
}

BOOL GetClassInfoA(HINSTANCE, LPCSTR className, WNDCLASSA* windowClass) {
    ClassTable& t = table();
    const std::lock_guard guard(t.lock);
    const auto found = findRegistered(t, className);
    if (found == t.classes.end()) return FALSE;
    if (windowClass != nullptr) *windowClass = found->info;
    return TRUE;
}
