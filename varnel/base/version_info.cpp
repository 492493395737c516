/*
 * Copies a file's version resource into one buffer and answers queries from it. Load has to
 * succeed first, since the getters return empty results on an empty buffer. VerQueryValueA hands
 * out pointers into that buffer, so the getters copy what they find and their results outlive the
 * reader.
 */
#include "base/version_info.h"

#include <cstdio>
#include <cstring>

#include "module.h"  // for GetModuleFileNameA

namespace varnel {

CVersionInfoReader::~CVersionInfoReader() { clear(); }

void CVersionInfoReader::clear() {
    m_block.clear();
    m_translation = 0;
}

int CVersionInfoReader::Load(const char* path) {
    clear();
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(path, &handle);
    if (size == 0) return 0;
    m_block.resize(size);
    void* translations = nullptr;
    UINT length = 0;
    if (!GetFileVersionInfoA(path, handle, size, m_block.data()) ||
        !VerQueryValueA(m_block.data(), "\\VarFileInfo\\Translation", &translations, &length) || length < 4) {
        // A block without a usable translation is dropped too, so a non-empty m_block means that
        // Load succeeded.
        clear();
        return 0;
    }
    WORD pair[2];
    std::memcpy(pair, translations, sizeof pair);
    // The language word comes first in the table: 0x0411 and 0x04B0 give 0x041104B0, which
    // GetStringValue prints as the eight hex digits of the sub-block name.
    m_translation = static_cast<DWORD>(pair[0]) << 16 | pair[1];
    return 1;
}

std::string CVersionInfoReader::GetStringValue(const char* key, DWORD translation) const {
    if (m_block.empty()) return {};
    char subBlock[256];
    std::snprintf(subBlock, sizeof subBlock, "\\StringFileInfo\\%08x\\%s", translation != 0 ? translation : m_translation,
                  key);
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(m_block.data(), subBlock, &value, &length)) return {};
    return static_cast<const char*>(value);
}

int CVersionInfoReader::GetFixedFileInfo(VS_FIXEDFILEINFO* info) const {
    void* fixed = nullptr;
    UINT length = 0;
    if (m_block.empty() || info == nullptr || !VerQueryValueA(m_block.data(), "\\", &fixed, &length) ||
        length < sizeof *info) {
        return 0;
    }
    std::memcpy(info, fixed, sizeof *info);
    return 1;
}

std::string ProgramVersionString(const char* key) {
    char program[4096];
    if (GetModuleFileNameA(nullptr, program, sizeof program) == 0) return {};
    CVersionInfoReader reader;
    return reader.Load(program) ? reader.GetStringValue(key) : std::string();
}

}  // namespace varnel
