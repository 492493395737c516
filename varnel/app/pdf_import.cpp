// PDF files opened as pages: every caller that meets a PDF (the open
// dialog, a folder, a dropped or handed-over file, the command line) comes
// here. The pages are rendered into the PDF work folder and read as image
// files, so they are prepared as pages from files are.
#include <memory>
#include <string>
#include <vector>

#include "app/main_frame.h"
#include "app/recognition_workspace.h"
#include "app/vnl_ocr_app.h"
#include "base/folders.h"                   // for GetWorkPdfFolder
#include "base/messages.h"                  // for LoadMessageString, kStoreFullMessage
#include "document/page_store.h"            // for CDrawListDlg, kMaxPages
#include "input/pdf_pages.h"
#include "messagepump.h"                     // for AfxPumpMessages
#include "msgbox.h"                         // for messageBoxUtf8
#include "res/program_resources.h"          // for kIdsAppTitle
#include "ui/dialogs/page_range_dialog.h"   // for AskPageRange
#include "ui/dialogs/small_dialogs.h"       // for CPassWord
#include "ui/progress_boxes.h"              // for CProgShow

namespace varnel {

namespace {

// A page still rendering after this long shows the progress box with its Cancel.
constexpr double kSlowRenderSeconds = 1.0;

}  // namespace

input::PdfImportResult CMainFrame::LoadPdfPages(const std::string& path, bool severalFiles) {
    CVnlOcrApp* app = GetVnlApp();
    const bool messages = app == nullptr || app->QuestionsSeen();
    if (!m_recognition || m_recognition->pages().entryCount() >= document::kMaxPages) {
        if (messages && app != nullptr) app->ShowMessageWithHelp(kStoreFullMessage, kStoreFullTopic);
        return input::PdfImportResult::kStopped;
    }
    ClearImportedPages();
    input::PdfIntake intake;
    intake.workFolder = GetWorkPdfFolder();
    intake.dpi = m_settings.pdfOutputDpi;
    intake.severalFiles = severalFiles;
    if (messages) {
        intake.askPassword = [this](std::string& password) {
            CPassWord dialog(this);
            if (dialog.DoModal() != IDOK) return false;
            password = dialog.m_strPassword.str();
            return true;
        };
    }
    // Several chosen pages are read under a progress box whose Cancel stops
    // after the page being read; the pages read by then stay.
    std::unique_ptr<CProgShow> box;
    int total = 0, done = 0;
    const auto showBox = [&] {
        box = std::make_unique<CProgShow>(this);
        if (box->Create(0, this)) {
            box->SetWindowText(LoadMessageString(kIdsAppTitle).c_str());
            box->m_progress.SetRange32(0, total);
            box->SetCountText(done, total);
            box->CenterOnWindow(this);
            box->ShowWindow(SW_SHOW);
        } else {
            box.reset();
        }
    };
    intake.choosePages = [&](int pageCount, std::vector<int>& pages) {
        if (AskPageRange(this, pageCount, PagedFileKind::kPdf, messages, pages) != kPageRangeChosen) return false;
        total = static_cast<int>(pages.size());
        if (messages && total > 1) showBox();
        return true;
    };
    // A page that renders long gets the box too, so that it can be
    // cancelled; the windows stay alive meanwhile.
    intake.renderWait = [&](double elapsedSeconds) {
        if (!box && messages && elapsedSeconds > kSlowRenderSeconds) showBox();
        if (box) return box->IsCancelled() != 0;
        AfxPumpMessages();
        return false;
    };
    intake.tell = [this](const std::string& text, unsigned icon) {
        win::messageBoxUtf8(GetSafeHwnd(), text.c_str(), LoadMessageString(kIdsAppTitle).c_str(), MB_OK | icon);
    };
    const auto pageRead = [&] {
        if (!box) return input::PdfPageAnswer::kAdded;
        ++done;
        box->m_progress.SetPos(done);
        box->SetCountText(done, total);
        return box->IsCancelled() != 0 ? input::PdfPageAnswer::kStop : input::PdfPageAnswer::kAdded;
    };
    intake.addPage = [this, &pageRead](const std::string& pageFile, bool) {
        switch (AddImageFile(pageFile.c_str())) {
            case ImageFileResult::Added: {
                // The page keeps its own image in the work folder as its
                // source: the rendered file is gone after the import.
                document::CDrawListDlg& store = m_recognition->pages();
                const int id = store.FindPageByImageName(pageFile);
                std::string image;
                if (id > 0 && store.GetPageImagePath(id, image) == 0) store.SetPageSourceName(id, image.c_str());
                return pageRead();
            }
            case ImageFileResult::RegisteredAlready:
            case ImageFileResult::Unreadable:
                return pageRead() == input::PdfPageAnswer::kStop ? input::PdfPageAnswer::kStop
                                                                 : input::PdfPageAnswer::kSkipped;
            case ImageFileResult::Cancelled:
            case ImageFileResult::StoreFull: return input::PdfPageAnswer::kStop;
        }
        return input::PdfPageAnswer::kSkipped;
    };
    const input::PdfImportResult result = input::ImportPdfPages(path, intake);
    if (box && box->GetSafeHwnd() != nullptr) box->DestroyWindow();
    if (result == input::PdfImportResult::kDone && app != nullptr) app->AddToRecentFileList(path.c_str());
    return result;
}

}  // namespace varnel
