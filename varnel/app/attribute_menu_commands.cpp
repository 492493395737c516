#include "app/attribute_menu_commands.h"

#include <QString>
#include <algorithm>
#include <iterator>

#include "app/frame_context.h"
#include "app/main_bars.h"
#include "app/picture_window.h"  // for ChooseLanguageForShownPage
#include "app/recognition_workspace.h"
#include "app/vnl_ocr_app.h"
#include "base/command_ids.h"
#include "base/messages.h"  // for LoadMessageString
#include "base/settings_keys.h"
#include "base/settings_profile.h"
#include "base/vocabulary.h"  // for kAreaLanguageMixed, engine modes
#include "recognition/attribute_commands.h"
#include "res/program_resources.h"
#include "ui/picture/picture_frame.h"  // for CChildFramePict
#include "ui/picture/picture_view.h"   // for COcrDwView
#include "ui/picture/recg_area.h"

namespace varnel {
namespace {

constexpr char kRecognitionSection[] = "認識条件";
// The status bar's message is read whole: room for a long line.
constexpr size_t kStatusMessageBytes = 512;

// "罫線処理" keeps the ten data-delimiting flags in its own order.
using F = recognition::DelimitingFlag;
constexpr F kStoredDelimitingOrder[] = {F::kHorizontalRulesSeparateRows, F::kVerticalRulesSeparateColumns,
                                        F::kRemoveHorizontalDots,        F::kRemoveVerticalDots,
                                        F::kAutoRuledLines,              F::kVerticalDotsSplitCells,
                                        F::kHorizontalDotsSplitCells,    F::kRemoveTouchingRules,
                                        F::kMergeCells,                  F::kRemoveUnderlines};

// The engine mode of the application object: 0 Japanese, 1 European
// multilingual, 2 Asian languages.
int engineMode() {
    const CVnlOcrApp* app = GetVnlApp();
    return app != nullptr ? app->m_nRecgEngineMode : kJapaneseEngineMode;
}

bool inRange(unsigned id, unsigned first, unsigned last) { return id >= first && id <= last; }

// The picture window's view when it is open; null otherwise.
picture::COcrDwView* openPictureView(const FrameContext& context) {
    auto* picture = dynamic_cast<picture::CChildFramePict*>(context.childWindow(ChildKind::Picture));
    return picture != nullptr ? picture->view() : nullptr;
}

// The message in the status bar and in the trace.
void tellInStatusBar(FrameContext& context, const std::string& text) {
    context.showStatusMessage(QString::fromStdString(text));
    GetVnlApp()->trace(text.c_str());
}

}  // namespace

std::vector<CommandRange> AttributeMenuCommands::commands() const {
    return {{kCmdAreaAuto, kCmdAreaSeparator},     {kCmdLangJapanese, kCmdLangHangul},
            {kCmdColumnsAuto, kCmdColumnsVerticalMulti}, {kCmdDataDelimiting, kCmdDataDelimiting},
            {kCmdLineFeedBlock, kCmdLineFeedNatural},    {kCmdBlankOutput, kCmdBlankNone},
            {kCmdRubyDelete, kCmdRubyKeep},          {kCmdRubyButton, kCmdRubyButton},
            {kCmdDictJapanese, kCmdDictEnglish}};
}

bool AttributeMenuCommands::takes(unsigned id) const {
    if (id != kCmdAreaDeletion) return true;
    auto* picture = dynamic_cast<picture::CChildFramePict*>(context_.childWindow(ChildKind::Picture));
    return picture == nullptr || picture->panel() == nullptr;
}

CommandState AttributeMenuCommands::state(unsigned id) const {
    const SettingsProfile& s = context_.settings();
    const bool idle = context_.isIdle();
    const int mode = engineMode();
    CommandState state;
    if (inRange(id, kCmdAreaAuto, kCmdAreaSeparator)) {
        state.checked = id == s.areaTypeCommand;
        state.enabled = idle && mode != kMultilingualEngineMode;
    } else if (inRange(id, kCmdLangJapanese, kCmdLangHangul)) {
        const bool listed = inRange(s.languageCommand, kCmdLangJapanese, kCmdLangEuropeanLast) ||
                            inRange(s.languageCommand, kCmdLangChineseSimplified, kCmdLangHangul);
        state.checked = id == (listed ? s.languageCommand : static_cast<UINT>(kCmdLangOther));
        state.enabled = idle && s.areaTypeCommand != kCmdAreaFigure;
        const bool asian = id >= kCmdLangChineseSimplified;
        const bool automation = GetVnlApp() != nullptr && GetVnlApp()->m_bAutomation;
        if (mode == kAsianEngineMode) {
            if (!asian && pagesOpened_()) state.enabled = false;
        } else if (asian) {
            state.enabled = state.enabled && !pagesOpened_() && !automation;
        }
    } else if (inRange(id, kCmdColumnsAuto, kCmdColumnsVerticalMulti)) {
        state.checked = id == s.columnsCommand;
        state.enabled = idle && s.areaTypeCommand != kCmdAreaFigure && mode != kMultilingualEngineMode;
        if (europeanLanguage() && mode != kAsianEngineMode && id >= kCmdColumnsVerticalSingle) state.enabled = false;
    } else if (inRange(id, kCmdLineFeedBlock, kCmdLineFeedNatural)) {
        state.checked = id == s.lineFeedCommand;
        state.enabled = idle && s.areaTypeCommand != kCmdAreaTable && s.areaTypeCommand != kCmdAreaFigure &&
                        mode == kJapaneseEngineMode;
        if (id == kCmdLineFeedNatural && europeanLanguage()) state.enabled = false;
    } else if (inRange(id, kCmdBlankOutput, kCmdBlankNone)) {
        state.checked = id == s.blankCommand;
        state.enabled = idle && s.lineFeedCommand != kCmdLineFeedBlock && !europeanLanguage() &&
                        s.areaTypeCommand != kCmdAreaFigure && mode == kJapaneseEngineMode;
    } else if (inRange(id, kCmdRubyDelete, kCmdRubyKeep) || id == kCmdRubyButton) {
        // The ruby button's image shows the choice; the button itself is not checked.
        if (id != kCmdRubyButton) state.checked = id == s.rubyCommand;
        const bool noRubyArea = s.areaTypeCommand == kCmdAreaTable || s.areaTypeCommand == kCmdAreaFigure ||
                                s.areaTypeCommand == kCmdAreaDeletion || s.areaTypeCommand == kCmdAreaSeparator;
        state.enabled = idle && !noRubyArea && !europeanLanguage() && mode == kJapaneseEngineMode;
    } else if (inRange(id, kCmdDictJapanese, kCmdDictEnglish)) {
        state.checked = id == s.analysisDictCommand;
        state.enabled = mode == kJapaneseEngineMode;
    }
    // The data-delimiting command has no state of its own: offered always.
    else {
        state.enabled = true;
    }
    return state;
}

void AttributeMenuCommands::run(unsigned id) {
    if (inRange(id, kCmdLangJapanese, kCmdLangHangul)) {
        chooseLanguage(id);
    } else if (inRange(id, kCmdDictJapanese, kCmdDictEnglish)) {
        context_.settings().analysisDictCommand = id;
    } else if (id != kCmdRubyButton) {
        // The ruby button only shows the choice: its drop-down chooses.
        apply(id);
    }
}

void AttributeMenuCommands::apply(unsigned id) {
    if (applyThroughRecognition(id)) {
        applied();
        return;
    }
    SettingsProfile& s = context_.settings();
    if (inRange(id, kCmdAreaAuto, kCmdAreaSeparator)) {
        s.areaTypeCommand = id;
    } else if (inRange(id, kCmdLangJapanese, kCmdLangHangul)) {
        s.languageCommand = id;
    } else if (inRange(id, kCmdColumnsAuto, kCmdColumnsVerticalMulti)) {
        s.columnsCommand = id;
    } else if (inRange(id, kCmdLineFeedBlock, kCmdLineFeedNatural)) {
        s.lineFeedCommand = id;
    } else if (inRange(id, kCmdBlankOutput, kCmdBlankNone)) {
        s.blankCommand = id;
    } else if (inRange(id, kCmdRubyDelete, kCmdRubyKeep)) {
        s.rubyCommand = id;
    }
    if (MainBars* bars = context_.bars()) bars->refreshAttributeImages();
}

// A language chosen by the user with none of the page's areas selected is
// what the user wants the shown page read in: every area of the page takes
// it along with the areas made on it from now on, so that reading the page
// again, however asked for, reads it in that language. It is the page's
// alone: pages shown later are read in the language of the settings, which
// an unnoticed choice would otherwise change for every page to come. A
// selected area takes it alone, as the other attribute commands do.
void AttributeMenuCommands::chooseLanguage(unsigned id) {
    SettingsProfile& s = context_.settings();
    const UINT before = s.languageCommand;
    bool chosen = false;
    const auto choose = [&] {
        apply(id);
        chosen = id == kCmdLangOther ? s.languageCommand != before : s.languageCommand == id;
        return chosen;
    };
    picture::COcrDwView* view = openPictureView(context_);
    // An Asian language switches the engine, which clears every page's areas.
    const bool forShownPage = view != nullptr && !view->areas().HasSelection() && id < kCmdLangChineseSimplified;
    if (!forShownPage || !ChooseLanguageForShownPage(context_, choose)) {
        choose();
        return;
    }
    if (!chosen || !view->areas().HasFields()) return;
    FldAttr defaults{};
    view->areas().GetDefaultAttributes(defaults);
    const int language = defaults.mixedEuropean != 0 ? kAreaLanguageMixed : defaults.language;
    if (view->areas().SetAttributeOfAllFields(recognition::kKindLanguage, language) == 0) return;
    tellInStatusBar(context_, LoadMessageString(kIdsLanguageForWholePage, kStatusMessageBytes));
}

bool AttributeMenuCommands::setRecognitionLanguage(unsigned id) {
    recognition::RecognitionWorkspace* workspace = context_.recognition();
    if (workspace == nullptr) return false;
    SyncRecognitionAttributes(context_);
    workspace->attributes().OnRecognitionLanguage(static_cast<int>(id), false);
    // A refused switch leaves the language as it was.
    if (workspace->attributes().state().language != static_cast<int>(id)) return false;
    StoreRecognitionAttributes(context_);
    applied();
    return true;
}

void AttributeMenuCommands::applied() {
    // The toolbar's drop-down buttons show the new choice.
    if (MainBars* bars = context_.bars()) bars->refreshAttributeImages();
    tellWhenOnlyNewAreasChanged();
}

// The page's areas keep their attributes when none of them is selected: a
// new recognition of the page would repeat its old result, so the user
// learns that only areas made from now on take the choice.
void AttributeMenuCommands::tellWhenOnlyNewAreasChanged() {
    picture::COcrDwView* view = openPictureView(context_);
    if (view == nullptr || context_.bars() == nullptr) return;
    const picture::CRecgArea& areas = view->areas();
    if (!areas.HasFields() || areas.HasSelection()) return;
    tellInStatusBar(context_, LoadMessageString(kIdsAttributeForNewAreas, kStatusMessageBytes));
}

bool AttributeMenuCommands::applyThroughRecognition(unsigned id) {
    recognition::RecognitionWorkspace* workspace = context_.recognition();
    if (workspace == nullptr) return false;
    SyncRecognitionAttributes(context_);
    if (!workspace->attributes().OnCommand(static_cast<int>(id))) return false;
    StoreRecognitionAttributes(context_);
    return true;
}

bool AttributeMenuCommands::europeanLanguage() const {
    const UINT language = context_.settings().languageCommand;
    return language == kCmdLangEnglish || language > kCmdLangJapaneseMixed;
}

void SyncRecognitionAttributes(FrameContext& context) {
    recognition::RecognitionWorkspace* workspace = context.recognition();
    if (workspace == nullptr) return;
    const SettingsProfile& s = context.settings();
    recognition::RecgAttributeCommands& commands = workspace->attributes();
    recognition::RecgAttrCommandState state = commands.state();
    state.areaType = static_cast<int>(s.areaTypeCommand);
    state.language = static_cast<int>(s.languageCommand);
    state.columns = static_cast<int>(s.columnsCommand);
    state.lineBreak = static_cast<int>(s.lineFeedCommand);
    state.blank = static_cast<int>(s.blankCommand);
    state.ruby = static_cast<int>(s.rubyCommand);
    // "MixedRate" 1..3 is the degree 0..2.
    state.mixingDegree = std::clamp(s.intValue(kRecognitionSection, keys::kMixedRate) - 1, 0, 2);
    for (std::size_t i = 0; i < std::size(kStoredDelimitingOrder); ++i)
        state.delimiting[kStoredDelimitingOrder[i]] = s.ruledLines[i];
    // The settings follow every change of the commands, also the ones an
    // area selected in the picture makes: the default record of new areas is
    // rebuilt only when something else changed the settings.
    if (state == commands.state()) return;
    commands.state() = state;
    commands.setMixedDictionary(state.language == kCmdLangJapaneseMixed);
    commands.BuildDefaultAreaAttributes();
}

void StoreRecognitionAttributes(FrameContext& context) {
    const recognition::RecgAttrCommandState& state = context.recognition()->attributes().state();
    SettingsProfile& s = context.settings();
    s.areaTypeCommand = static_cast<UINT>(state.areaType);
    s.languageCommand = static_cast<UINT>(state.language);
    s.columnsCommand = static_cast<UINT>(state.columns);
    s.lineFeedCommand = static_cast<UINT>(state.lineBreak);
    s.blankCommand = static_cast<UINT>(state.blank);
    s.rubyCommand = static_cast<UINT>(state.ruby);
    s.setIntValue(kRecognitionSection, keys::kMixedRate, state.mixingDegree + 1);
    for (std::size_t i = 0; i < std::size(kStoredDelimitingOrder); ++i)
        s.ruledLines[i] = state.delimiting[kStoredDelimitingOrder[i]];
}

}  // namespace varnel
