#include "msgbox.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "codepage.h"  // for win::sjisToUtf8
#include "module.h"  // for win::windowModuleEntry
#include "msgbox_qt.h"

namespace {

std::atomic<bool> boxesSwitchedOn{true};
std::atomic<win::OwnerWidgetResolver> ownerResolver{nullptr};
std::atomic<win::MessageBoxHook> boxHook{nullptr};
std::atomic<win::MessageBoxObserver> boxObserver{nullptr};

// The boxes that VARNEL_MESSAGE_BOX_LOG asks to be written down; true when
// the box went to the log instead of the screen.
bool loggedToFile(const std::string& caption, const std::string& text) {
    const char* logPath = std::getenv("VARNEL_MESSAGE_BOX_LOG");
    if (logPath == nullptr || logPath[0] == '\0') return false;
    if (std::FILE* log = std::fopen(logPath, "a")) {
        std::fprintf(log, "[%s] %s\n", caption.c_str(), text.c_str());
        std::fclose(log);
    }
    return true;
}

// The buttons of a type, left to right, as their results.
std::vector<int> buttonsOf(UINT type) {
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL:
            return {IDOK, IDCANCEL};
        case MB_YESNOCANCEL:
            return {IDYES, IDNO, IDCANCEL};
        case MB_YESNO:
            return {IDYES, IDNO};
        default:
            return {IDOK};
    }
}

int defaultResult(UINT type) {
    const std::vector<int> buttons = buttonsOf(type);
    const size_t index = (type & MB_DEFMASK) >> 8;
    return index < buttons.size() ? buttons[index] : buttons.front();
}

// The on-screen half, loaded beside this library at the first box. A process
// without Qt Widgets has no QApplication to show a box on: nothing is loaded.
ShowQtMessageBox onScreenBox() {
    static const auto entry = reinterpret_cast<ShowQtMessageBox>(win::windowModuleEntry(
        reinterpret_cast<const void*>(&onScreenBox), WIN_QT_MESSAGE_BOX_LIBRARY, WIN_QT_MESSAGE_BOX_ENTRY));
    return entry;
}

// The box itself, for texts already in UTF-8.
int answerMessageBox(HWND owner, const std::string& utf8Text, const std::string& utf8Caption, UINT type) {
    if (const win::MessageBoxHook hook = boxHook.load();
        hook != nullptr && hook(utf8Caption.c_str(), utf8Text.c_str(), type)) {
        return defaultResult(type);
    }
    if (loggedToFile(utf8Caption, utf8Text)) return defaultResult(type);
    if (win::messageBoxesEnabled()) {
        if (const ShowQtMessageBox show = onScreenBox()) {
            const std::vector<int> buttons = buttonsOf(type);
            const QtMessageBox request{owner, ownerResolver.load(), utf8Text.c_str(), utf8Caption.c_str(), type,
                                       buttons.data(), static_cast<int>(buttons.size()), defaultResult(type)};
            if (const int chosen = show(&request); chosen != kNoQtApplication) return chosen;
        }
    }
    std::fprintf(stderr, "MessageBox [%s] %s\n", utf8Caption.c_str(), utf8Text.c_str());
    return defaultResult(type);
}

// Every box, with its answer, also goes to the observer.
int showMessageBox(HWND owner, const std::string& utf8Text, const std::string& utf8Caption, UINT type) {
    const int result = answerMessageBox(owner, utf8Text, utf8Caption, type);
    if (const win::MessageBoxObserver observer = boxObserver.load())
        observer(utf8Caption.c_str(), utf8Text.c_str(), type, result);
    return result;
}

}  // namespace

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    return showMessageBox(owner, win::sjisToUtf8(text != nullptr ? text : ""),
                          win::sjisToUtf8(caption != nullptr ? caption : "Error"), type);
}

namespace win {

int messageBoxUtf8(HWND owner, const char* text, const char* caption, UINT type) {
    return showMessageBox(owner, text != nullptr ? text : "", caption != nullptr ? caption : "Error", type);
}

void setMessageBoxesEnabled(bool enabled) { boxesSwitchedOn = enabled; }

bool messageBoxesEnabled() {
    if (!boxesSwitchedOn) return false;
    const char* off = std::getenv("VARNEL_NO_MESSAGE_BOXES");
    return off == nullptr || off[0] == '\0' || std::strcmp(off, "0") == 0;
}

void setOwnerWidgetResolver(OwnerWidgetResolver resolver) { ownerResolver = resolver; }

void setMessageBoxHook(MessageBoxHook hook) { boxHook = hook; }

void setMessageBoxObserver(MessageBoxObserver observer) { boxObserver = observer; }

}  // namespace win
