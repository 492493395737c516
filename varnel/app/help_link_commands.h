// The help menu's links out of the program: the online FAQ's pages, the
// maker's home page and support form in the desktop's browser, the
// manual's chapters, and the about box.
#pragma once

#include "app/command_owner.h"

namespace varnel {

class FrameContext;

class HelpLinkCommands : public CommandOwner {
public:
    explicit HelpLinkCommands(FrameContext& context) : context_(context) {}
    std::string name() const override { return "help links"; }
    std::vector<CommandRange> commands() const override;
    // The FAQ pages wait while the frame is busy; the others are always offered.
    CommandState state(unsigned id) const override;
    void run(unsigned id) override;

private:
    // Opens a web address in the desktop's browser; says so when it cannot.
    void openWebAddress(const std::string& address);

    FrameContext& context_;
};

}  // namespace varnel
