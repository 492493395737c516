// The map of the main frame's command owners: an id claimed twice stops it
// being made; each id reaches its owner, which sets its state or runs it.
#include <gtest/gtest.h>

#include "afxmsgmap.h"  // for CN_COMMAND, CN_UPDATE_COMMAND_UI
#include "app/command_owner.h"
#include "cmdtarget.h"  // for CCmdUI

namespace varnel {
namespace {

// Stands in for a real command owner: the test chooses the ranges it claims and the id it
// declines. Each run is appended to a vector that belongs to the test and is held here by
// reference, so that vector must outlive the owner. Owners given the same vector leave one common
// record.
class FakeOwner : public CommandOwner {
public:
    FakeOwner(std::string name, std::vector<CommandRange> ranges, std::vector<unsigned>& runs)
        : name_(std::move(name)), ranges_(std::move(ranges)), runs_(runs) {}
    std::string name() const override { return name_; }
    std::vector<CommandRange> commands() const override { return ranges_; }
    // A declined id stays inside the claimed ranges, so claiming and taking can be tested apart.
    // The default of 0 declines no id that these tests use.
    bool takes(unsigned id) const override { return id != declined; }
    // Even ids are enabled and odd ones disabled. The check mark is given a value for every id:
    // with checkedId 204, id 203 reports false, which is not the same as having no check mark.
    CommandState state(unsigned id) const override {
        CommandState state = CommandState::enabledIf(id % 2 == 0);
        state.checked = id == checkedId;
        return state;
    }
    void run(unsigned id) override { runs_.push_back(id); }
    unsigned declined = 0;
    unsigned checkedId = 0;

private:
    std::string name_;
    std::vector<CommandRange> ranges_;
    std::vector<unsigned>& runs_;
};

// Records what the owner's state sets.
class RecordingCmdUI : public CCmdUI {
public:
    void Enable(BOOL on) override { enabled = on != FALSE; }
    void SetCheck(int check) override { checked = check; }
    void SetVisible(BOOL visible) override { shown = visible != FALSE; }
    void SetText(LPCTSTR label) override { text = label; }
    // Empty until the matching setter is called, so a test can tell "set to false or 0" from
    // "never touched".
    std::optional<bool> enabled;
    std::optional<int> checked;
    std::optional<bool> shown;
    std::optional<std::string> text;
};

using Claims = std::vector<std::pair<std::string, std::vector<CommandRange>>>;

std::vector<std::unique_ptr<CommandOwner>> ownersOf(const Claims& claims, std::vector<unsigned>& runs) {
    std::vector<std::unique_ptr<CommandOwner>> owners;
    for (const auto& [name, ranges] : claims) owners.push_back(std::make_unique<FakeOwner>(name, ranges, runs));
    return owners;
}

// Ranges include both ends, so 100 to 110 and 90 to 100 clash at 100. In the rows whose ranges
// start at different ids, the message names the owner with the lower start first, whatever the
// order of the list.
TEST(CommandOwners, AnIdClaimedTwiceStopsTheMap) {
    struct Row {
        const char* name;
        Claims claims;
        const char* clash;  // nullptr: the map is made
    } const rows[] = {
        {"single ids and ranges side by side", {{"a", {{100, 100}, {102, 110}}}, {"b", {{101, 101}, {111, 120}}}}, nullptr},
        {"one id in two owners", {{"save", {{100, 100}}}, {"transfer", {{100, 100}}}},
         "command 100 is claimed by save and transfer"},
        {"an id inside another owner's range", {{"a", {{100, 110}}}, {"b", {{105, 105}}}},
         "command 105 is claimed by a and b"},
        {"ranges that overlap at their ends", {{"a", {{100, 110}}}, {"b", {{90, 100}}}},
         "command 100 is claimed by b and a"},
        {"one owner claiming an id twice", {{"a", {{100, 100}, {100, 101}}}}, "command 100 is claimed by a and a"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<unsigned> runs;
        if (row.clash == nullptr) {
            EXPECT_NO_THROW(CommandOwners{ownersOf(row.claims, runs)});
            continue;
        }
        // Caught by hand instead of with EXPECT_THROW because the message, with its id and both
        // owners, is compared too.
        try {
            CommandOwners owners{ownersOf(row.claims, runs)};
            ADD_FAILURE() << "no clash found";
        } catch (const CommandClash& clash) {
            EXPECT_STREQ(clash.what(), row.clash);
        }
    }
    std::vector<unsigned> runs;
    // A range that runs backwards, 110 to 100, is an error of its own and not an empty claim.
    EXPECT_THROW(CommandOwners{ownersOf({{"a", {{110, 100}}}}, runs)}, std::invalid_argument);
}

TEST(CommandOwners, EachIdReachesItsOwner) {
    std::vector<unsigned> runs;
    auto first = std::make_unique<FakeOwner>("first", std::vector<CommandRange>{{200, 210}}, runs);
    auto second = std::make_unique<FakeOwner>("second", std::vector<CommandRange>{{100, 100}, {300, 300}}, runs);
    // Taken before the pointers are moved into the map; they stay valid as long as the map keeps
    // its owners.
    FakeOwner* firstOwner = first.get();
    FakeOwner* secondOwner = second.get();
    firstOwner->declined = 205;
    firstOwner->checkedId = 204;
    std::vector<std::unique_ptr<CommandOwner>> list;
    list.push_back(std::move(first));
    list.push_back(std::move(second));
    const CommandOwners owners(std::move(list));

    // The ids lie on each range's ends and just outside them. 205 is claimed by the first owner
    // but declined, so it has no owner here, just like the unclaimed 101.
    struct Row {
        unsigned id;
        CommandOwner* owner;
    } const rows[] = {{99, nullptr}, {100, secondOwner}, {101, nullptr}, {200, firstOwner}, {204, firstOwner},
                      {205, nullptr}, {210, firstOwner}, {211, nullptr}, {300, secondOwner}, {301, nullptr}};
    for (const Row& row : rows) EXPECT_EQ(owners.ownerOf(row.id), row.owner) << row.id;

    EXPECT_TRUE(owners.route(204, CN_COMMAND, nullptr));
    EXPECT_FALSE(owners.route(205, CN_COMMAND, nullptr)) << "declined: goes on along the frame's routing";
    EXPECT_FALSE(owners.route(150, CN_COMMAND, nullptr));
    EXPECT_FALSE(owners.route(204, 1, nullptr)) << "a control's notification is not a command";
    EXPECT_EQ(runs, std::vector<unsigned>{204});

    RecordingCmdUI ui;
    EXPECT_TRUE(owners.route(204, CN_UPDATE_COMMAND_UI, &ui));
    EXPECT_EQ(ui.enabled, true);
    EXPECT_EQ(ui.checked, 1);
    EXPECT_EQ(ui.shown, std::nullopt) << "visibility left alone";
    // A fresh recorder, so nothing left from id 204 can pass for a value set by 203.
    RecordingCmdUI odd;
    EXPECT_TRUE(owners.route(203, CN_UPDATE_COMMAND_UI, &odd));
    EXPECT_EQ(odd.enabled, false);
    EXPECT_EQ(odd.checked, 0);
    EXPECT_EQ(runs.size(), 1U) << "updating runs nothing";
}

TEST(CommandOwners, StateSetsOnlyWhatItNames) {
    RecordingCmdUI plain;
    ApplyCommandState(CommandState::enabledIf(true), plain);
    EXPECT_EQ(plain.enabled, true);
    EXPECT_EQ(plain.checked, std::nullopt) << "a command without a check mark gets none";
    EXPECT_EQ(plain.text, std::nullopt) << "the label stays";
    RecordingCmdUI hidden;
    // Left at its default for enabling, which the test expects to disable the command.
    CommandState hiddenState;
    hiddenState.checked = false;
    hiddenState.hidden = true;
    hiddenState.text = "読み上げ停止(&A)";
    ApplyCommandState(hiddenState, hidden);
    EXPECT_EQ(hidden.enabled, false);
    EXPECT_EQ(hidden.checked, 0);
    EXPECT_EQ(hidden.shown, false);
    EXPECT_EQ(hidden.text, "読み上げ停止(&A)");
}

}  // namespace
}  // namespace varnel
