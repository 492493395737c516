// The picture window's save commands: the page images through the
// page-image save dialog, and the edit selection through the selection save
// dialog. The dialogs start in the saved-images folder, which then becomes
// the folder of the file chosen.
#include <filesystem>

#include "document/picture_document.h"      // for the image format codes
#include "msgbox.h"                         // for IDOK
#include "ui/picture/image_save_dialogs.h"
#include "ui/picture/picture_frame.h"
#include "ui/picture/picture_view.h"
#include "ui/picture/picture_view_host.h"
#include "ui/picture/wait_cursor.h"

namespace varnel::picture {

namespace {

constexpr char kDefaultExtension[] = "bmp";
// The name offered when no page gives one.
constexpr char kDefaultName[] = "画像";

std::string folderOf(const std::string& path) { return std::filesystem::path(path).parent_path().string(); }

std::string offeredName(const PictureViewHost& host) {
    const std::string name = host.savedImageName();
    return name.empty() ? kDefaultName : name;
}

}  // namespace

void PictureFramePanel::OnSaveImage() {
    CDrawFileSaveDlg dialog(kDefaultExtension, offeredName(m_host).c_str(), m_host.savedImagesFolder(), m_host.lastImageFormat(),
                            this);
    dialog.m_nImageScope = CDrawFileSaveDlg::kCurrentImage;
    dialog.m_nCurrentImage = isVisible() ? m_host.currentPageId() : -1;
    if (dialog.DoModal() != IDOK) return;
    const std::string path = dialog.GetPathName();
    const int code = dialog.GetSelectedImageFormat();
    const bool currentOnly = dialog.m_nImageScope == CDrawFileSaveDlg::kCurrentImage;
    {
        WaitCursor wait;
        if (code == document::kFormatPdf) {
            m_host.savePagesAsPdf(path, currentOnly);
        } else if (currentOnly && !isMultiPageFormat(code)) {
            m_host.saveCurrentImage(path, code);
        } else {
            m_host.savePageImages(path, code);
        }
    }
    m_host.setLastImageFormat(code);
    m_host.storeSavedImagesFolder(folderOf(path));
}

void PictureFramePanel::OnSaveSelection() {
    const RECT selection = m_view->GetEditSelectionRect();
    if (selection.right <= selection.left || selection.bottom <= selection.top) return;
    CSelectedDrawFileSaveDlg dialog(kDefaultExtension, offeredName(m_host).c_str(), m_host.savedImagesFolder(), document::kFormatBmp,
                                    this);
    dialog.setSelection(m_view->pageDib(), selection);
    if (dialog.DoModal() != IDOK) return;
    const std::string path = dialog.GetPathName();
    m_host.saveImageRegion(path, dialog.GetSelectedImageFormat(), selection, dialog.reductionDivisor());
    m_host.storeSavedImagesFolder(folderOf(path));
}

}  // namespace varnel::picture
