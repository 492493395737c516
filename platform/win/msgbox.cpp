#include "msgbox.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "codepage.h"  // for win::sjisToUtf8

namespace {

std::atomic<bool> boxesSwitchedOn{true};
std::atomic<win::OwnerWidgetResolver> ownerResolver{nullptr};
std::atomic<win::MessageBoxHook> boxHook{nullptr};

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

QMessageBox::StandardButton standardButton(int id) {
    switch (id) {
        case IDCANCEL:
            return QMessageBox::Cancel;
        case IDYES:
            return QMessageBox::Yes;
        case IDNO:
            return QMessageBox::No;
        default:
            return QMessageBox::Ok;
    }
}

QMessageBox::Icon iconOf(UINT type) {
    switch (type & MB_ICONMASK) {
        case MB_ICONERROR:
            return QMessageBox::Critical;
        case MB_ICONQUESTION:
            return QMessageBox::Question;
        case MB_ICONWARNING:
            return QMessageBox::Warning;
        case MB_ICONINFORMATION:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

int showBox(HWND owner, const std::string& text, const std::string& caption, UINT type) {
    QWidget* parent = nullptr;
    if (const win::OwnerWidgetResolver resolve = ownerResolver.load(); resolve != nullptr && owner != nullptr) {
        parent = resolve(owner);
    }
    if (parent == nullptr) parent = QApplication::activeWindow();
    QMessageBox box(iconOf(type), QString::fromStdString(caption), QString::fromStdString(text),
                    QMessageBox::NoButton, parent);
    const std::vector<int> buttons = buttonsOf(type);
    for (int id : buttons) box.addButton(standardButton(id));
    box.setDefaultButton(standardButton(defaultResult(type)));
    for (int id : buttons) {
        if (id == IDCANCEL || buttons.size() == 1) box.setEscapeButton(standardButton(id));
    }
    box.exec();
    const QMessageBox::StandardButton clicked = box.standardButton(box.clickedButton());
    for (int id : buttons) {
        if (standardButton(id) == clicked) return id;
    }
    return buttons.back() == IDCANCEL ? IDCANCEL : defaultResult(type);
}

// The box itself, for texts already in UTF-8.
int showMessageBox(HWND owner, const std::string& utf8Text, const std::string& utf8Caption, UINT type) {
    if (const win::MessageBoxHook hook = boxHook.load();
        hook != nullptr && hook(utf8Caption.c_str(), utf8Text.c_str(), type)) {
        return defaultResult(type);
    }
    if (loggedToFile(utf8Caption, utf8Text)) return defaultResult(type);
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!win::messageBoxesEnabled() || app == nullptr) {
        std::fprintf(stderr, "MessageBox [%s] %s\n", utf8Caption.c_str(), utf8Text.c_str());
        return defaultResult(type);
    }
    if (QThread::currentThread() == app->thread()) return showBox(owner, utf8Text, utf8Caption, type);
    int result = defaultResult(type);
    QMetaObject::invokeMethod(
        app, [&] { return showBox(owner, utf8Text, utf8Caption, type); }, Qt::BlockingQueuedConnection, &result);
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

}  // namespace win
