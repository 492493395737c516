// "認識結果の読み上げ": the text window's page read aloud; the same command
// stops a reading under way, as does the stop command.
#pragma once

#include <memory>

#include "app/command_owner.h"

namespace varnel {

class FrameContext;
class SpeechReader;

class ReadAloudCommands : public CommandOwner {
public:
    explicit ReadAloudCommands(FrameContext& context);
    ~ReadAloudCommands() override;
    std::string name() const override { return "read aloud"; }
    std::vector<CommandRange> commands() const override;
    // The reading command is the stop command, checked, while a reading
    // goes on; otherwise it waits for a shown text window while idle.
    CommandState state(unsigned id) const override;
    void run(unsigned id) override;

private:
    bool reading() const;

    FrameContext& context_;
    // Made on the first reading.
    std::unique_ptr<SpeechReader> speech_;
};

}  // namespace varnel
