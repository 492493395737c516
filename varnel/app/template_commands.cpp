// The page template commands of the main frame: registering the page's areas
// as a template of the template folder.
#include <filesystem>
#include <system_error>

#include "app/main_frame.h"
#include "app/recognition_workspace.h"
#include "app/vnl_ocr_app.h"
#include "base/command_ids.h"
#include "recognition/recognize.h"
#include "ui/picture/picture_frame.h"
#include "ui/picture/picture_view.h"

namespace varnel {

namespace {

picture::CChildFramePict* shownPictureWindow(CMainFrame& frame) {
    return dynamic_cast<picture::CChildFramePict*>(frame.GetVisibleChildFrame(ChildKind::Picture));
}

picture::COcrDwView* shownPictureView(CMainFrame& frame) {
    picture::CChildFramePict* window = shownPictureWindow(frame);
    return window != nullptr ? window->view() : nullptr;
}

// The engine mode in which templates can be registered: the Japanese engine.
constexpr int kJapaneseEngineMode = 0;

}  // namespace

void CMainFrame::OnTemplateRegister() {
    picture::COcrDwView* view = shownPictureView(*this);
    if (view == nullptr || !view->hasImage() || !m_recognition) return;
    std::string folder = m_settings.templateFolder;
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    Fld* areas = view->areas().GetFieldList();
    // The dialog holds the program until it closes.
    const int result =
        m_recognition->driver().RegisterTemplate(shownPictureWindow(*this)->GetSafeHwnd(), &areas, folder);
    if (result >= 0) m_settings.templateFolder = folder;
}

void CMainFrame::OnUpdateTemplateRegister(CCmdUI* ui) {
    picture::COcrDwView* view = shownPictureView(*this);
    const CVnlOcrApp* app = GetVnlApp();
    // The menu's command registers the areas of template creation only; the
    // picture toolbar's button whenever a picture is shown.
    const bool menuCommand = ui->m_nID == kCmdTemplateRegister;
    ui->Enable(view != nullptr && m_busyMode == kBusyIdle &&
               (!menuCommand || (view->hasImage() && app != nullptr && app->m_nRecgEngineMode == kJapaneseEngineMode &&
                                 IsLayoutMode() == 0)));
}

}  // namespace varnel
