/*
 * Hands out one message id per distinct name, ignoring case, for the life of the process. The
 * name-to-id map and its mutex are local to the function, so callers on different threads asking
 * for one name get the same number.
 */
#include <map>
#include <mutex>
#include <string>

#include "cstring.h"
#include "wnd.h"

namespace {

constexpr UINT kFirstRegisteredMessage = 0xC000;
constexpr UINT kLastRegisteredMessage = 0xFFFF;

}  // namespace

UINT RegisterWindowMessageA(LPCSTR name)
{
    static std::mutex lock;
    static std::map<std::string, UINT> ids;
    if (!name || !*name)
        return 0;
    CString key(name);
    key.MakeLower();
    std::lock_guard guard(lock);
    if (const auto it = ids.find(key.str()); it != ids.end())
        return it->second;
    // Entries are not erased, so the size gives the next free number: 0xC000 for the first name,
    // 0xC001 for the second. Once 0xFFFF is used, a new name gets 0, while known names are still
    // found above.
    const UINT id = kFirstRegisteredMessage + static_cast<UINT>(ids.size());
    if (id > kLastRegisteredMessage)
        return 0;
    ids.emplace(key.str(), id);
    return id;
}
