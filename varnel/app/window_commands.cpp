/*
 * Decides for the main window's view and arrangement commands whether each is offered and checked,
 * and carries it out. WindowCommands::state and WindowCommands::run sort an id with the same tests
 * and find its bar, pane or view through the same helpers in the unnamed namespace, so what one
 * reports is what the other changes. No window is remembered between calls: each call asks
 * FrameContext again, and a missing window shows up as null. The text zoom lives in the view as a
 * divisor and in the settings as a menu command id, and the picture window takes it over when
 * synchronised zoom is on.
 */
#include "app/window_commands.h"

#include <QDockWidget>
#include <QToolBar>
#include <QWidget>

#include "app/frame_context.h"
#include "app/main_bars.h"
#include "app/vnl_ocr_app.h"
#include "base/command_ids.h"
#include "base/frame_services.h"  // for TextZoomCommandToDivisor, StepTextZoomDivisor
#include "base/settings_keys.h"
#include "base/settings_profile.h"
#include "base/vocabulary.h"  // for engine modes
#include "mdiframe.h"         // for CMDIFrameWnd
#include "res/program_resources.h"
#include "ui/picture/picture_frame.h"  // for CChildFramePict::panel
#include "ui/chevron_bar.h"  // for CChevBar, the picture window's bars
#include "ui/picture/picture_view.h"   // for COcrDwView::ChangeZoom
#include "ui/text/text_frame.h"     // for CChildFrameText::CloseFrame
#include "ui/text/text_view.h"      // for COcrTxView::SetZoom

namespace varnel {
namespace {

constexpr const char* kSettings = "Settings";
// What the zoom-in and zoom-out commands pass as their step; only its sign
// counts.
constexpr int kTextZoomStep = 10;

// The toolbar that a show/hide or icon-size command is about.
UINT barOfCommand(UINT id) {
    // A bar's show, small icons and large icons commands lead to one bar id. A new bar needs its
    // case here besides its place in the range tests below and in commands().
    switch (id) {
    case kCmdShowMainToolBar: case kCmdMainIconsSmall: case kCmdMainIconsLarge: return kIdMainToolBar;
    case kCmdShowAttrToolBar: case kCmdAttrIconsSmall: case kCmdAttrIconsLarge: return kIdAttrToolBar;
    case kCmdShowTransferToolBar: case kCmdTransferIconsSmall: case kCmdTransferIconsLarge: return kIdAppToolBar;
    case kCmdShowSettingsToolBar: case kCmdSettingsIconsSmall: case kCmdSettingsIconsLarge: return kIdNumComboToolBar;
    case kCmdShowHelpToolBar: case kCmdHelpIconsSmall: case kCmdHelpIconsLarge: return kIdFaqToolBar;
    default: return 0;
    }
}

// The first test relies on the command ids from the main to the attribute tool bar being
// consecutive. The picture and text windows' bars are left out, as childToolBar finds those.
bool isMainBarShowCommand(unsigned id) {
    return (id >= kCmdShowMainToolBar && id <= kCmdShowAttrToolBar) || id == kCmdShowTransferToolBar ||
           id == kCmdShowSettingsToolBar || id == kCmdShowHelpToolBar;
}

// These are the ranges commands() lists for icon sizes, and the two must stay equal: an id listed
// there but missed here would be offered by state() and do nothing in run().
bool isIconSizeCommand(unsigned id) {
    return (id >= kCmdTransferIconsSmall && id <= kCmdTransferIconsLarge) ||
           (id >= kCmdAttrIconsSmall && id <= kCmdSettingsIconsLarge) ||
           (id >= kCmdHelpIconsSmall && id <= kCmdHelpIconsLarge);
}

// Tells large from small only for ids that passed isIconSizeCommand; the callers take any other
// answer as the small size.
bool isLargeIconCommand(UINT id) {
    return id == kCmdTransferIconsLarge || id == kCmdAttrIconsLarge || id == kCmdMainIconsLarge ||
           id == kCmdSettingsIconsLarge || id == kCmdHelpIconsLarge;
}

// The fixed scales only. Zooming in and out by a step are commands of their own, because they
// depend on the current divisor.
bool isTextZoomCommand(unsigned id) { return id >= kCmdTextScaleFirst && id <= kCmdTextZoomLast; }

// Knows two commands and takes everything but the image list for the task pane, so the caller must
// have tested the id.
UINT paneOfCommand(unsigned id) { return id == kCmdShowImageList ? kIdImageListPane : kIdTaskNaviPane; }

// The bars of a shown child window that a show/hide command is about: the
// picture window's or the text window's; null while that window is hidden.
QWidget* childToolBar(const FrameContext& context, UINT id) {
    // The cast also yields null for a null window, so a hidden window and one of another type end
    // the same way.
    if (id == kCmdShowPictureToolBars) {
        auto* window = dynamic_cast<picture::CChildFramePict*>(context.visibleChildWindow(ChildKind::Picture));
        // Full-screen display has a bar of its own in place of this one.
        if (window == nullptr || window->panel() == nullptr || window->panel()->isFullScreen()) return nullptr;
        return window->panel()->toolBars();
    }
    // Any id other than the picture bars' is taken as the text bar's.
    auto* window = dynamic_cast<text::CChildFrameText*>(context.visibleChildWindow(ChildKind::Text));
    return window != nullptr && window->panel() != nullptr ? window->panel()->textBar() : nullptr;
}

// The shown text window whose candidate bar the candidate command shows or
// hides; the candidates are the Japanese engines' (none in the multilingual
// modes).
text::TextFramePanel* candidatePanel(const FrameContext& context) {
    // Without an application object the Japanese mode is assumed, so the candidate bar stays
    // reachable.
    const CVnlOcrApp* app = GetVnlApp();
    const int engineMode = app != nullptr ? app->m_nRecgEngineMode : kJapaneseEngineMode;
    auto* window = dynamic_cast<text::CChildFrameText*>(context.visibleChildWindow(ChildKind::Text));
    return window != nullptr && engineMode == kJapaneseEngineMode ? window->panel() : nullptr;
}

// The text view whose zoom the zoom commands change: shown, in its layout
// display (the plain display has no zoom).
text::COcrTxView* zoomableTextView(const FrameContext& context) {
    // Null when the text window is hidden, has no view or shows the plain display. Callers treat
    // these alike: zooming is not possible now.
    auto* window = dynamic_cast<text::CChildFrameText*>(context.visibleChildWindow(ChildKind::Text));
    text::COcrTxView* view = window != nullptr ? window->view() : nullptr;
    return view != nullptr && view->displayMode() == text::kLayoutDisplay ? view : nullptr;
}

// The two flags are independent: a command can be enabled and unchecked, and the callers see to it
// that a missing bar is not reported as checked.
CommandState checkedIf(bool enabled, bool checked) {
    CommandState state = CommandState::enabledIf(enabled);
    state.checked = checked;
    return state;
}

}  // namespace

// Used by the zoom-in and zoom-out commands, which pass 10 or -10 and ignore the returned divisor.
int StepTextReduction(FrameContext& context, int step) {
    SettingsProfile& settings = context.settings();
    text::COcrTxView* view = zoomableTextView(context);
    // Without a layout display the step has no effect: settings and picture stay as they are, and
    // the stored scale is only converted for the answer.
    if (view == nullptr) return TextZoomCommandToDivisor(settings.textDisplayScale);
    // The step starts from what the view shows, not from the stored scale, so the two cannot drift
    // apart over several steps.
    const int next = StepTextZoomDivisor(view->zoomDivisor(), step);
    // The setting holds a command id, not a divisor. Storing the bare divisor would break the
    // conversion back in the early return above.
    settings.textDisplayScale = TextZoomDivisorToCommandId(next);
    view->SetZoom(next);
    PictureFollowsTextZoom(context, next);
    return next;
}

// Does nothing when synchronised zoom is off or there is no picture window. It does not ask that
// the window be shown; a caller to whom that matters tests it first, as run() does for the fixed
// scales.
void PictureFollowsTextZoom(FrameContext& context, int divisor) {
    if (context.settings().intValue(kSettings, keys::kSyncScale) == 0) return;
    auto* window = dynamic_cast<picture::CChildFramePict*>(context.childWindow(ChildKind::Picture));
    if (window == nullptr || window->panel() == nullptr) return;
    // The application's zoom command and the view's zoom come from the same divisor and must be
    // set together, or the two would name different scales.
    if (CVnlOcrApp* app = GetVnlApp()) app->m_nPictureZoomCmd = picture::COcrDwView::GetZoomCommandId(divisor);
    window->panel()->view().ChangeZoom(divisor);
}

// Both ends of a range belong to it, so a single command is given as its own first and last. An id
// added here needs a branch in state() and in run(): without one, state() offers it and run()
// ignores it.
std::vector<CommandRange> WindowCommands::commands() const {
    return {{kCmdRestoreWindow, kCmdRestoreWindow},
            {kCmdCascade, kCmdTile},
            {kCmdCloseAllWindows, kCmdCloseAllWindows},
            {kCmdShowMainToolBar, kCmdShowAttrToolBar},
            {kCmdShowPictureToolBars, kCmdShowTextToolBar},
            {kCmdShowTransferToolBar, kCmdShowTransferToolBar},
            {kCmdShowSettingsToolBar, kCmdShowSettingsToolBar},
            {kCmdShowHelpToolBar, kCmdShowHelpToolBar},
            {kCmdShowCandidates, kCmdShowCandidates},
            {kCmdTransferIconsSmall, kCmdTransferIconsLarge},
            {kCmdAttrIconsSmall, kCmdSettingsIconsLarge},
            {kCmdHelpIconsSmall, kCmdHelpIconsLarge},
            {kCmdLockToolBars, kCmdLockToolBars},
            {kCmdMainBarText, kCmdMainBarText},
            {kCmdShowImageList, kCmdShowImageList},
            {kCmdShowTaskNavi, kCmdShowTaskNavi},
            {kCmdCopyWholePage, kCmdCopyWholePage},
            {kCmdTextScaleFirst, kCmdTextZoomLast},
            {kCmdTextZoomIn, kCmdTextZoomOut}};
}

// The order of the tests counts: the transfer bar also passes isMainBarShowCommand, so its
// stricter rule has to come first.
CommandState WindowCommands::state(unsigned id) const {
    MainBars* bars = context_.bars();
    if (id == kCmdRestoreWindow) {
        const QWidget* window = window_.widget();
        return CommandState::enabledIf(context_.busyMode() != kBusyLongOperation && window != nullptr &&
                                       window->isMinimized());
    }
    if (id == kCmdCascade || id == kCmdTile) return CommandState::enabledIf(!window_.childFrames().empty());
    if (id == kCmdCloseAllWindows) {
        const CMDIChildWnd* text = context_.childWindow(ChildKind::Text);
        // The null test is needed because with no text window and no active window both sides
        // would be null and compare equal.
        return CommandState::enabledIf(text != nullptr && context_.activeChildWindow() == text);
    }
    if (id == kCmdShowTransferToolBar) {
        // The transfer bar only shows with buttons, outside automation.
        const QToolBar* bar = bars != nullptr ? bars->toolBar(barOfCommand(id)) : nullptr;
        // Without an application object the program counts as not automated.
        const bool usable = bar != nullptr && !bar->actions().isEmpty() && window_.IsWindowVisible() &&
                            (GetVnlApp() == nullptr || !GetVnlApp()->m_bAutomation);
        // A usable bar is never null, so testing usable first also protects the call on bar.
        return checkedIf(usable, usable && bar->isVisible());
    }
    if (isMainBarShowCommand(id)) {
        const QToolBar* bar = bars != nullptr ? bars->toolBar(barOfCommand(id)) : nullptr;
        // Offered even when the bars do not exist yet; the command is then just unchecked.
        return checkedIf(true, bar != nullptr && bar->isVisible());
    }
    if (id == kCmdShowPictureToolBars || id == kCmdShowTextToolBar) {
        const QWidget* bar = childToolBar(context_, id);
        // isHidden tells whether the bar itself was hidden, whereas isVisible would also be false
        // because a parent is not shown. run() toggles by the same test.
        return checkedIf(bar != nullptr, bar != nullptr && !bar->isHidden());
    }
    if (id == kCmdShowCandidates) {
        const text::TextFramePanel* panel = candidatePanel(context_);
        return checkedIf(panel != nullptr, panel != nullptr && !panel->candidateBar()->isHidden());
    }
    if (isIconSizeCommand(id)) {
        const int size = bars != nullptr ? bars->iconSize(barOfCommand(id)) : kSmallIcons;
        // Any size but the large one counts as small, so exactly one of a bar's two size commands
        // is checked; with no bars that is the small one.
        return checkedIf(true, isLargeIconCommand(id) ? size == kLargeIcons : size != kLargeIcons);
    }
    if (id == kCmdLockToolBars) return checkedIf(true, bars != nullptr && bars->isLocked());
    if (id == kCmdMainBarText) return checkedIf(true, context_.settings().intValue(kSettings, keys::kMainBarText) != 0);
    if (id == kCmdShowImageList || id == kCmdShowTaskNavi) {
        const QDockWidget* pane = context_.pane(paneOfCommand(id));
        return checkedIf(pane != nullptr, pane != nullptr && pane->isVisible());
    }
    if (isTextZoomCommand(id)) {
        const text::COcrTxView* view = zoomableTextView(context_);
        // The view's divisor is turned into its command id and compared, so the check mark follows
        // zoom steps as well as a scale picked from the menu.
        return checkedIf(view != nullptr && context_.isIdle(),
                         view != nullptr && TextZoomDivisorToCommandId(view->zoomDivisor()) == id);
    }
    if (id == kCmdTextZoomIn || id == kCmdTextZoomOut)
        return CommandState::enabledIf(zoomableTextView(context_) != nullptr && context_.isIdle());
    // The whole page's copy: offered always, as a command without rules of its own.
    return CommandState::enabledIf(true);
}

// Does not ask state() first. Branches that need a bar, pane or view look it up again and do
// nothing without it, but whether the program is idle or busy is tested in state() alone, so
// callers must respect that answer.
void WindowCommands::run(unsigned id) {
    MainBars* bars = context_.bars();
    if (id == kCmdRestoreWindow) {
        window_.ShowWindow(SW_RESTORE);
    } else if (id == kCmdCascade) {
        window_.MDICascade();
    } else if (id == kCmdTile) {
        window_.MDITile(MDITILE_VERTICAL);
    } else if (id == kCmdCloseAllWindows) {
        // The text window closes as its close box does; the picture window
        // stays (the command waits for the text window to be the active one).
        if (auto* text = static_cast<text::CChildFrameText*>(context_.childWindow(ChildKind::Text))) text->CloseFrame();
    } else if (isMainBarShowCommand(id)) {
        // The transfer bar's command arrives here too; its extra conditions are tested in state().
        QToolBar* bar = bars != nullptr ? bars->toolBar(barOfCommand(id)) : nullptr;
        if (bar != nullptr) bar->setVisible(!bar->isVisible());
    } else if (id == kCmdShowPictureToolBars || id == kCmdShowTextToolBar) {
        if (QWidget* bar = childToolBar(context_, id)) bar->setVisible(bar->isHidden());
    } else if (id == kCmdShowCandidates) {
        text::TextFramePanel* panel = candidatePanel(context_);
        if (panel == nullptr) return;
        QToolBar* bar = panel->candidateBar();
        bar->setVisible(bar->isHidden());
        // A bar shown again offers the candidates of the caret's character now.
        if (!bar->isHidden()) panel->UpdateCandidateBar();
    } else if (isIconSizeCommand(id)) {
        if (bars == nullptr) return;
        bars->setIconSize(barOfCommand(id), isLargeIconCommand(id) ? kLargeIcons : kSmallIcons);
        // Only the attribute bar has its images refreshed after a change of size.
        if (barOfCommand(id) == kIdAttrToolBar) bars->refreshAttributeImages();
    } else if (id == kCmdLockToolBars) {
        if (bars != nullptr) bars->setLocked(!bars->isLocked());
    } else if (id == kCmdMainBarText) {
        SettingsProfile& settings = context_.settings();
        // Any stored value but 0 counts as shown and becomes 0; 0 becomes 1. The setting is
        // written even when there are no bars to change.
        const int shown = settings.intValue(kSettings, keys::kMainBarText) != 0 ? 0 : 1;
        settings.setIntValue(kSettings, keys::kMainBarText, shown);
        if (bars != nullptr) bars->setMainBarText(shown != 0);
    } else if (id == kCmdShowImageList || id == kCmdShowTaskNavi) {
        QDockWidget* pane = context_.pane(paneOfCommand(id));
        if (pane == nullptr) return;
        pane->setVisible(!pane->isVisible());
        // The picture and text windows take the room the pane leaves.
        if (CVnlOcrApp* app = GetVnlApp()) app->m_bRetileOnIdle = 1;
    } else if (id == kCmdCopyWholePage) {
        CMDIChildWnd* active = context_.activeChildWindow();
        // state() offers this command at all times, so the text window being the active one is
        // tested here. The test also makes the cast below valid.
        if (active == nullptr || active != context_.childWindow(ChildKind::Text)) return;
        text::COcrTxView* view = static_cast<text::CChildFrameText*>(active)->view();
        if (view == nullptr) return;
        // The copy takes the selection, so the whole page is selected first, which replaces what
        // the user had selected.
        view->SelectAll();
        view->CopyToClipboard();
    } else if (isTextZoomCommand(id)) {
        text::COcrTxView* view = zoomableTextView(context_);
        if (view == nullptr) return;
        // The command id itself is the stored form of the scale; only the view needs it as a
        // divisor.
        context_.settings().textDisplayScale = id;
        view->SetZoom(TextZoomCommandToDivisor(id));
        // The divisor is read back from the view after SetZoom, so the picture gets the zoom the
        // text really has.
        if (context_.visibleChildWindow(ChildKind::Picture) != nullptr) PictureFollowsTextZoom(context_, view->zoomDivisor());
    } else if (id == kCmdTextZoomIn || id == kCmdTextZoomOut) {
        StepTextReduction(context_, id == kCmdTextZoomIn ? kTextZoomStep : -kTextZoomStep);
    }
}

}  // namespace varnel
