// The page template commands of the main frame: registering the page's areas
// as a template of the template folder, reading or matching a template onto
// the page, modifying and deleting templates, and exporting them into a new
// folder. Each runs the layout library's dialog over the template folder and
// keeps the folder the dialog ended in.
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

// The engine mode in which templates can be registered, read and matched:
// the Japanese engine; modifying and deleting them is off in the Asian one.
constexpr int kJapaneseEngineMode = 0;
constexpr int kAsianEngineMode = 2;

}  // namespace

bool CMainFrame::runTemplateDialog(recognition::TemplateOperation operation, Fld** areas, int& result) {
    if (!m_recognition) return false;
    CWnd* owner = shownPictureWindow(*this);
    if (owner == nullptr) owner = this;
    std::string folder = m_settings.templateFolder;
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    // The dialog holds the program until it closes.
    result = m_recognition->driver().TemplateDialog(operation, owner->GetSafeHwnd(), areas, folder);
    if (result >= 0) m_settings.templateFolder = folder;
    return true;
}

void CMainFrame::OnTemplateRegister() {
    picture::COcrDwView* view = shownPictureView(*this);
    if (view == nullptr || !view->hasImage()) return;
    Fld* areas = view->areas().GetFieldList();
    int result = 0;
    runTemplateDialog(recognition::TemplateOperation::Register, &areas, result);
}

void CMainFrame::OnTemplateReadOrMatch(UINT id) {
    picture::COcrDwView* view = shownPictureView(*this);
    if (view == nullptr || !view->hasImage()) return;
    int result = 0;
    const auto operation =
        id == kCmdTemplateRead ? recognition::TemplateOperation::Read : recognition::TemplateOperation::Match;
    // The library keeps the template confirmed; the user moves it into place
    // over the page before it becomes the page's areas.
    if (!runTemplateDialog(operation, nullptr, result) || result <= 0) return;
    SetBusyMode(kBusyTemplateReadIn);
    view->BeginTemplateReadIn([this, id](bool accepted) { endTemplateReadIn(accepted, id); });
}

void CMainFrame::endTemplateReadIn(bool accepted, UINT id) {
    SetBusyMode(kBusyIdle);
    if (!m_recognition) return;
    picture::COcrDwView* view = shownPictureView(*this);
    Fld* areas = view != nullptr ? view->areas().GetFieldList() : nullptr;
    std::string folder = m_settings.templateFolder;
    const int result = m_recognition->driver().EndTemplateReadIn(accepted && view != nullptr, &areas, folder);
    if (result < 0) return;
    m_settings.templateFolder = folder;
    if (result == 0 || view == nullptr) return;
    // The library put the template's areas in place of the page's.
    view->SetFieldList(areas);
    if (IsLayoutMode() != 0) PostMessage(WM_COMMAND, kCmdAnalyzeSelected, 0);
}

void CMainFrame::OnTemplateModifyOrDelete(UINT id) {
    int result = 0;
    runTemplateDialog(id == kCmdTemplateModify ? recognition::TemplateOperation::Modify
                                               : recognition::TemplateOperation::Delete,
                      nullptr, result);
}

void CMainFrame::OnTemplateExport() {
    if (m_recognition) m_recognition->driver().ExportTemplates(GetSafeHwnd(), m_settings.templateFolder);
}

void CMainFrame::OnUpdateTemplateCommand(CCmdUI* ui) {
    const CVnlOcrApp* app = GetVnlApp();
    const int engine = app != nullptr ? app->m_nRecgEngineMode : kJapaneseEngineMode;
    bool enabled = m_busyMode == kBusyIdle;
    if (ui->m_nID == kCmdTemplateRead || ui->m_nID == kCmdTemplateMatch) {
        // Onto a shown page, in the Japanese engine mode.
        const picture::COcrDwView* view = shownPictureView(*this);
        enabled = enabled && view != nullptr && view->hasImage() && engine == kJapaneseEngineMode;
    } else if (ui->m_nID != kCmdTemplateExport) {
        enabled = enabled && IsLayoutMode() == 0 && engine != kAsianEngineMode;
    }
    ui->Enable(enabled);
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
