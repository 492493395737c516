// Message boxes: MessageBoxA shown with QMessageBox, and a switch that turns
// boxes off for tests and headless runs. The QMessageBox half lives in a
// library of its own beside this one (msgbox_qt.h), loaded by the first box
// of a process that has Qt Widgets.
#pragma once

#include "windef.h"

class QWidget;

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_ICONERROR = 0x00000010;
constexpr UINT MB_ICONHAND = MB_ICONERROR;
constexpr UINT MB_ICONSTOP = MB_ICONERROR;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONWARNING = 0x00000030;
constexpr UINT MB_ICONEXCLAMATION = MB_ICONWARNING;
constexpr UINT MB_ICONINFORMATION = 0x00000040;
constexpr UINT MB_ICONASTERISK = MB_ICONINFORMATION;
constexpr UINT MB_DEFBUTTON1 = 0x00000000;
constexpr UINT MB_DEFBUTTON2 = 0x00000100;
constexpr UINT MB_DEFBUTTON3 = 0x00000200;
constexpr UINT MB_TYPEMASK = 0x0000000F;
constexpr UINT MB_ICONMASK = 0x000000F0;
constexpr UINT MB_DEFMASK = 0x00000F00;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Shows text under caption (both CP932, as the system passes them; caption
// NULL gives "Error") with the buttons and icon of type, and returns the
// button chosen: IDOK, IDCANCEL, IDYES or IDNO. Closing the box answers
// IDCANCEL where there is a Cancel button.
// Notes
//  1. When boxes are off (win::setMessageBoxesEnabled(false), the environment
//     variable VARNEL_NO_MESSAGE_BOXES=1, or no QApplication), nothing is
//     shown: the caption and text go to stderr and the result is that of the
//     default button (MB_DEFBUTTONn; the first when there is no n-th).
//  2. owner is mapped to a parent widget by the resolver, if one is set;
//     otherwise the box is parented to the active window.
//  3. May be called from any thread: the box is shown on the GUI thread,
//     which must be running its event loop (not waiting for the caller).
//  4. Types other than those above show an OK button.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

#define MessageBox MessageBoxA

namespace win {

// MessageBoxA for texts in UTF-8, the program's own texts and paths: no code
// page stands between them and the screen.
int messageBoxUtf8(HWND owner, const char* text, const char* caption, UINT type);

void setMessageBoxesEnabled(bool enabled);
// The switch and the environment variable; false when either turns boxes off.
bool messageBoxesEnabled();

// A hook sees every box before it would be shown: caption and text in
// UTF-8, the type. When it returns true, nothing is shown and MessageBoxA
// answers the default button; returning false shows the box as usual. The
// environment variable VARNEL_MESSAGE_BOX_LOG names a file to which every
// box is appended as "[caption] text" instead of being shown, which lets a
// test see the boxes of another process. nullptr removes the hook.
using MessageBoxHook = bool (*)(const char* caption, const char* text, UINT type);
void setMessageBoxHook(MessageBoxHook hook);

// An observer hears of every box after it was answered (shown, hooked, logged
// or switched off): caption and text in UTF-8, the type and the result. It
// does not change what is shown. nullptr removes it.
using MessageBoxObserver = void (*)(const char* caption, const char* text, UINT type, int result);
void setMessageBoxObserver(MessageBoxObserver observer);

// Maps an HWND to the widget that owns it (the window layer provides one).
using OwnerWidgetResolver = QWidget* (*)(HWND);
void setOwnerWidgetResolver(OwnerWidgetResolver resolver);

}  // namespace win
