// Commands owned by a feature of the main window: each owner names the
// command ids it answers, says their state and carries them out. The main
// frame keeps its owners in a CommandOwners map, asked before the frame's
// routing; an id claimed by two owners stops the frame's start.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

class CCmdUI;

namespace varnel {

// The ids first to last, both included.
struct CommandRange {
    unsigned first;
    unsigned last;
};

// How a command's menu items and buttons show; a check, visibility or label
// left empty stays as the item is.
struct CommandState {
    bool enabled = false;
    std::optional<bool> checked;
    std::optional<bool> hidden;
    std::optional<std::string> text;  // UTF-8, as CCmdUI::SetText takes it

    // Enabled or not, with check and visibility left alone.
    static CommandState enabledIf(bool on) {
        CommandState state;
        state.enabled = on;
        return state;
    }
};

class CommandOwner {
public:
    virtual ~CommandOwner() = default;
    // Names the owner in the message of a clash.
    virtual std::string name() const = 0;
    virtual std::vector<CommandRange> commands() const = 0;
    // Whether the owner answers id now; when not, the command goes on along
    // the frame's routing (the active window's own command of the same id).
    virtual bool takes(unsigned) const { return true; }
    virtual CommandState state(unsigned id) const = 0;
    // Carries out id, or nothing when the owner cannot now.
    virtual void run(unsigned id) = 0;
};

// Two owners claim the same id.
class CommandClash : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// Sets ui (a menu item's or a button's state) from state.
void ApplyCommandState(const CommandState& state, CCmdUI& ui);

class CommandOwners {
public:
    // Throws CommandClash, naming the id and both owners, when two owners
    // claim one id; std::invalid_argument for a range ending before it starts.
    explicit CommandOwners(std::vector<std::unique_ptr<CommandOwner>> owners);

    // The owner of id that takes it now; nullptr when none.
    CommandOwner* ownerOf(unsigned id) const;
    // Answers a frame's command message: code CN_COMMAND runs id, code
    // CN_UPDATE_COMMAND_UI sets the CCmdUI in extra. False when no owner
    // takes id or for another code.
    bool route(unsigned id, int code, void* extra) const;

private:
    struct Claim {
        CommandRange range;
        CommandOwner* owner;
    };
    std::vector<std::unique_ptr<CommandOwner>> owners_;
    std::vector<Claim> claims_;  // sorted by first id, none overlapping
};

}  // namespace varnel
