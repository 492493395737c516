// The pattern dictionary manager of the candidate menu, answered whichever
// window is active.
#pragma once

#include "app/command_owner.h"

namespace varnel {

class FrameContext;

class PatternDictionaryCommands : public CommandOwner {
public:
    explicit PatternDictionaryCommands(FrameContext& context) : context_(context) {}
    std::string name() const override { return "pattern dictionaries"; }
    std::vector<CommandRange> commands() const override;
    // Enabled while idle with recognition set up.
    CommandState state(unsigned id) const override;
    // The manager over the user's pattern dictionary; a damaged dictionary is said instead.
    void run(unsigned id) override;

private:
    FrameContext& context_;
};

}  // namespace varnel
