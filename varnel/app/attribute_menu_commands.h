// The attribute menu's commands: the area type, language, columns, data
// delimiting, line feed, blank and ruby choices of new areas and of the area
// selected in the picture, and the text analysis dictionary; and how the
// settings keep the choices.
#pragma once

#include <functional>

#include "app/command_owner.h"

namespace varnel {

class FrameContext;

class AttributeMenuCommands : public CommandOwner {
public:
    // pagesOpened: whether pages were opened in this session; the Asian
    // languages switch the engine, so they are offered only before any.
    AttributeMenuCommands(FrameContext& context, std::function<bool()> pagesOpened)
        : context_(context), pagesOpened_(std::move(pagesOpened)) {}
    std::string name() const override { return "attribute menu"; }
    std::vector<CommandRange> commands() const override;
    // The area deletion tool is the picture window's while it is open.
    bool takes(unsigned id) const override;
    // Each choice checked as the settings hold it; waiting while busy and
    // for the engine and the other choices that allow it.
    CommandState state(unsigned id) const override;
    // A language chosen with no area of the shown page selected is the
    // shown page's (see run in the source); the others as apply.
    void run(unsigned id) override;

    // An attribute choice for new areas and the selected areas, with none of
    // the language's questions: the choice stored in the settings.
    void apply(unsigned id);
    // The recognition language of new areas (or of the selected areas) as
    // another program sets it, without the question before a switch into or
    // out of the Asian-language mode. False when the switch is refused.
    bool setRecognitionLanguage(unsigned id);

private:
    void chooseLanguage(unsigned id);
    // An attribute command through the recognition attributes, with the
    // changes it makes to other groups; false without them.
    bool applyThroughRecognition(unsigned id);
    // The bars and the status bar after an attribute command changed the state.
    void applied();
    // The status bar says when an attribute command reached no area of the
    // page because none is selected.
    void tellWhenOnlyNewAreasChanged();
    bool europeanLanguage() const;

    FrameContext& context_;
    std::function<bool()> pagesOpened_;
};

// The recognition attributes' commands take the choices of the settings (the
// default record of new areas is rebuilt when they changed); nothing before
// the recognition workspace is made.
void SyncRecognitionAttributes(FrameContext& context);
// The settings keep the recognition attributes' choices.
void StoreRecognitionAttributes(FrameContext& context);

}  // namespace varnel
