/*
 * Keeps a window's placement in the profile as one line of ten numbers, moves a window to
 * another's top right corner, and runs Qt's file dialog for callers that pass a char buffer.
 * SaveWindowPlacement and LoadWindowPlacement share the key and the field order, so a change to
 * one must be made in the other.
 */
#include "ui/window_helpers.h"

#include <QFileDialog>
#include <QStringList>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/messages.h"
#include "msgbox.h"
#include "res/program_resources.h"
#include "resources.h"              // for AfxFindStringResource
#include "winapp.h"
#include "wnd.h"

namespace varnel {
namespace {

// Counts the terminator: the smallest buffer a caller may pass, and also the cap on a chosen path,
// however large the buffer is.
constexpr size_t kDialogPathBytes = 256;
// Window corners beyond this (pixels) lie on no desktop of joined screens: a
// stored placement with one is damaged, and its sizes would overflow.
constexpr int kMaxScreenCoordinate = 1 << 16;
// How much of a refused path the message shows.
constexpr int kShownPathBytes = 50;

QWidget* ownerWidget(CWnd* owner) { return owner != nullptr ? owner->widget() : nullptr; }

// "Images|*.tif;*.png|All|*.*" as Qt's filter list.
QStringList filtersOf(const char* filter) {
    // A closing '|' would leave an empty last part; skipping empty parts keeps names and patterns
    // paired.
    const QStringList parts = QString::fromUtf8(filter).split('|', Qt::SkipEmptyParts);
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        // In Qt "*.*" matches only names with a dot, so it becomes "*". The example above gives
        // "Images (*.tif *.png)" and "All (*)".
        patterns.replace("*.*", "*");
        filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
    }
    return filters;
}

}  // namespace

void SaveWindowPlacement(const WINDOWPLACEMENT& placement) {
    char text[160];
    // The length field is left out; loading sets it from the constant.
    std::snprintf(text, sizeof text, "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", placement.flags, placement.showCmd,
                  placement.ptMinPosition.x, placement.ptMinPosition.y, placement.ptMaxPosition.x,
                  placement.ptMaxPosition.y, placement.rcNormalPosition.left, placement.rcNormalPosition.top,
                  placement.rcNormalPosition.right, placement.rcNormalPosition.bottom);
    if (CWinApp* app = AfxGetApp()) app->WriteProfileString("Settings", "WindowPos", text);
}

int LoadWindowPlacement(WINDOWPLACEMENT& placement) {
    CWinApp* app = AfxGetApp();
    if (app == nullptr) return 0;
    const std::string text = app->GetProfileString("Settings", "WindowPos", "");
    WINDOWPLACEMENT read{};
    int consumed = 0;
    // %n stores how many characters were read and is not counted in the result, so a full line
    // gives 10. Comparing that count with the text's size refuses anything left after the last
    // number. Reading into a local record leaves the caller's unchanged on failure.
    const int fields = std::sscanf(text.c_str(), "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d%n", &read.flags, &read.showCmd,
                                   &read.ptMinPosition.x, &read.ptMinPosition.y, &read.ptMaxPosition.x,
                                   &read.ptMaxPosition.y, &read.rcNormalPosition.left, &read.rcNormalPosition.top,
                                   &read.rcNormalPosition.right, &read.rcNormalPosition.bottom, &consumed);
    if (fields != 10 || static_cast<size_t>(consumed) != text.size()) return 0;
    const RECT& normal = read.rcNormalPosition;
    // Corners within 65536 either way keep a width or height to at most 131072, far from overflow.
    for (const LONG v : {normal.left, normal.top, normal.right, normal.bottom})
        if (v < -kMaxScreenCoordinate || v > kMaxScreenCoordinate) return 0;
    read.length = kWindowPlacementLength;
    placement = read;
    return 1;
}

void MoveWindowToTopRight(CWnd* window, CWnd* reference) {
    if (window == nullptr || reference == nullptr) return;
    CRect box;
    window->GetWindowRect(&box);
    CRect client;
    reference->GetClientRect(&client);
    // The pixel taken off here is made up by the extra one in the width: with a client width of
    // 800 and a box of 200, x is 599 and 599 + 201 ends at 800. The corner is in client
    // coordinates until ClientToScreen converts it.
    CPoint corner(client.right - box.Width() - 1, client.top);
    reference->ClientToScreen(&corner);
    window->MoveWindow(corner.x, corner.y, box.Width() + 1, box.Height() + 1, TRUE);
}

bool ShowOpenFileDialog(CWnd* owner, char* path, size_t size, UINT titleId, UINT filterId, bool allowNew) {
    const char* filter = AfxFindStringResource(filterId);
    // This early return leaves path as it was, while a cancelled dialog or a refused file empties
    // it.
    if (filter == nullptr || filter[0] == '\0' || size < kDialogPathBytes) return false;
    const char* title = AfxFindStringResource(titleId);
    QFileDialog dialog(ownerWidget(owner), QString::fromUtf8(title != nullptr ? title : ""), QString::fromUtf8(path));
    dialog.setNameFilters(filtersOf(filter));
    dialog.setFileMode(allowNew ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Keeps it an open dialog even when AnyFile accepts a name that does not exist yet.
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::ReadOnly, true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        path[0] = '\0';
        return false;
    }
    const std::string chosen = dialog.selectedFiles().front().toStdString();
    // Sizes are UTF-8 bytes, not characters: 255 bytes still fit with the terminator, 256 are
    // refused.
    if (chosen.size() + 1 > kDialogPathBytes || chosen.size() + 1 > size) {
        std::string shown = chosen.substr(0, kShownPathBytes);
        // A cut at 50 bytes can split a character: with three-byte ones, 16 are whole and two
        // bytes are left over.
        shown.resize(DropIncompleteTail(shown.data()));
        shown += "...";
        const std::string text = shown + "\n" + LoadMessageString(kIdsCannotOpenFile);
        win::messageBoxUtf8(owner != nullptr ? owner->GetSafeHwnd() : nullptr, text.c_str(),
                            LoadMessageString(kIdsAppTitle).c_str(), MB_OK | MB_ICONERROR);
        path[0] = '\0';
        return false;
    }
    std::memcpy(path, chosen.c_str(), chosen.size() + 1);
    return true;
}

}  // namespace varnel
