#include "app/text_save_commands.h"

#include "app/frame_context.h"
#include "app/recognition_workspace.h"
#include "base/command_ids.h"
#include "document/text_page_store.h"  // for CTextPage::GetTextPageCount

namespace varnel {

std::vector<CommandRange> TextSaveCommands::commands() const { return {{kCmdTextSaveAs, kCmdTextSaveAs}}; }

CommandState TextSaveCommands::state(unsigned) const {
    recognition::RecognitionWorkspace* workspace = context_.recognition();
    return CommandState::enabledIf(context_.isIdle() && workspace != nullptr &&
                                   workspace->textPages().GetTextPageCount() > 0);
}

void TextSaveCommands::run(unsigned id) {
    if (state(id).enabled) context_.recognition()->saveRecognisedTextAs();
}

}  // namespace varnel
