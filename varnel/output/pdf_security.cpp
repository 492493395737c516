#include "output/pdf_security.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>
#include <filesystem>

namespace varnel::pdf {

bool ApplyPdfSecurity(const std::string& path, const PdfSecurity& security, std::string& error) {
    if (!security.wanted()) return true;
    const std::filesystem::path target(path);
    // Beside the file: "$_" and its name.
    const std::string temporary = (target.parent_path() / ("$_" + target.filename().string())).string();
    try {
        QPDF pdf;
        pdf.processFile(path.c_str());
        QPDFWriter writer(pdf, temporary.c_str());
        const std::string user = security.openPasswordOn ? security.openPassword : "";
        const std::string owner = security.permissionsPasswordOn ? security.permissionsPassword : "";
        writer.setR6EncryptionParameters(user.c_str(), owner.c_str(), security.allowCopy, security.allowCopy,
                                         security.allowModify, security.allowModify, security.allowModify,
                                         security.allowModify, security.allowPrint ? qpdf_r3p_full : qpdf_r3p_none,
                                         true);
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
