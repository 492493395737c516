// The save button and the main window's save-image command: both save the
// page images through the picture window. The button of an active text
// window is the text window's own.
#pragma once

#include "app/command_owner.h"

namespace varnel {

class FrameContext;

class ImageSaveCommands : public CommandOwner {
public:
    explicit ImageSaveCommands(FrameContext& context) : context_(context) {}
    std::string name() const override { return "image save"; }
    std::vector<CommandRange> commands() const override;
    // Not the save button while the text window is the active one.
    bool takes(unsigned id) const override;
    // Enabled while idle with a picture window: the button while it is
    // shown, the command while the page store holds a page to save.
    CommandState state(unsigned id) const override;
    // The picture window's save dialog.
    void run(unsigned id) override;

private:
    FrameContext& context_;
};

}  // namespace varnel
