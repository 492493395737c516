// The registry: a tree of keys holding named, typed values, kept in one file
// under the user's configuration folder: $XDG_CONFIG_HOME/varnel/registry, or
// ~/.config/varnel/registry. HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE are two
// trees of that file.
//
// Notes
//  1. Key paths are backslash separated ("Software\\Kestrow\\Varnel"); key
//     and value names are CP932 bytes and compare case-insensitively (ASCII
//     letters; a trail byte of a double-byte character is never folded and
//     never taken for a separator). Empty path components are skipped.
//  2. Every change is saved at once: under a lock file shared by all
//     processes, the file is read again, the change applied, and a complete
//     new file renamed over the old one. A crash keeps everything saved
//     before it, and two processes changing different values lose neither.
//     Reads re-read the file when another process replaced it.
//  3. A damaged or truncated file loads every intact record and warns once on
//     stderr; the next change writes a clean file.
//  4. Functions return their error code (ERROR_SUCCESS, ERROR_FILE_NOT_FOUND,
//     ERROR_MORE_DATA, ERROR_NO_MORE_ITEMS, ERROR_INVALID_HANDLE,
//     ERROR_INVALID_PARAMETER, ERROR_ACCESS_DENIED, ERROR_KEY_DELETED,
//     ERROR_CANTWRITE) and leave the last error alone, as on Win32.
//  5. Access masks are honoured: values are read with KEY_QUERY_VALUE, set and
//     deleted with KEY_SET_VALUE, subkeys created with KEY_CREATE_SUB_KEY and
//     enumerated with KEY_ENUMERATE_SUB_KEYS; otherwise ERROR_ACCESS_DENIED.
//  6. Subkeys enumerate in case-insensitive name order, values in the order
//     they were first set.
//  7. A REG_SZ value set without its terminating NUL gets one.
//  8. Thread-safe.
#pragma once

#include <optional>
#include <string>

#include "lasterror.h"  // for the ERROR_* codes the functions return
#include "windef.h"

using LSTATUS = LONG;
using REGSAM = DWORD;
using PHKEY = HKEY*;

// Predefined keys, with Win32's values.
inline const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG_PTR>(LONG(0x80000001))));
inline const HKEY HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG_PTR>(LONG(0x80000002))));

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_CREATE_LINK = 0x0020;
constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
constexpr REGSAM KEY_READ = 0x00020019;
constexpr REGSAM KEY_WRITE = 0x00020006;
constexpr REGSAM KEY_EXECUTE = KEY_READ;
constexpr REGSAM KEY_ALL_ACCESS = 0x000F003F;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0x00000000;
constexpr DWORD REG_CREATED_NEW_KEY = 0x00000001;
constexpr DWORD REG_OPENED_EXISTING_KEY = 0x00000002;

// Opens subKey of key, creating every missing key on the way (needs
// KEY_CREATE_SUB_KEY on key when something is created). subKey "" or NULL
// opens key itself again. disposition (may be NULL) tells which happened.
LSTATUS RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR className, DWORD options,
                        REGSAM access, LPSECURITY_ATTRIBUTES security, PHKEY result, LPDWORD disposition);
// ERROR_FILE_NOT_FOUND when subKey does not exist.
LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result);
// valueName NULL or "" names the key's default value. With data NULL and
// dataSize set, gives the size. A data buffer smaller than the value gives
// ERROR_MORE_DATA with *dataSize set to the size needed (data untouched).
LSTATUS RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                         LPDWORD dataSize);
// REG_DWORD needs dataSize 4.
LSTATUS RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                       DWORD dataSize);
// nameSize: in, the buffer's size including the terminator; out, the length
// without it. ERROR_MORE_DATA when the name does not fit, ERROR_NO_MORE_ITEMS
// past the last subkey. className, classSize and lastWriteTime may be NULL;
// a class is always empty and the time is that of the last save.
LSTATUS RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD reserved,
                      LPSTR className, LPDWORD classSize, PFILETIME lastWriteTime);
// As RegEnumKeyExA for the name; type, data and dataSize as in
// RegQueryValueExA.
LSTATUS RegEnumValueA(HKEY key, DWORD index, LPSTR valueName, LPDWORD valueNameSize, LPDWORD reserved,
                      LPDWORD type, LPBYTE data, LPDWORD dataSize);
// Deletes subKey with its values; ERROR_ACCESS_DENIED when it has subkeys or
// is a predefined key. subKey "" deletes key itself.
LSTATUS RegDeleteKeyA(HKEY key, LPCSTR subKey);
LSTATUS RegDeleteValueA(HKEY key, LPCSTR valueName);
// Closing a predefined key does nothing and succeeds.
LSTATUS RegCloseKey(HKEY key);

#define RegCreateKeyEx RegCreateKeyExA
#define RegOpenKeyEx RegOpenKeyExA
#define RegQueryValueEx RegQueryValueExA
#define RegSetValueEx RegSetValueExA
#define RegEnumKeyEx RegEnumKeyExA
#define RegEnumValue RegEnumValueA
#define RegDeleteKey RegDeleteKeyA
#define RegDeleteValue RegDeleteValueA

namespace win {

// The user's configuration folder of the program ($XDG_CONFIG_HOME/varnel,
// or ~/.config/varnel), where the registry file lies.
std::string userConfigFolder();

// The text (REG_SZ) value valueName ("" or NULL: the default value) of
// subKey below key, as stored (CP932 bytes); nullopt when the key or the
// value is missing or the value is not a text.
std::optional<std::string> queryRegistryText(HKEY key, const char* subKey, const char* valueName);

}  // namespace win
