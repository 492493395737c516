// CVersionInfoReader: the version resource of a program file (product name
// and version, internal name, special build, fixed version numbers). A
// short-lived local: construct, Load, read, destroy.
#pragma once

#include <string>
#include <vector>

#include "version.h"  // for VS_FIXEDFILEINFO
#include "windef.h"

namespace varnel {

class CVersionInfoReader {
public:
    CVersionInfoReader() = default;
    ~CVersionInfoReader();
    CVersionInfoReader(const CVersionInfoReader&) = delete;
    CVersionInfoReader& operator=(const CVersionInfoReader&) = delete;

    // 1; 0 when the file has no version resource, reading fails or it has
    // no translation table (the reader is then empty).
    int Load(const char* path);
    // "\StringFileInfo\<translation>\key"; translation 0 uses the first one
    // of the file. Empty when nothing is loaded or the key is missing.
    std::string GetStringValue(const char* key, DWORD translation = 0) const;
    std::string GetProductName() const { return GetStringValue("ProductName"); }
    std::string GetProductVersion() const { return GetStringValue("ProductVersion"); }
    std::string GetSpecialBuild() const { return GetStringValue("SpecialBuild"); }
    std::string GetInternalName() const { return GetStringValue("InternalName"); }
    std::string GetFileVersion() const { return GetStringValue("FileVersion"); }
    // 1 with the 52-byte fixed record copied; 0 when nothing is loaded.
    int GetFixedFileInfo(VS_FIXEDFILEINFO* info) const;
    // Language in the high word, code page in the low word; 0 when empty.
    DWORD GetTranslation() const { return m_translation; }

private:
    void clear();

    std::vector<BYTE> m_block;
    DWORD m_translation = 0;
};

// A string of the program's own version resource ("" when it has none).
std::string ProgramVersionString(const char* key);

}  // namespace varnel
