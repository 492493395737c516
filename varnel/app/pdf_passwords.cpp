/*
 * Carries the two PDF passwords between the profile in memory and the desktop's secret store.
 * RestorePdfPasswords fills the profile and KeepPdfPasswords writes back from it; both walk
 * kKinds, which ties each kind to its switch and its profile member, and reach the store through
 * the functions for a single entry. Errors of the store are freed on the spot and reach the caller
 * only as false or nullopt.
 */
#include "app/pdf_passwords.h"

// The profile's header first: GLib defines TRUE and FALSE as macros, which
// would break the platform's constants of those names.
#include "base/settings_keys.h"
#include "base/settings_profile.h"

#include <libsecret/secret.h>

namespace varnel {
namespace {

constexpr char kSettings[] = "Settings";

// One entry per kind, told apart by the "kind" attribute.
const SecretSchema* passwordSchema() {
    // Built on the first call and kept static, as callers get its address. The zeroed rest of s
    // ends the attribute list with a null name.
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = "org.varnel.PdfPassword";
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0] = {"kind", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    return &schema;
}

const char* kindName(PdfPasswordKind kind) { return kind == PdfPasswordKind::Open ? "open" : "permissions"; }

const char* label(PdfPasswordKind kind) {
    return kind == PdfPasswordKind::Open ? "Varnel: PDFファイルを開くパスワード" : "Varnel: PDF権限パスワード";
}

// The profile's switch and the profile's in-memory password of a kind.
struct KindKeys {
    PdfPasswordKind kind;
    const char* flagKey;
    std::string SettingsProfile::*password;
};
constexpr KindKeys kKinds[] = {
    {PdfPasswordKind::Open, keys::kPdfUserPassword, &SettingsProfile::pdfUserPassword},
    {PdfPasswordKind::Permissions, keys::kPdfOwnePassword, &SettingsProfile::pdfOwnerPassword},
};

bool keepsPasswords(const SettingsProfile& settings) {
    return settings.intValue(kSettings, keys::kPdfPasswordClear) == 0;
}

}  // namespace

bool StorePdfPassword(PdfPasswordKind kind, const std::string& password) {
    GError* error = nullptr;
    // The kind attribute alone picks the entry, so storing again replaces the earlier password;
    // the label is only for display.
    const gboolean stored = secret_password_store_sync(passwordSchema(), SECRET_COLLECTION_DEFAULT, label(kind),
                                                       password.c_str(), nullptr, &error, "kind", kindName(kind), nullptr);
    if (error != nullptr) g_error_free(error);
    return stored != FALSE;
}

std::optional<std::string> LookUpPdfPassword(PdfPasswordKind kind) {
    GError* error = nullptr;
    gchar* found = secret_password_lookup_sync(passwordSchema(), nullptr, &error, "kind", kindName(kind), nullptr);
    if (error != nullptr) g_error_free(error);
    if (found == nullptr) return std::nullopt;
    std::string password = found;
    secret_password_free(found);
    return password;
}

bool ForgetPdfPassword(PdfPasswordKind kind) {
    GError* error = nullptr;
    const gboolean cleared = secret_password_clear_sync(passwordSchema(), nullptr, &error, "kind", kindName(kind), nullptr);
    // A false result without an error means that no entry matched, which counts as success:
    // nothing is left to forget.
    const bool answered = error == nullptr;
    if (error != nullptr) g_error_free(error);
    return answered || cleared != FALSE;
}

void RestorePdfPasswords(SettingsProfile& settings) {
    for (const KindKeys& keys : kKinds) {
        if (settings.intValue(kSettings, keys.flagKey) == 0) continue;
        std::optional<std::string> password;
        // When passwords are not to be kept the store is not asked, so password stays empty and
        // the switch goes off below.
        if (keepsPasswords(settings)) password = LookUpPdfPassword(keys.kind);
        if (password && !password->empty()) {
            settings.*keys.password = *password;
        } else {
            settings.setIntValue(kSettings, keys.flagKey, 0);
        }
    }
}

bool KeepPdfPasswords(const SettingsProfile& settings) {
    // A session that had no password has nothing to keep or to remove.
    if (settings.pdfUserPassword.empty() && settings.pdfOwnerPassword.empty()) return true;
    bool kept = true;
    for (const KindKeys& keys : kKinds) {
        const std::string& password = settings.*keys.password;
        if (keepsPasswords(settings) && settings.intValue(kSettings, keys.flagKey) != 0 && !password.empty()) {
            // The store call stands first so that && cannot skip it: when the first password
            // fails, the second is still stored and kept stays false.
            kept = StorePdfPassword(keys.kind, password) && kept;
        } else {
            // The result is left out of kept, which speaks only of passwords that had to be
            // stored.
            ForgetPdfPassword(keys.kind);
        }
    }
    return kept;
}

}  // namespace varnel
