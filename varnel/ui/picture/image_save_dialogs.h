// The picture window's two save dialogs, both the program's file dialog in
// save mode with a part of their own below the file list:
// - CDrawFileSaveDlg saves page images (fourteen formats) and asks whether
//   the current image or all images are saved;
// - CSelectedDrawFileSaveDlg saves the edit selection (eight formats) with a
//   preview of it and a reduction.
// After OK the caller reads the path, the chosen image format code and the
// dialog's own choices.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "document/packed_dib.h"
#include "windef.h"               // for RECT

class QFileDialog;
class QWidget;

namespace varnel {
class TypedSaveDialog;
}

namespace varnel::picture {

// One filter row of a save dialog: its text, its pattern and the image
// format code it stands for.
struct ImageSaveRow {
    const char* text;
    const char* pattern;
    int code;
};

// The rows of the page-image save dialog and of the selection save dialog, in order.
std::span<const ImageSaveRow> pageImageSaveRows();
std::span<const ImageSaveRow> selectionSaveRows();
// Multi-page formats save every page into one file.
bool isMultiPageFormat(int code);

class CDrawFileSaveDlg {
public:
    enum Scope : int { kAllImages = 0, kCurrentImage = 1 };

    // defaultExtension without the dot, fileName without extension; the
    // initial row is the one of formatCode (the first row for an unknown code).
    CDrawFileSaveDlg(const char* defaultExtension, const char* fileName, const std::string& folder, int formatCode,
                     QWidget* parent);
    ~CDrawFileSaveDlg();
    CDrawFileSaveDlg(const CDrawFileSaveDlg&) = delete;
    CDrawFileSaveDlg& operator=(const CDrawFileSaveDlg&) = delete;

    // IDOK or IDCANCEL.
    int DoModal();
    std::string GetPathName() const;
    int GetSelectedImageFormat() const;
    QFileDialog* dialog() const;

    int m_nImageScope = kCurrentImage;  // radio group 20702 all images (0), 20703 current image (1)
    int m_nCurrentImage = 0;            // the current page, or -1 when the picture window is hidden

private:
    void updateForFormat();

    std::unique_ptr<TypedSaveDialog> d_;
};

class CSelectedDrawFileSaveDlg {
public:
    CSelectedDrawFileSaveDlg(const char* defaultExtension, const char* fileName, const std::string& folder,
                             int formatCode, QWidget* parent);
    ~CSelectedDrawFileSaveDlg();
    CSelectedDrawFileSaveDlg(const CSelectedDrawFileSaveDlg&) = delete;
    CSelectedDrawFileSaveDlg& operator=(const CSelectedDrawFileSaveDlg&) = delete;

    // The page image (not owned) and the selection in image pixels, before DoModal.
    void setSelection(const document::PackedDib& image, const RECT& selection);
    int DoModal();
    std::string GetPathName() const;
    int GetSelectedImageFormat() const;
    // 1, 2, 3, 4, 6, 8, 12 or 16: the selection is saved at 1/divisor.
    int reductionDivisor() const;
    QFileDialog* dialog() const;

private:
    std::unique_ptr<TypedSaveDialog> d_;
    const document::PackedDib* image_ = nullptr;
    RECT selection_{};
    int reductionIndex_ = 0;
};

}  // namespace varnel::picture
