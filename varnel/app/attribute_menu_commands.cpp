// The main window's recognition attribute commands: the area type,
// language, columns, line feed, blank and ruby choices of new areas and of
// the area selected in the picture, the text analysis dictionary, and how
// the settings keep them.
#include <algorithm>

#include "app/main_bars.h"
#include "app/main_frame.h"
#include "app/picture_window.h"  // for ChooseLanguageForShownPage
#include "app/recognition_workspace.h"
#include "app/vnl_ocr_app.h"
#include "base/command_ids.h"
#include "base/messages.h"  // for LoadMessageString
#include "base/settings_keys.h"
#include "base/vocabulary.h"  // for kAreaLanguageMixed, engine modes
#include "document/page_store.h"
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

}  // namespace

void CMainFrame::OnAttributeCommand(UINT id) {
    if (applyRecognitionAttributeCommand(id)) {
        attributeCommandApplied();
        return;
    }
    if (id >= kCmdAreaAuto && id <= kCmdAreaSeparator) {
        m_settings.areaTypeCommand = id;
    } else if (id >= kCmdLangJapanese && id <= kCmdLangHangul) {
        m_settings.languageCommand = id;
    } else if (id >= kCmdColumnsAuto && id <= kCmdColumnsVerticalMulti) {
        m_settings.columnsCommand = id;
    } else if (id >= kCmdLineFeedBlock && id <= kCmdLineFeedNatural) {
        m_settings.lineFeedCommand = id;
    } else if (id >= kCmdBlankOutput && id <= kCmdBlankNone) {
        m_settings.blankCommand = id;
    } else if (id >= kCmdRubyDelete && id <= kCmdRubyKeep) {
        m_settings.rubyCommand = id;
    }
    if (m_bars) m_bars->refreshAttributeImages();
}

// A language chosen by the user with none of the page's areas selected is
// what the user wants the shown page read in: every area of the page takes
// it along with the areas made on it from now on, so that reading the page
// again, however asked for, reads it in that language. It is the page's
// alone: pages shown later are read in the language of the settings, which
// an unnoticed choice would otherwise change for every page to come. A
// selected area takes it alone, as the other attribute commands do.
void CMainFrame::OnLanguageCommand(UINT id) {
    const UINT before = m_settings.languageCommand;
    bool chosen = false;
    const auto choose = [&] {
        OnAttributeCommand(id);
        chosen = id == kCmdLangOther ? m_settings.languageCommand != before : m_settings.languageCommand == id;
        return chosen;
    };
    picture::COcrDwView* view = openPictureView();
    // An Asian language switches the engine, which clears every page's areas.
    const bool forShownPage = view != nullptr && !view->areas().HasSelection() && id < kCmdLangChineseSimplified;
    if (!forShownPage || !ChooseLanguageForShownPage(*this, choose)) {
        choose();
        return;
    }
    if (!chosen || !view->areas().HasFields()) return;
    FldAttr defaults{};
    view->areas().GetDefaultAttributes(defaults);
    const int language = defaults.mixedEuropean != 0 ? kAreaLanguageMixed : defaults.language;
    if (view->areas().SetAttributeOfAllFields(recognition::kKindLanguage, language) == 0) return;
    const std::string text = LoadMessageString(kIdsLanguageForWholePage, kStatusMessageBytes);
    if (m_bars) m_bars->setMessage(QString::fromStdString(text));
    GetVnlApp()->trace(text.c_str());
}

picture::COcrDwView* CMainFrame::openPictureView() {
    auto* picture = dynamic_cast<picture::CChildFramePict*>(GetChildFrame(ChildKind::Picture));
    return picture != nullptr ? picture->view() : nullptr;
}

void CMainFrame::attributeCommandApplied() {
    // The toolbar's drop-down buttons show the new choice.
    if (m_bars) m_bars->refreshAttributeImages();
    tellWhenOnlyNewAreasChanged();
}

bool CMainFrame::SetRecognitionLanguage(UINT id) {
    if (!m_recognition) return false;
    syncRecognitionAttributes();
    m_recognition->attributes().OnRecognitionLanguage(static_cast<int>(id), false);
    // A refused switch leaves the language as it was.
    if (m_recognition->attributes().state().language != static_cast<int>(id)) return false;
    storeRecognitionAttributes();
    attributeCommandApplied();
    return true;
}

// The page's areas keep their attributes when none of them is selected: a
// new recognition of the page would repeat its old result, so the user
// learns that only areas made from now on take the choice.
void CMainFrame::tellWhenOnlyNewAreasChanged() {
    picture::COcrDwView* view = openPictureView();
    if (view == nullptr || m_bars == nullptr) return;
    const picture::CRecgArea& areas = view->areas();
    if (!areas.HasFields() || areas.HasSelection()) return;
    const std::string text = LoadMessageString(kIdsAttributeForNewAreas, kStatusMessageBytes);
    m_bars->setMessage(QString::fromStdString(text));
    GetVnlApp()->trace(text.c_str());
}

void CMainFrame::OnUpdateAreaType(CCmdUI* ui) {
    ui->SetCheck(ui->m_nID == m_settings.areaTypeCommand);
    ui->Enable(m_busyMode == kBusyIdle && engineMode() != kMultilingualEngineMode);
}

void CMainFrame::OnUpdateLanguage(CCmdUI* ui) {
    const UINT id = ui->m_nID;
    const bool listed = (m_settings.languageCommand >= kCmdLangJapanese && m_settings.languageCommand <= kCmdLangEuropeanLast) ||
                        (m_settings.languageCommand >= kCmdLangChineseSimplified && m_settings.languageCommand <= kCmdLangHangul);
    ui->SetCheck(id == (listed ? m_settings.languageCommand : kCmdLangOther));
    bool enabled = m_busyMode == kBusyIdle && m_settings.areaTypeCommand != kCmdAreaFigure;
    const bool asian = id >= kCmdLangChineseSimplified;
    const bool automation = GetVnlApp() != nullptr && GetVnlApp()->m_bAutomation;
    if (engineMode() == kAsianEngineMode) {
        if (!asian && !m_pages.empty()) enabled = false;
    } else if (asian) {
        enabled = enabled && m_pages.empty() && !automation;
    }
    ui->Enable(enabled);
}

void CMainFrame::OnUpdateColumns(CCmdUI* ui) {
    const UINT id = ui->m_nID;
    ui->SetCheck(id == m_settings.columnsCommand);
    bool enabled = m_busyMode == kBusyIdle && m_settings.areaTypeCommand != kCmdAreaFigure &&
                   engineMode() != kMultilingualEngineMode;
    if (europeanLanguage() && engineMode() != kAsianEngineMode && id >= kCmdColumnsVerticalSingle) enabled = false;
    ui->Enable(enabled);
}

void CMainFrame::OnUpdateLineFeed(CCmdUI* ui) {
    const UINT id = ui->m_nID;
    ui->SetCheck(id == m_settings.lineFeedCommand);
    bool enabled = m_busyMode == kBusyIdle && m_settings.areaTypeCommand != kCmdAreaTable &&
                   m_settings.areaTypeCommand != kCmdAreaFigure && engineMode() == kJapaneseEngineMode;
    if (id == kCmdLineFeedNatural && europeanLanguage()) enabled = false;
    ui->Enable(enabled);
}

void CMainFrame::OnUpdateBlank(CCmdUI* ui) {
    ui->SetCheck(ui->m_nID == m_settings.blankCommand);
    ui->Enable(m_busyMode == kBusyIdle && m_settings.lineFeedCommand != kCmdLineFeedBlock && !europeanLanguage() &&
               m_settings.areaTypeCommand != kCmdAreaFigure && engineMode() == kJapaneseEngineMode);
}

void CMainFrame::OnUpdateRuby(CCmdUI* ui) {
    if (ui->m_nID != kCmdRubyButton) ui->SetCheck(ui->m_nID == m_settings.rubyCommand);
    const bool noRubyArea = m_settings.areaTypeCommand == kCmdAreaTable || m_settings.areaTypeCommand == kCmdAreaFigure ||
                            m_settings.areaTypeCommand == kCmdAreaDeletion || m_settings.areaTypeCommand == kCmdAreaSeparator;
    ui->Enable(m_busyMode == kBusyIdle && !noRubyArea && !europeanLanguage() && engineMode() == kJapaneseEngineMode);
}

void CMainFrame::OnAnalysisDictionary(UINT id) { m_settings.analysisDictCommand = id; }

void CMainFrame::OnUpdateAnalysisDictionary(CCmdUI* ui) {
    ui->SetCheck(ui->m_nID == m_settings.analysisDictCommand);
    ui->Enable(engineMode() == kJapaneseEngineMode);
}

bool CMainFrame::europeanLanguage() const {
    return m_settings.languageCommand == kCmdLangEnglish || m_settings.languageCommand > kCmdLangJapaneseMixed;
}

void CMainFrame::syncRecognitionAttributes() {
    if (!m_recognition) return;
    recognition::RecgAttributeCommands& commands = m_recognition->attributes();
    recognition::RecgAttrCommandState state = commands.state();
    state.areaType = static_cast<int>(m_settings.areaTypeCommand);
    state.language = static_cast<int>(m_settings.languageCommand);
    state.columns = static_cast<int>(m_settings.columnsCommand);
    state.lineBreak = static_cast<int>(m_settings.lineFeedCommand);
    state.blank = static_cast<int>(m_settings.blankCommand);
    state.ruby = static_cast<int>(m_settings.rubyCommand);
    // "MixedRate" 1..3 is the degree 0..2.
    state.mixingDegree = std::clamp(m_settings.intValue(kRecognitionSection, keys::kMixedRate) - 1, 0, 2);
    for (std::size_t i = 0; i < std::size(kStoredDelimitingOrder); ++i)
        state.delimiting[kStoredDelimitingOrder[i]] = m_settings.ruledLines[i];
    // The settings follow every change of the commands, also the ones an
    // area selected in the picture makes: the default record of new areas is
    // rebuilt only when something else changed the settings.
    if (state == commands.state()) return;
    commands.state() = state;
    commands.setMixedDictionary(state.language == kCmdLangJapaneseMixed);
    commands.BuildDefaultAreaAttributes();
}

void CMainFrame::storeRecognitionAttributes() {
    const recognition::RecgAttrCommandState& state = m_recognition->attributes().state();
    m_settings.areaTypeCommand = static_cast<UINT>(state.areaType);
    m_settings.languageCommand = static_cast<UINT>(state.language);
    m_settings.columnsCommand = static_cast<UINT>(state.columns);
    m_settings.lineFeedCommand = static_cast<UINT>(state.lineBreak);
    m_settings.blankCommand = static_cast<UINT>(state.blank);
    m_settings.rubyCommand = static_cast<UINT>(state.ruby);
    m_settings.setIntValue(kRecognitionSection, keys::kMixedRate, state.mixingDegree + 1);
    for (std::size_t i = 0; i < std::size(kStoredDelimitingOrder); ++i)
        m_settings.ruledLines[i] = state.delimiting[kStoredDelimitingOrder[i]];
}

bool CMainFrame::applyRecognitionAttributeCommand(UINT id) {
    if (!m_recognition) return false;
    syncRecognitionAttributes();
    if (!m_recognition->attributes().OnCommand(static_cast<int>(id))) return false;
    storeRecognitionAttributes();
    return true;
}

// These three run inside the attribute commands too (the areas answer a
// command by selecting the area they laid out again): they work on the
// commands' state as it is, which the settings follow.
void CMainFrame::UpdateAttributeCommands(const FldAttr& record) {
    if (!m_recognition) return;
    m_recognition->attributes().UpdateAttributeCommands(record);
    storeRecognitionAttributes();
    if (m_bars) m_bars->refreshAttributeImages();
}

void CMainFrame::RefreshAttributeCommands() {
    if (!m_recognition) return;
    UpdateAttributeCommands(m_recognition->attributes().defaults());
    m_recognition->pages().DeleteCurrentPageLayoutFiles();
}

void CMainFrame::BuildDefaultAreaAttributes() {
    if (m_recognition) m_recognition->attributes().BuildDefaultAreaAttributes();
}

void CMainFrame::UpdateAreaNumberCombo() {
    if (!m_bars) return;
    auto* window = static_cast<picture::CChildFramePict*>(GetChildFrame(ChildKind::Picture));
    picture::COcrDwView* view = window != nullptr ? window->view() : nullptr;
    if (view == nullptr) {
        m_bars->setAreaNumbers(0, 0);
        return;
    }
    m_bars->setAreaNumbers(view->areas().GetFieldCount(), view->areas().GetCurrentFieldNumber());
}

}  // namespace varnel
