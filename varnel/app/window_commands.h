// The main window's window and tool bar commands: showing the tool bars and
// panes (the text window's candidate bar among them), their icon sizes and
// lock, the main bar's labels, the text window's zoom and whole page copied,
// and arranging, restoring and closing the child windows.
#pragma once

#include "app/command_owner.h"

class CMDIFrameWnd;

namespace varnel {

class FrameContext;

// One step of the text window's layout zoom: a positive step towards larger
// text; the picture follows with synchronised zoom. The new divisor (the
// stored one when no text window shows its layout display).
int StepTextReduction(FrameContext& context, int step);
// With synchronised zoom on ("SyncScale"), the picture window takes the
// text's layout zoom 1/divisor.
void PictureFollowsTextZoom(FrameContext& context, int divisor);

class WindowCommands : public CommandOwner {
public:
    // window: the main window, whose child windows the arrangement commands
    // arrange and which the restore command restores.
    WindowCommands(FrameContext& context, CMDIFrameWnd& window) : context_(context), window_(window) {}
    std::string name() const override { return "windows and bars"; }
    std::vector<CommandRange> commands() const override;
    // A bar's or pane's command is checked while it shows and waits for its
    // bar or pane; the zoom commands wait for a shown layout display while
    // idle; tiling and cascading wait for a child window.
    CommandState state(unsigned id) const override;
    void run(unsigned id) override;

private:
    FrameContext& context_;
    CMDIFrameWnd& window_;
};

}  // namespace varnel
