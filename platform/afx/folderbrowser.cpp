/*
 * Runs a modal Qt folder dialog and copies the choice into the caller's buffer, reporting the
 * outcome as a result code. The buffer is written only when a folder was chosen and fits.
 */
#include "folderbrowser.h"

#include <QFileDialog>
#include <QFileInfo>
#include <cstring>
#include <string>

#include "wnd.h"

int AfxBrowseForFolder(HWND owner, const char* title, const char* root, const char* initialFolder, char* path,
                       std::size_t size)
{
    const QString start = QString::fromUtf8(initialFolder != nullptr && initialFolder[0] != '\0' ? initialFolder
                                            : root != nullptr                                      ? root
                                                                                                   : "");
    // A given root is checked even when initialFolder decides where the dialog opens.
    if (root != nullptr && root[0] != '\0' && !QFileInfo(QString::fromUtf8(root)).isDir())
        return kFolderBrowseFailed;
    CWnd* ownerWnd = CWnd::FromHandle(owner);
    QFileDialog dialog(ownerWnd != nullptr ? ownerWnd->widget() : nullptr, QString::fromUtf8(title != nullptr ? title : ""),
                       start);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return kFolderBrowseCancelled;
    const std::string chosen = dialog.selectedFiles().front().toStdString();
    // The size counts UTF-8 bytes and the terminator: a 10-byte path needs a buffer of 11, and a
    // shorter one fails without truncation.
    if (path == nullptr || chosen.size() + 1 > size)
        return kFolderBrowseFailed;
    std::memcpy(path, chosen.c_str(), chosen.size() + 1);
    return kFolderChosen;
}
