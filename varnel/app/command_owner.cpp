/*
 * Gathers the command ranges of several owners into one sorted table and sends menu and button
 * messages through it. The constructor fills and checks the table once; after that, route looks up
 * the owner through ownerOf and either applies its state or runs it. Claims hold plain pointers to
 * the owners, which owners_ keeps alive.
 */
#include "app/command_owner.h"

#include <algorithm>

#include "afxmsgmap.h"  // for CN_COMMAND, CN_UPDATE_COMMAND_UI
#include "cmdtarget.h"  // for CCmdUI

namespace varnel {

void ApplyCommandState(const CommandState& state, CCmdUI& ui) {
    if (state.text) ui.SetText(state.text->c_str());
    ui.Enable(state.enabled);
    if (state.checked) ui.SetCheck(*state.checked ? 1 : 0);
    if (state.hidden) ui.SetVisible(!*state.hidden);
}

CommandOwners::CommandOwners(std::vector<std::unique_ptr<CommandOwner>> owners) : owners_(std::move(owners)) {
    for (const auto& owner : owners_) {
        for (const CommandRange& range : owner->commands()) {
            if (range.last < range.first)
                throw std::invalid_argument(owner->name() + ": command range " + std::to_string(range.first) +
                                            " to " + std::to_string(range.last) + " is empty");
            claims_.push_back({range, owner.get()});
        }
    }
    // Once sorted by first id, any overlap shows up between two neighbours, so one pass is enough.
    // Ranges 10 to 20 and 20 to 25 clash on 20, as both ends belong to a range.
    std::sort(claims_.begin(), claims_.end(),
              [](const Claim& a, const Claim& b) { return a.range.first < b.range.first; });
    for (size_t i = 1; i < claims_.size(); ++i) {
        const Claim& before = claims_[i - 1];
        const Claim& claim = claims_[i];
        if (claim.range.first <= before.range.last)
            throw CommandClash("command " + std::to_string(claim.range.first) + " is claimed by " +
                               before.owner->name() + " and " + claim.owner->name());
    }
}

CommandOwner* CommandOwners::ownerOf(unsigned id) const {
    // The last claim starting at or before id.
    const auto after = std::upper_bound(claims_.begin(), claims_.end(), id,
                                        [](unsigned value, const Claim& claim) { return value < claim.range.first; });
    if (after == claims_.begin()) return nullptr;
    const Claim& claim = *std::prev(after);
    // With claims 10 to 12 and 20 to 25, id 15 lands on the first and fails its upper end.
    return id <= claim.range.last && claim.owner->takes(id) ? claim.owner : nullptr;
}

bool CommandOwners::route(unsigned id, int code, void* extra) const {
    if (code != CN_COMMAND && code != CN_UPDATE_COMMAND_UI) return false;
    CommandOwner* owner = ownerOf(id);
    if (owner == nullptr) return false;
    // For this code extra must point to a CCmdUI; a run ignores it.
    if (code == CN_UPDATE_COMMAND_UI)
        ApplyCommandState(owner->state(id), *static_cast<CCmdUI*>(extra));
    else
        owner->run(id);
    return true;
}

}  // namespace varnel
