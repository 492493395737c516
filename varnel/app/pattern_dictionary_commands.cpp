/*
 * Answers one command id by opening the pattern manager on the dictionary that the recognition
 * workspace holds; state and run share one test, so a disabled command does nothing when run.
 */
#include "app/pattern_dictionary_commands.h"

#include "app/frame_context.h"
#include "app/recognition_workspace.h"
#include "app/text_window.h"  // for RunPatternManager
#include "base/command_ids.h"
#include "msgbox.h"  // for MB_ICONERROR
#include "recognition/user_patterns.h"

namespace varnel {

std::vector<CommandRange> PatternDictionaryCommands::commands() const {
    return {{kCmdPatternDictionaries, kCmdPatternDictionaries}};
}

CommandState PatternDictionaryCommands::state(unsigned) const {
    return CommandState::enabledIf(context_.isIdle() && context_.recognition() != nullptr);
}

void PatternDictionaryCommands::run(unsigned id) {
    // This test also guards the next line: state is enabled only when recognition() is not null.
    if (!state(id).enabled) return;
    recognition::UserPatternDictionary& patterns = context_.recognition()->userPatterns();
    if (patterns.damaged()) {
        context_.tell(recognition::patternFileMessage(recognition::PatternFileResult::kDamaged), MB_ICONERROR);
        return;
    }
    RunPatternManager(context_, patterns);
}

}  // namespace varnel
