// The one-touch transfers of the transfer menu and bar, and the transfers
// to the cloud services, answered whichever window is active.
#pragma once

#include "app/command_owner.h"

namespace varnel {

class FrameContext;
class TransferOptions;

class TransferCommands : public CommandOwner {
public:
    // options: the transfer menu's choices, kept by the frame.
    TransferCommands(FrameContext& context, const TransferOptions& options) : context_(context), options_(options) {}
    std::string name() const override { return "transfer"; }
    std::vector<CommandRange> commands() const override;
    // Enabled while idle with pages; a cloud transfer needs the program's
    // cloud plug-ins too, a fixed-service one its service, which it shows
    // checked while it is the chosen one.
    CommandState state(unsigned id) const override;
    // The transfer; a fixed-service command first makes its service the chosen one.
    void run(unsigned id) override;

private:
    FrameContext& context_;
    const TransferOptions& options_;
};

}  // namespace varnel
