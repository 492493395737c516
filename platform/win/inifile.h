// INI files ("private profiles"): sections of key=value lines, read and
// written with the Win32 functions. Section and key names compare without
// regard to ASCII case; texts are bytes as the file holds them (the system's
// settings files are CP932). A write replaces the file only when the new
// file is complete (written beside it, then renamed over it).
#pragma once

#include "windef.h"

// Copies the value (or defaultValue when the file, section or key is
// missing) into buffer, cut to size - 1 bytes; returns the bytes copied.
// Leading and trailing blanks of the value are dropped, and one pair of
// enclosing double quotes.
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size,
                               LPCSTR fileName);
// The value read as a decimal number (leading digits, optional sign; a text
// that does not start with one gives 0); defaultValue when missing.
UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName);
// Sets key to value, adding the section and key when missing. value NULL
// deletes the key; key NULL deletes the whole section. FALSE when the file
// cannot be written (ERROR_ACCESS_DENIED, ERROR_PATH_NOT_FOUND, ...).
// A section, key or value holding a line break is refused (FALSE,
// ERROR_INVALID_PARAMETER): it would break the file into further lines.
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);

#define GetPrivateProfileString GetPrivateProfileStringA
#define GetPrivateProfileInt GetPrivateProfileIntA
#define WritePrivateProfileString WritePrivateProfileStringA
