// Passwords and permissions of a written PDF file, applied by rewriting it
// encrypted (AES-256) through qpdf.
#pragma once

#include <string>

namespace varnel::pdf {

struct PdfSecurity {
    bool openPasswordOn = false;         // needed to open the file
    std::string openPassword;            // UTF-8
    bool permissionsPasswordOn = false;  // needed to lift the restrictions
    std::string permissionsPassword;
    bool allowPrint = true, allowModify = true, allowCopy = true;

    bool wanted() const { return openPasswordOn || permissionsPasswordOn; }
};

// Rewrites the file at path with the passwords and permissions. The file is
// replaced only by a complete protected copy. false, with the reason in
// error, when it could not be protected.
bool ApplyPdfSecurity(const std::string& path, const PdfSecurity& security, std::string& error);

}  // namespace varnel::pdf
