// The save command of recognised text ("テキスト－名前を付けて保存", F8),
// answered whichever window is active.
#pragma once

#include "app/command_owner.h"

namespace varnel {

class FrameContext;

class TextSaveCommands : public CommandOwner {
public:
    explicit TextSaveCommands(FrameContext& context) : context_(context) {}
    std::string name() const override { return "text save"; }
    std::vector<CommandRange> commands() const override;
    // Enabled while idle with a recognised page.
    CommandState state(unsigned id) const override;
    // The save dialog of the recognised text.
    void run(unsigned id) override;

private:
    FrameContext& context_;
};

}  // namespace varnel
