/*
 * The two titled message boxes of a frame context: both add the application's title and leave the
 * showing to the virtual messageBox.
 */
#include "app/frame_context.h"

#include "base/messages.h"  // for LoadMessageString
#include "msgbox.h"         // for MB_OK
#include "res/program_resources.h"  // for kIdsAppTitle

namespace varnel {

void FrameContext::tell(const std::string& text, unsigned icon) {
    messageBox(text, MB_OK | icon, LoadMessageString(kIdsAppTitle));
}

int FrameContext::ask(const std::string& text, unsigned type) {
    return messageBox(text, type, LoadMessageString(kIdsAppTitle));
}

}  // namespace varnel
