// DocuWorks documents: their pages come in and go out through the DocuWorks
// API, which this system does not have. The import command and a document
// given to the program say so, naming the document, and add nothing; the
// save command says so and writes nothing.
#include <string>

#include "app/main_frame.h"
#include "app/vnl_ocr_app.h"
#include "base/messages.h"          // for LoadMessageString
#include "msgbox.h"
#include "res/program_resources.h"  // for kIdsAppTitle

namespace varnel {

namespace {

constexpr char kImportFailed[] =
    "DocuWorks文書ファイル : %s\nの読み込みに失敗しました。\nイメージ文書ページが無いか、または読み込めない形式です。";
constexpr char kImportTopic[] = "::/エラーメッセージ/msg_11.htm";
constexpr char kNoDocuWorks[] = "このシステムにはDocuWorksがないため、DocuWorks文書から画像を読み込むことはできません。";
constexpr char kNoDocuWorksSave[] = "このシステムにはDocuWorksがないため、DocuWorks文書形式で保存することはできません。";

}  // namespace

int CMainFrame::LoadXdwPages(const std::string& path) {
    std::string text = kImportFailed;
    text.replace(text.find("%s"), 2, path);
    text += "\n\n";
    text += kNoDocuWorks;
    if (CVnlOcrApp* app = GetVnlApp()) app->ShowMessageWithHelp(text.c_str(), kImportTopic);
    return kXdwFailed;
}

void CMainFrame::OnImportDocuWorks() {
    if (m_busyMode != kBusyIdle) return;
    win::messageBoxUtf8(GetSafeHwnd(), kNoDocuWorks, LoadMessageString(kIdsAppTitle).c_str(), MB_OK | MB_ICONINFORMATION);
}

void CMainFrame::OnSaveDocuWorks() {
    if (m_busyMode != kBusyIdle) return;
    win::messageBoxUtf8(GetSafeHwnd(), kNoDocuWorksSave, LoadMessageString(kIdsAppTitle).c_str(),
                        MB_OK | MB_ICONINFORMATION);
}

}  // namespace varnel
