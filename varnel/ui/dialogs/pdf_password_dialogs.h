// The protection of saved PDF files as the settings page edits it, and the
// two small dialogs that ask for a new password a second time before the
// page takes it. The dialogs only compare; they store nothing.
#pragma once

#include <string>

#include "afxwin.h"  // for CDialog

namespace varnel {

// Longest password a PDF's protection takes here, in characters.
inline constexpr int kPdfPasswordMaxChars = 32;

// Passwords travel in plain form (UTF-8) between the frame, the page and
// these dialogs; the profile never holds them.
struct PdfSecuritySettings {
    int permissionsPasswordOn = 0;
    std::string permissionsPassword;
    int openPasswordOn = 0;
    std::string openPassword;
    int printAllowed = 0;
    int modifyAllowed = 0;
    int copyAllowed = 0;
};

// The number of characters of a UTF-8 password.
int PasswordLength(const std::string& password);
// Whether every character is a single-byte one in the Japanese code page:
// ASCII or half-width katakana. Full-width characters are refused.
bool IsSingleBytePassword(const std::string& password);

// Asks for the open password again (dialog 663); OK only when it matches.
class CPdfPasswordDlg : public CDialog {
public:
    explicit CPdfPasswordDlg(CWnd* parent = nullptr);
    PdfSecuritySettings m_security;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
};

// Asks for the permissions password again (dialog 662), showing what the
// permissions allow; OK only when it matches.
class CPdfConfirmPW : public CDialog {
public:
    explicit CPdfConfirmPW(CWnd* parent = nullptr);
    PdfSecuritySettings m_security;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
};

}  // namespace varnel
