// The page template commands of the main frame: registering the page's areas
// as a template of the template folder, reading or matching a template onto
// the page, modifying and deleting templates, and exporting them into a new
// folder. Each runs the layout library's dialog over the template folder and
// keeps the folder the dialog ended in. Also the character kinds that
// recognition may return: the catalogue's table editor and the character
// classes of the selected area or of new areas.
#include <array>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <QPointer>

#include "app/main_frame.h"
#include "app/recognition_workspace.h"
#include "app/vnl_ocr_app.h"
#include "base/command_ids.h"
#include "base/vocabulary.h"  // for the engine modes
#include "base/window_settings.h"  // for StoreDefaultCharSpec
#include "codepage.h"              // for win::utf8ToSjis
#include "fld.h"
#include "ostrane/ostrane.h"       // for CharSpecset, CharspecSysEntry
#include "recognition/attribute_commands.h"
#include "ui/dialogs/char_class_dialog.h"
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

// The library's exported calls take paths and titles in 260-byte buffers.
constexpr std::size_t kLibraryPathBuffer = 260;

// Names the catalogues to the library: the system one, and the folder of the
// user's, which a first table creates.
void prepareCharKindCatalogues(const SettingsProfile& settings) {
    if (!settings.charspecSysEntry.empty()) CharspecSysEntry(settings.charspecSysEntry.c_str());
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(settings.charspecFile).parent_path(), ignored);
}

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
    view->ShowDialogTemplate(true);
    const bool ran = runTemplateDialog(operation, nullptr, result);
    view->ShowDialogTemplate(false);
    if (!ran || result <= 0) return;
    SetBusyMode(kBusyTemplateReadIn);
    view->BeginTemplateReadIn([this](bool accepted) { endTemplateReadIn(accepted); });
}

void CMainFrame::endTemplateReadIn(bool accepted) {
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
    const int engineMode = app != nullptr ? app->m_nRecgEngineMode : kJapaneseEngineMode;
    bool enabled = m_busyMode == kBusyIdle;
    if (ui->m_nID == kCmdTemplateRead || ui->m_nID == kCmdTemplateMatch) {
        // Onto a shown page, in the Japanese engineMode mode.
        const picture::COcrDwView* view = shownPictureView(*this);
        enabled = enabled && view != nullptr && view->hasImage() && engineMode == kJapaneseEngineMode;
    } else if (ui->m_nID != kCmdTemplateExport) {
        enabled = enabled && IsLayoutMode() == 0 && engineMode != kAsianEngineMode;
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

void CMainFrame::OnCharKindTable(UINT id) {
    prepareCharKindCatalogues(m_settings);
    // The commands run the editor in its register, modify and delete modes.
    const int mode = static_cast<int>(id - kCmdCharKindRegister) + 1;
    std::array<char, kLibraryPathBuffer> title{};
    std::strncpy(title.data(), win::utf8ToSjis(m_settings.charspecItem).c_str(), title.size() - 1);
    CharSpecset(GetSafeHwnd(), m_settings.charspecFile.c_str(), title.data(), mode);
}

void CMainFrame::OnCharacterClassSettings() {
    if (!m_recognition) return;
    prepareCharKindCatalogues(m_settings);
    picture::COcrDwView* view = shownPictureView(*this);
    Fld* area = view != nullptr && view->hasImage() ? view->areas().GetCurrentField() : nullptr;
    // A figure has no characters to limit.
    if (area != nullptr && area->attr.areaType == kAreaFigure) return;
    picture::CChildFramePict* picture = shownPictureWindow(*this);
    // An area of the shown page is edited beside the picture, where its
    // table cells are chosen by clicks; the dialog stays open meanwhile.
    if (area != nullptr && picture != nullptr) {
        view->OpenCharClassDialog(picture, m_settings.charspecFile, m_settings.charspecItem);
        return;
    }
    recognition::RecgAttributeCommands& attributes = m_recognition->attributes();
    CAtrSetDlg dialog(picture != nullptr ? static_cast<CWnd*>(picture) : this);
    dialog.m_specFile = m_settings.charspecFile;
    dialog.m_title = m_settings.charspecItem;
    const FldAttr& record = attributes.defaults();
    dialog.m_mask = record.charKinds[0] & 0xFF;
    dialog.m_specNumber = record.charKinds[1];
    SetBusyMode(kBusyCharKind);
    // While the dialog is up the picture keeps its zoom and move tools
    // and nothing else; closing gives every tool button back.
    const QPointer<picture::PictureFramePanel> tools = picture != nullptr ? picture->panel() : nullptr;
    if (tools) tools->DisableToolButtonsPartly();
    dialog.DoModal();
    SetBusyMode(kBusyIdle);
    if (tools) tools->EnableAllToolButtons();
    const int mask = storedClassMask(dialog.m_mask);
    const bool individual = (mask & kClassIndividual) != 0;
    attributes.SetDefaultCharKinds(mask, individual ? dialog.m_specNumber : record.charKinds[1]);
    if (dialog.m_finished) {
        m_settings.charspecItem = dialog.m_title;
        StoreDefaultCharSpec(m_settings, mask, attributes.defaults().charKinds[1]);
    }
}

void CMainFrame::OnUpdateCharKindCommand(CCmdUI* ui) { ui->Enable(m_recognition && m_busyMode == kBusyIdle); }

}  // namespace varnel
