#include "output/pdf_security.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>
#include <filesystem>

namespace varnel::pdf {

namespace {
constexpr char kEmptyPasswordText[] = "パスワードが空です。";
}  // namespace

bool ApplyPdfSecurity(const std::string& path, const PdfSecurity& security, std::string& error) {
    if (!security.wanted()) return true;
    // A password asked for but empty would leave the file open to anyone.
    if ((security.openPasswordOn && security.openPassword.empty()) ||
        (security.permissionsPasswordOn && security.permissionsPassword.empty())) {
        error = kEmptyPasswordText;
        return false;
    }
    const std::filesystem::path target(path);
    // Beside the file: "$_" and its name.
    const std::string temporary = (target.parent_path() / ("$_" + target.filename().string())).string();
    try {
        QPDF pdf;
        pdf.processFile(path.c_str());
        QPDFWriter writer(pdf, temporary.c_str());
        const std::string user = security.openPasswordOn ? security.openPassword : "";
        // Readers try the empty password as the owner's too: an empty owner
        // password would open the file without its open password. Without a
        // permissions password the open password lifts nothing, as nothing
        // is restricted.
        const std::string owner = security.permissionsPasswordOn ? security.permissionsPassword : user;
        const bool restricted = security.permissionsPasswordOn;
        const bool copy = !restricted || security.allowCopy, modify = !restricted || security.allowModify;
        const bool print = !restricted || security.allowPrint;
        writer.setR6EncryptionParameters(user.c_str(), owner.c_str(), copy, copy, modify, modify, modify, modify,
                                         print ? qpdf_r3p_full : qpdf_r3p_none, true);
        writer.write();
    } catch (const std::exception& e) {
        error = e.what();
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return false;
    }
    std::error_code renamed;
    std::filesystem::rename(temporary, target, renamed);
    if (renamed) {
        error = renamed.message();
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return false;
    }
    return true;
}

}  // namespace varnel::pdf
