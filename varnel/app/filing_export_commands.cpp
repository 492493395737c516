/*
 * Ties the export command to the frame, with possible() as the condition shared by showing the
 * command and running it.
 */
#include "app/filing_export_commands.h"

#include <cstdint>
#include <vector>

#include "app/filing_export.h"
#include "app/frame_context.h"
#include "app/recognition_workspace.h"
#include "app/vnl_ocr_app.h"  // for GetVnlApp
#include "base/command_ids.h"
#include "base/vocabulary.h"  // for kJapaneseEngineMode
#include "document/page_store.h"  // for CDrawListDlg::GetAllPageIds

namespace varnel {

std::vector<CommandRange> FilingExportCommands::commands() const {
    return {{kCmdQuelloryExport, kCmdQuelloryExport}};
}

bool FilingExportCommands::possible() const {
    recognition::RecognitionWorkspace* workspace = context_.recognition();
    const CVnlOcrApp* app = GetVnlApp();
    std::vector<std::int16_t> pages;
    // The workspace is tested before its pages are used; without an application object the engine
    // mode does not count.
    return context_.isIdle() && workspace != nullptr &&
           (app == nullptr || app->m_nRecgEngineMode == kJapaneseEngineMode) &&
           workspace->pages().GetAllPageIds(pages) > 0;
}

CommandState FilingExportCommands::state(unsigned) const {
    // possible() goes first, so the registry and folder are not read while the program is busy.
    return CommandState::enabledIf(possible() && FilingExportReady());
}

void FilingExportCommands::run(unsigned) {
    // Asked again here, which also ensures that recognition() is not null.
    if (possible()) RunFilingExport(context_, *context_.recognition());
}

}  // namespace varnel
