// The dialog in which the user picks image files (BMP, TIFF, JPEG, PNG, PDF)
// to bring in as pages: the program's file dialog in open mode with a part
// of its own below the file list, a preview of the selected file, a button
// that switches to choosing a whole folder, and the camera-image switch.
// After OK the caller reads the chosen paths, the chosen row's input kind and
// the camera switch; after Cancel, whether a folder was asked for instead.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

class QFileDialog;
class QWidget;

namespace varnel {

// One filter row of the open dialog: its text, its patterns and the input
// kind it stands for (the file kinds of the extension, 99 for all images).
struct ImageOpenRow {
    const char* text;
    const char* patterns;
    int inputKind;
};
inline constexpr int kInputAllImages = 99;

std::span<const ImageOpenRow> imageOpenRows();
// Whether the name ends in an extension the dialog takes as it stands.
bool HasImageOpenExtension(const std::string& name);
// The name the dialog looks for when a typed name has no such extension: the
// extension of the row (".bmp" for the all-images row) appended.
std::string ImageOpenNameForRow(const std::string& name, int row);
// The preview file kept beside an image: the first letter of its extension
// made 'w' (page.png gives page.wng); empty for a name without an extension.
std::string PreviewFileName(const std::string& imagePath);

class ImageOpenDialogPrivate;

class CFileOpenDlgEx {
public:
    // inputKind chooses the initial row (the first for an unknown kind);
    // singleFile allows one file only; folderButton offers the switch to a
    // folder.
    CFileOpenDlgEx(const std::string& caption, const std::string& folder, int inputKind, bool singleFile,
                   bool folderButton, QWidget* parent);
    ~CFileOpenDlgEx();
    CFileOpenDlgEx(const CFileOpenDlgEx&) = delete;
    CFileOpenDlgEx& operator=(const CFileOpenDlgEx&) = delete;

    // IDOK or IDCANCEL.
    int DoModal();
    // The chosen files in the dialog's order (UTF-8, absolute).
    std::vector<std::string> GetPathNames() const;
    // The input kind of the chosen row (1 for an unknown row).
    int GetSelectedInputKind() const;
    QFileDialog* dialog() const;

    int m_bShowPreview = 0;       // check box "ﾌﾟﾚﾋﾞｭｰの表示(&V)"
    int m_bSavePreview = 0;       // check box "ﾌﾟﾚﾋﾞｭｰの保存(&S)": new previews are kept beside their images
    int m_bCameraProcessing = 0;  // check box "デジカメ画像処理を行う(&D)", set by the caller
    int m_bMultiSelection = 0;    // the result holds several files
    int m_bFolderRequested = 0;   // the dialog was left through its folder button

private:
    std::unique_ptr<ImageOpenDialogPrivate> d_;
};

}  // namespace varnel
