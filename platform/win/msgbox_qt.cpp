// The on-screen half of MessageBoxA: a QMessageBox on the GUI thread. Built
// as a library of its own that platform_win loads when a box is to be shown
// in a process that has Qt Widgets, so that the Win32 stand-in itself does
// not pull Qt into every program and library that links it.
#include <QApplication>
#include <QMessageBox>
#include <QThread>

#include <vector>

#include "msgbox.h"
#include "msgbox_qt.h"

namespace {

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

int showBox(const QtMessageBox& request) {
    const std::vector<int> buttons(request.buttons, request.buttons + request.buttonCount);
    QWidget* parent = nullptr;
    if (request.resolveOwner != nullptr && request.owner != nullptr) parent = request.resolveOwner(request.owner);
    if (parent == nullptr) parent = QApplication::activeWindow();
    QMessageBox box(iconOf(request.type), QString::fromUtf8(request.caption), QString::fromUtf8(request.text),
                    QMessageBox::NoButton, parent);
    for (int id : buttons) box.addButton(standardButton(id));
    box.setDefaultButton(standardButton(request.defaultResult));
    for (int id : buttons) {
        if (id == IDCANCEL || buttons.size() == 1) box.setEscapeButton(standardButton(id));
    }
    box.exec();
    const QMessageBox::StandardButton clicked = box.standardButton(box.clickedButton());
    for (int id : buttons) {
        if (standardButton(id) == clicked) return id;
    }
    return buttons.back() == IDCANCEL ? IDCANCEL : request.defaultResult;
}

}  // namespace

extern "C" int winShowQtMessageBox(const QtMessageBox* request) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (app == nullptr) return kNoQtApplication;
    if (QThread::currentThread() == app->thread()) return showBox(*request);
    int result = request->defaultResult;
    QMetaObject::invokeMethod(
        app, [&] { return showBox(*request); }, Qt::BlockingQueuedConnection, &result);
    return result;
}
