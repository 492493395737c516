// The passwords of saved PDF files between runs. The profile never holds
// them: when the user keeps them ("PdfPasswordClear" off) they go to the
// desktop's secret store at the end and come back from it at the start;
// otherwise they last for the session only.
#pragma once

#include <optional>
#include <string>

namespace varnel {

class SettingsProfile;

enum class PdfPasswordKind { Open, Permissions };

// The secret store's entry of one password (libsecret over the desktop's
// Secret Service); every call fails quietly when no store answers.
bool StorePdfPassword(PdfPasswordKind kind, const std::string& password);
std::optional<std::string> LookUpPdfPassword(PdfPasswordKind kind);
bool ForgetPdfPassword(PdfPasswordKind kind);

// At start-up, after the profile is read: each password switched on is read
// back from the store. A protection whose password cannot be had is switched
// off, so that the settings never promise a protection a save cannot give.
void RestorePdfPasswords(SettingsProfile& settings);

// At the end, before the profile is written: each password switched on and
// kept goes to the store; the store's entries of the others are removed.
// False when a password to keep could not be stored.
bool KeepPdfPasswords(const SettingsProfile& settings);

}  // namespace varnel
