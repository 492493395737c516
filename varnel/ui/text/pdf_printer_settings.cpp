/*
 * Puts a set of PDF printer values into the current user's registry and hands back the ones it
 * replaces. WritePdfFactorySettings works through three keys in turn, each held open by its own
 * DriverKey; for each value it first reads the old one into previous, then writes or deletes.
 * Tables of value names and member pointers drive the loops. A number missing from the last key
 * reads as -1, and writing -1 deletes it, so previous can later be passed as settings. Text is
 * converted from UTF-8 to Shift-JIS on writing and back on reading.
 */
#include "ui/text/pdf_printer_settings.h"

#include <cstring>

#include "codepage.h"    // for win::utf8ToSjis, win::sjisToUtf8
#include "pdfprinter.h"  // for the driver's keys
#include "registry.h"

namespace varnel::text {

namespace {

// The longest text value read back (bytes).
constexpr DWORD kTextValueBytes = 260;
// Must stay negative: the write loop for the driver data deletes a value below 0, so a number that
// was missing before is missing again after it is written back.
constexpr int kMissingNumber = -1;

// One key of the driver, opened (and made when missing) for the values of
// one group, closed when the group is done.
class DriverKey {
public:
    explicit DriverKey(const char* path) {
        if (RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                            &key_, nullptr) != ERROR_SUCCESS)
            key_ = nullptr;
    }
    ~DriverKey() {
        if (key_ != nullptr) RegCloseKey(key_);
    }
    // The destructor closes key_, so a copy would close the same handle a second time.
    DriverKey(const DriverKey&) = delete;
    DriverKey& operator=(const DriverKey&) = delete;
    bool isOpen() const { return key_ != nullptr; }

    std::string text(const char* name) const {
        // One byte more than the registry may fill, all zero, because a stored REG_SZ need not end
        // in a null. strnlen then stops at the first null or at size. A value longer than
        // kTextValueBytes makes the query fail and reads as empty, as does one of another type.
        char buffer[kTextValueBytes + 1] = {};
        DWORD size = kTextValueBytes;
        DWORD type = 0;
        if (RegQueryValueExA(key_, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS ||
            type != REG_SZ)
            return {};
        return win::sjisToUtf8(std::string(buffer, strnlen(buffer, size)));
    }
    // The value, or fallback when it does not exist.
    int number(const char* name, int fallback) const {
        DWORD value = 0;
        DWORD size = sizeof value;
        DWORD type = 0;
        if (RegQueryValueExA(key_, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
            type != REG_DWORD)
            return fallback;
        return static_cast<int>(value);
    }
    bool setText(const char* name, const std::string& utf8) {
        const std::string sjis = win::utf8ToSjis(utf8);
        // The size of a REG_SZ counts the closing null, hence the 1 added: a text of 5 bytes is
        // stored as 6.
        return RegSetValueExA(key_, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(sjis.c_str()),
                              static_cast<DWORD>(sjis.size() + 1)) == ERROR_SUCCESS;
    }
    bool setNumber(const char* name, int value) {
        const DWORD word = static_cast<DWORD>(value);
        return RegSetValueExA(key_, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&word), sizeof word) ==
               ERROR_SUCCESS;
    }
    // Deleting a value that is not there succeeds.
    bool remove(const char* name) {
        const LSTATUS status = RegDeleteValueA(key_, name);
        return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
    }

private:
    HKEY key_ = nullptr;
};

}  // namespace

// settings and previous must be different objects, since each old value is stored in previous
// before the new one is taken from settings. The inner blocks close one key before the next is
// opened.
bool WritePdfFactorySettings(const PdfFactorySettings& settings, PdfFactorySettings* previous) {
    {
        DriverKey base(pdfprinter::kBaseKey);
        if (!base.isOpen()) return false;
        if (previous != nullptr) previous->autoSaveDir = base.text("AutoSaveDir");
        const bool written = settings.autoSaveDir.empty() ? base.remove("AutoSaveDir")
                                                          : base.setText("AutoSaveDir", settings.autoSaveDir);
        if (!written) return false;
    }
    {
        DriverKey printer(pdfprinter::kPrinterKey);
        if (!printer.isOpen()) return false;
        struct TextValue {
            const char* name;
            std::string PdfFactorySettings::*field;
        };
        static constexpr TextValue kTexts[] = {{"Title", &PdfFactorySettings::title},
                                               {"Subject", &PdfFactorySettings::subject},
                                               {"Author", &PdfFactorySettings::author},
                                               {"Keywords", &PdfFactorySettings::keywords}};
        for (const TextValue& value : kTexts) {
            if (previous != nullptr) previous->*value.field = printer.text(value.name);
            const std::string& text = settings.*value.field;
            // An empty text is skipped here, not deleted as an empty autoSaveDir is.
            if (!text.empty() && !printer.setText(value.name, text)) return false;
        }
        struct FlagValue {
            const char* name;
            int PdfFactorySettings::*field;
        };
        static constexpr FlagValue kFlags[] = {{"AutoSave", &PdfFactorySettings::autoSave},
                                               {"AskAutoSave", &PdfFactorySettings::askAutoSave},
                                               {"AutoSaveNameUnique", &PdfFactorySettings::autoSaveNameUnique}};
        for (const FlagValue& value : kFlags) {
            // The fallback is what previous already holds, so a caller that passes a fresh object
            // gets the struct's default for a missing flag.
            if (previous != nullptr) previous->*value.field = printer.number(value.name, previous->*value.field);
            // Flags are written whatever their value; the rule that a negative number deletes
            // applies only to the driver data below.
            if (!printer.setNumber(value.name, settings.*value.field)) return false;
        }
    }
    DriverKey driverData(pdfprinter::kDriverDataKey);
    if (!driverData.isOpen()) return false;
    struct NumberValue {
        const char* name;
        int PdfFactorySettings::*field;
    };
    static constexpr NumberValue kNumbers[] = {
        {"MarginBottom", &PdfFactorySettings::marginBottom}, {"MarginLeft", &PdfFactorySettings::marginLeft},
        {"MarginRight", &PdfFactorySettings::marginRight},   {"MarginTop", &PdfFactorySettings::marginTop},
        {"Resolution", &PdfFactorySettings::resolution},     {"ShowDlg", &PdfFactorySettings::showDialog},
        {"PdfAction", &PdfFactorySettings::pdfAction}};
    for (const NumberValue& value : kNumbers) {
        if (previous != nullptr) previous->*value.field = driverData.number(value.name, kMissingNumber);
        const int number = settings.*value.field;
        const bool written = number < 0 ? driverData.remove(value.name) : driverData.setNumber(value.name, number);
        if (!written) return false;
    }
    return true;
}

}  // namespace varnel::text
