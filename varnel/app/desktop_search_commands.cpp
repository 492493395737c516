/*
 * Offers two single command ids and hands each to its save function, both under the same
 * condition.
 */
#include "app/desktop_search_commands.h"

#include "app/desktop_search_export.h"
#include "app/frame_context.h"
#include "app/recognition_workspace.h"
#include "base/command_ids.h"
#include "document/text_page_store.h"  // for CTextPage::GetTextPageCount

namespace varnel {

std::vector<CommandRange> DesktopSearchCommands::commands() const {
    return {{kCmdDesktopSearchSave, kCmdDesktopSearchSave}, {kCmdInfoFolderSave, kCmdInfoFolderSave}};
}

CommandState DesktopSearchCommands::state(unsigned) const {
    recognition::RecognitionWorkspace* workspace = context_.recognition();
    // The null test has to come before the page count, which is read through the workspace.
    return CommandState::enabledIf(context_.isIdle() && workspace != nullptr &&
                                   workspace->textPages().GetTextPageCount() > 0);
}

void DesktopSearchCommands::run(unsigned id) {
    // Besides stopping a command that arrives while busy, this guarantees a workspace for the
    // dereferences below.
    if (!state(id).enabled) return;
    if (id == kCmdDesktopSearchSave)
        SaveTextToDesktopSearchFolder(context_, *context_.recognition());
    else
        SaveTextToInfoFolder(context_, *context_.recognition());
}

}  // namespace varnel
