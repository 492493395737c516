/*
 * Builds message texts from string resources and shows them in boxes. Each box function loads its
 * caption and text through LoadMessageString, which limits them by bytes without splitting a UTF-8
 * character, and hands the result to win::messageBoxUtf8; ReportCommonDialogError alone uses a
 * fixed text. The variadic function only wraps the va_list one. No state is kept here, but the
 * string resources must be available before a call.
 */
#include "base/messages.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "msgbox.h"                 // for win::messageBoxUtf8, MB_*
#include "res/program_resources.h"
#include "resources.h"              // for AfxFindStringResource
#include "winapp.h"                 // for AfxGetMainWnd
#include "wnd.h"

namespace varnel {
namespace {

// Null while there is no main window; the box then has no owner.
HWND mainWindow() {
    CWnd* main = AfxGetMainWnd();
    return main != nullptr ? main->GetSafeHwnd() : nullptr;
}

bool isContinuationByte(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

size_t TruncateAtCharBoundary(char* text, size_t maxBytes) {
    size_t length = std::strlen(text);
    if (length > maxBytes) {
        // text[length] is the first byte dropped, so the cut is right once that byte starts a
        // character. With 61 E3 81 82 and maxBytes 3, length steps from 3 to 1 and only 61 stays.
        length = maxBytes;
        // Step back over the continuation bytes of a character that would be cut.
        while (length > 0 && isContinuationByte(static_cast<unsigned char>(text[length]))) --length;
        text[length] = '\0';
    }
    return length;
}

size_t DropIncompleteTail(char* text) {
    size_t length = std::strlen(text);
    size_t start = length;
    while (start > 0 && isContinuationByte(static_cast<unsigned char>(text[start - 1]))) --start;
    // Empty text, or text of continuation bytes alone, has no lead byte to judge by and stays as
    // it is.
    if (start == 0) return length;
    const auto lead = static_cast<unsigned char>(text[start - 1]);
    // The lead byte tells how long the character should be. For 61 E3 81 the lead E3 needs 3 bytes
    // but only 2 are there, so the text is cut to 61.
    const size_t needed = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (length - (start - 1) < needed) {
        length = start - 1;
        text[length] = '\0';
    }
    return length;
}

std::string LoadMessageString(UINT id, size_t bytes) {
    const char* text = AfxFindStringResource(id);
    // Zero must be caught here, as bytes - 1 would wrap to a huge limit.
    if (text == nullptr || bytes == 0) return {};
    std::string copy(text);
    // bytes includes the terminator: the default 128 leaves 127 bytes, room for 42 three-byte
    // characters.
    copy.resize(TruncateAtCharBoundary(copy.data(), bytes - 1));
    return copy;
}

void ShowWarningMessage(UINT stringId) {
    CWnd* main = AfxGetMainWnd();
    ShowWarningMessageFor(stringId, main);
}

int ShowWarningMessageFor(UINT stringId, CWnd* owner) {
    const HWND hwnd = owner != nullptr ? owner->GetSafeHwnd() : nullptr;
    const std::string caption = LoadMessageString(kIdsAppTitle);
    const std::string text = LoadMessageString(stringId);
    // An entry that exists but is empty also loads as empty text; the second lookup lets only a
    // missing one take the error box.
    if (text.empty() && AfxFindStringResource(stringId) == nullptr) {
        return win::messageBoxUtf8(hwnd, "", "", MB_OK | MB_ICONERROR);
    }
    return win::messageBoxUtf8(hwnd, text.c_str(), caption.c_str(), MB_OK | MB_ICONWARNING);
}

int ShowFormattedMessageV(HWND owner, UINT style, UINT stringId, va_list arguments) {
    const std::string format = LoadMessageString(stringId);
    // The whole text: a message naming a file shows its whole path, however
    // deep the folder.
    va_list measuring;
    // vsnprintf uses up the list it is given, so measuring runs on a copy and the formatting below
    // can still read the arguments. The caller must not read its list again afterwards.
    va_copy(measuring, arguments);
    const int needed = std::vsnprintf(nullptr, 0, format.c_str(), measuring);
    va_end(measuring);
    std::string text(needed > 0 ? static_cast<std::size_t>(needed) : 0, '\0');
    // needed leaves out the terminator; the extra byte is the one std::string keeps behind its
    // text. A format error or an empty result shows an empty box.
    if (needed > 0) std::vsnprintf(text.data(), text.size() + 1, format.c_str(), arguments);
    const std::string caption = LoadMessageString(kIdsAppTitle);
    return win::messageBoxUtf8(owner, text.c_str(), caption.c_str(), style & 0xFFFF);
}

int ShowFormattedMessage(HWND owner, UINT style, UINT stringId, ...) {
    va_list arguments;
    va_start(arguments, stringId);
    const int result = ShowFormattedMessageV(owner, style, stringId, arguments);
    va_end(arguments);
    return result;
}

int ShowConfirmMessage(HWND owner, UINT stringId, const char* prefix) {
    const std::string caption = LoadMessageString(kIdsAppTitle);
    const std::string message = LoadMessageString(stringId, kConfirmMessageBytes);
    if (message.empty()) return 0;
    std::string text = prefix != nullptr ? prefix : "";
    text += message;
    // The cut falls at the end, so a long prefix pushes out the message; one of 387 bytes or more
    // leaves none of it.
    text.resize(TruncateAtCharBoundary(text.data(), kConfirmMessageBytes - 1));
    return win::messageBoxUtf8(owner, text.c_str(), caption.c_str(), MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2);
}

void ReportCommonDialogError(HWND owner, DWORD errorCode) {
    const bool general = errorCode >= 1 && errorCode <= 11;
    const bool printer = errorCode >= 0x1001 && errorCode <= 0x100B;
    const bool fonts = errorCode == 0x2001;
    const bool file = errorCode >= 0x3001 && errorCode <= 0x3003;
    // Codes between the groups stay silent too: 0x2001 shows the box, 0x2002 does not.
    if (general || printer || fonts || file || errorCode == 0xFFFF) {
        const std::string caption = LoadMessageString(kIdsAppTitle);
        win::messageBoxUtf8(owner, "ﾀﾞｲｱﾛｸﾞが開けません", caption.c_str(), MB_OK);
    }
}

void ShowPathTooLongMessage(HWND owner, const char* path, size_t maxBytes) {
    const std::string format = LoadMessageString(kIdsPathTooLong, 512);
    const std::string shown = std::string(path != nullptr ? path : "");
    std::string text(format.size() + shown.size() + 32, '\0');
    // The string resource must take an int and then a string, in this order. The number is the
    // longest path that fits beside its terminator, 259 for a buffer of 260.
    std::snprintf(text.data(), text.size(), format.c_str(), static_cast<int>(maxBytes - 1), shown.c_str());
    // Drops the unused NUL bytes of the generous buffer.
    text.resize(std::strlen(text.c_str()));
    const std::string caption = LoadMessageString(kIdsAppTitle);
    win::messageBoxUtf8(owner != nullptr ? owner : mainWindow(), text.c_str(), caption.c_str(),
                        MB_OK | MB_ICONERROR);
}

}  // namespace varnel
