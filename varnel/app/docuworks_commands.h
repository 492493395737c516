// DocuWorks documents: their pages come in and go out through the DocuWorks
// API, which this system does not have. The import command and a document
// given to the program say so, naming the document, and add nothing; the
// save command says so and writes nothing.
#pragma once

#include <string>

#include "app/command_owner.h"

namespace varnel {

class FrameContext;

// A DocuWorks document given to the program (opened, dropped or named by
// the driving program): refused with a message naming it.
void RefuseDocuWorksDocument(const std::string& path);

class DocuWorksCommands : public CommandOwner {
public:
    explicit DocuWorksCommands(FrameContext& context) : context_(context) {}
    std::string name() const override { return "DocuWorks"; }
    std::vector<CommandRange> commands() const override;
    // Enabled while idle.
    CommandState state(unsigned id) const override;
    // Says, while idle, that this system has no DocuWorks.
    void run(unsigned id) override;

private:
    FrameContext& context_;
};

}  // namespace varnel
