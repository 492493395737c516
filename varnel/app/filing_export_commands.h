// The export to the filing product ("Quelloryへ保存"), answered whichever
// window is active.
#pragma once

#include "app/command_owner.h"

namespace varnel {

class FrameContext;

class FilingExportCommands : public CommandOwner {
public:
    explicit FilingExportCommands(FrameContext& context) : context_(context) {}
    std::string name() const override { return "filing export"; }
    std::vector<CommandRange> commands() const override;
    // Enabled while idle in the Japanese mode with pages, once the
    // product's import folder is ready for an export.
    CommandState state(unsigned id) const override;
    // The export, whether or not the import folder is ready: the export
    // says what stops it.
    void run(unsigned id) override;

private:
    // Idle in the Japanese mode with pages.
    bool possible() const;

    FrameContext& context_;
};

}  // namespace varnel
