/*
 * Offers two save commands that end in the same call on the picture window. No window pointer is
 * kept between calls: the frame context is asked afresh each time, so a closed window shows up as
 * null.
 */
#include "app/image_save_commands.h"

#include "app/frame_context.h"
#include "app/recognition_workspace.h"
#include "base/command_ids.h"
#include "document/page_store.h"       // for CDrawListDlg::StepToAdjacentPage
#include "mdiframe.h"                  // for CMDIChildWnd
#include "ui/picture/picture_frame.h"  // for CChildFramePict

namespace varnel {
namespace {

picture::CChildFramePict* pictureWindowOf(const FrameContext& context) {
    return dynamic_cast<picture::CChildFramePict*>(context.childWindow(ChildKind::Picture));
}

}  // namespace

std::vector<CommandRange> ImageSaveCommands::commands() const {
    return {{kCmdSaveAsButton, kCmdSaveAsButton}, {kCmdSavePageImages, kCmdSavePageImages}};
}

bool ImageSaveCommands::takes(unsigned id) const {
    CMDIChildWnd* text = context_.childWindow(ChildKind::Text);
    // The null test matters when no child window is open: active and text would both be null,
    // compare equal, and the button would be refused.
    return id != kCmdSaveAsButton || text == nullptr || context_.activeChildWindow() != text;
}

CommandState ImageSaveCommands::state(unsigned id) const {
    picture::CChildFramePict* picture = pictureWindowOf(context_);
    bool enabled = context_.isIdle() && picture != nullptr;
    if (id == kCmdSaveAsButton) {
        // The && keeps a null picture from being dereferenced.
        enabled = enabled && picture->IsWindowVisible();
    } else if (recognition::RecognitionWorkspace* workspace = context_.recognition(); workspace != nullptr) {
        int position = 0;
        // The search starts from a local position of 0, so asking for the state moves no page
        // selection held here.
        enabled = enabled && workspace->pages().StepToAdjacentPage(nullptr, position, 1, true, false) > 0;
    } else {
        enabled = false;
    }
    return CommandState::enabledIf(enabled);
}

void ImageSaveCommands::run(unsigned) {
    picture::CChildFramePict* picture = pictureWindowOf(context_);
    // Tested again because run() does not rely on state() having been asked first.
    if (picture != nullptr && context_.isIdle()) picture->SaveImageAs();
}

}  // namespace varnel
