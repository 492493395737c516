// The File menu's saves into the desktop-search tool's folder and the
// information folder, answered whichever window is active.
#pragma once

#include "app/command_owner.h"

namespace varnel {

class FrameContext;

class DesktopSearchCommands : public CommandOwner {
public:
    explicit DesktopSearchCommands(FrameContext& context) : context_(context) {}
    std::string name() const override { return "desktop search"; }
    std::vector<CommandRange> commands() const override;
    // Enabled while idle with a recognised page.
    CommandState state(unsigned id) const override;
    void run(unsigned id) override;

private:
    FrameContext& context_;
};

}  // namespace varnel
