/*
 * Reads the template names of a folder through a global memory block that the layout library
 * allocates, and looks a number up by name. Each lookup reads the whole list again, as nothing is
 * cached.
 */
#include "recognition/template_names.h"

#include <cstring>

#include "codepage.h"  // for win::sjisToUtf8
#include "globalmem.h"
#include "ostrane/ostrane.h"  // for GetTemplateRefnameAll

namespace varnel::recognition {
namespace {

// The library's name records: i32 slot, two flags, then the Shift-JIS name.
constexpr std::size_t kNameRecordBytes = 88;
constexpr std::size_t kNameOffset = 8;
constexpr std::size_t kNameBytes = kNameRecordBytes - kNameOffset;

}  // namespace

int ReadTemplateNames(const std::string& folder, std::vector<TemplateName>& names) {
    names.clear();
    HGLOBAL block = nullptr;
    const int count = GetTemplateRefnameAll(&block, folder.c_str());
    if (count <= 0 || block == nullptr) return count;
    const auto* bytes = static_cast<const std::uint8_t*>(GlobalLock(block));
    for (int i = 0; i < count; ++i) {
        // Record 2, for example, starts at byte 176 and its name at byte 184.
        const std::uint8_t* record = bytes + static_cast<std::size_t>(i) * kNameRecordBytes;
        const auto* name = reinterpret_cast<const char*>(record + kNameOffset);
        // The slot's low two bytes, low byte first: 0x03, 0x01 gives 259. strnlen stops at 80
        // bytes, so a name filling its field needs no terminator.
        names.push_back({static_cast<std::int16_t>(record[0] | record[1] << 8),
                         win::sjisToUtf8(std::string(name, strnlen(name, kNameBytes)))});
    }
    GlobalUnlock(block);
    GlobalFree(block);
    return count;
}

int FindTemplateNumber(const std::string& name, const std::string& folder) {
    std::vector<TemplateName> names;
    // The result can be ignored: a failed read leaves names empty and the search ends at -1.
    ReadTemplateNames(folder, names);
    for (const TemplateName& entry : names)
        if (entry.name == name) return entry.number;
    return -1;
}

}  // namespace varnel::recognition
