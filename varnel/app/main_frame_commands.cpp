// The main window's routing table: the window messages and commands it
// handles itself, and the update handlers that keep menu items and toolbar
// buttons enabled, checked and labelled from the busy mode, the engine mode
// and the recognition attributes of new areas.
#include <QDesktopServices>
#include <QDockWidget>
#include <QFileInfo>
#include <QToolBar>
#include <QWidget>
#include <QUrl>

#include "base/command_ids.h"
#include "base/folders.h"
#include "app/main_bars.h"
#include "app/main_frame.h"
#include "base/messages.h"
#include "ui/dialogs/small_dialogs.h"  // for CAboutDlg
#include "app/vnl_ocr_app.h"
#include "files.h"   // for win::joinPath
#include "msgbox.h"  // for win::messageBoxUtf8
#include "app/recognition_workspace.h"  // for kMsgVirtualKeyChar
#include "res/program_resources.h"

namespace varnel {
namespace {

// Manual pages of the manual commands (index id - kCmdManualFirst). The
// eighth chapter has no page of its own in the table it comes from: it
// opens between chapter 7 (173) and the appendix (211).
constexpr int kManualPages[] = {2, 11, 29, 81, 95, 101, 141, 173, 192, 211};
// The table is indexed by command id less kCmdManualFirst, so its ten entries need exactly ten
// consecutive ids. A command added to the range without a page stops the build here instead of
// letting OnManual read past the end.
static_assert(std::size(kManualPages) == kCmdManualLast - kCmdManualFirst + 1);

}  // namespace

// Entries whose range starts and ends on the same id, such as kCmdShowImageList, use the RANGE
// form because their handler takes the id as an argument, which ON_COMMAND does not pass. One
// handler can then serve several commands and tell them apart by id. A new command needs both its
// command entry and its update entry, and a range also takes in whatever ids lie between its two
// ends.
BEGIN_MESSAGE_MAP(CMainFrame, CMDIFrameWnd)
    ON_WM_CLOSE()
    ON_WM_DROPFILES()
    ON_WM_CONTEXTMENU()
    ON_MESSAGE(kMsgSelectPage, OnSelectPageMessage)
    ON_WM_SIZE()
    ON_COMMAND(kCmdStoreCurrentPage, OnStoreCurrentPage)
    ON_MESSAGE(recognition::kMsgVirtualKeyChar, OnVirtualKeyChar)
    ON_MESSAGE(recognition::kMsgVirtualKeyboardClosed, OnVirtualKeyboardClosed)

    // Window arrangement.
    ON_COMMAND(kCmdRestoreWindow, OnRestoreWindow)
    ON_UPDATE_COMMAND_UI(kCmdRestoreWindow, OnUpdateRestoreWindow)
    ON_COMMAND(kCmdPasteResult, OnPasteResult)
    ON_UPDATE_COMMAND_UI(kCmdPasteResult, OnUpdatePasteResult)

    // Recognition attributes of new areas.
    ON_COMMAND_RANGE(kCmdAreaAuto, kCmdAreaSeparator, OnAttributeCommand)
    ON_UPDATE_COMMAND_UI_RANGE(kCmdAreaAuto, kCmdAreaSeparator, OnUpdateAreaType)
    ON_COMMAND_RANGE(kCmdLangJapanese, kCmdLangHangul, OnAttributeCommand)
    ON_UPDATE_COMMAND_UI_RANGE(kCmdLangJapanese, kCmdLangHangul, OnUpdateLanguage)
    ON_COMMAND_RANGE(kCmdColumnsAuto, kCmdColumnsVerticalMulti, OnAttributeCommand)
    ON_COMMAND_RANGE(kCmdDataDelimiting, kCmdDataDelimiting, OnAttributeCommand)
    ON_UPDATE_COMMAND_UI_RANGE(kCmdColumnsAuto, kCmdColumnsVerticalMulti, OnUpdateColumns)
    ON_COMMAND_RANGE(kCmdLineFeedBlock, kCmdLineFeedNatural, OnAttributeCommand)
    ON_UPDATE_COMMAND_UI_RANGE(kCmdLineFeedBlock, kCmdLineFeedNatural, OnUpdateLineFeed)
    ON_COMMAND_RANGE(kCmdBlankOutput, kCmdBlankNone, OnAttributeCommand)
    ON_UPDATE_COMMAND_UI_RANGE(kCmdBlankOutput, kCmdBlankNone, OnUpdateBlank)
    ON_COMMAND_RANGE(kCmdRubyDelete, kCmdRubyKeep, OnAttributeCommand)
    ON_UPDATE_COMMAND_UI_RANGE(kCmdRubyDelete, kCmdRubyKeep, OnUpdateRuby)
    ON_UPDATE_COMMAND_UI(kCmdRubyButton, OnUpdateRuby)
    ON_COMMAND_RANGE(kCmdDictJapanese, kCmdDictEnglish, OnAnalysisDictionary)
    ON_UPDATE_COMMAND_UI_RANGE(kCmdDictJapanese, kCmdDictEnglish, OnUpdateAnalysisDictionary)

    // Layout mode.
    ON_COMMAND(kCmdLayoutProcessing, OnLayoutProcessing)
    ON_COMMAND(kCmdTemplateCreation, OnTemplateCreation)
    ON_UPDATE_COMMAND_UI_RANGE(kCmdLayoutProcessing, kCmdTemplateCreation, OnUpdateLayoutMode)
    ON_COMMAND_RANGE(kCmdMultilingualToggle, kCmdAsianEnd, OnEngineModeCommand)
    ON_UPDATE_COMMAND_UI_RANGE(kCmdMultilingualToggle, kCmdAsianEnd, OnUpdateEngineModeCommand)
    ON_COMMAND_RANGE(kCmdAsianStart, kCmdAsianStart, OnEngineModeCommand)
    ON_UPDATE_COMMAND_UI_RANGE(kCmdAsianStart, kCmdAsianStart, OnUpdateEngineModeCommand)

    // Transfer options.
    ON_COMMAND_RANGE(kCmdWordLayout, kCmdCloudSkyDrive, OnTransferOption)
    ON_UPDATE_COMMAND_UI_RANGE(kCmdWordLayout, kCmdCloudSkyDrive, OnUpdateTransferOption)

    // Bars and windows.
    ON_COMMAND_RANGE(kCmdShowMainToolBar, kCmdShowAttrToolBar, OnToggleToolBar)
    ON_UPDATE_COMMAND_UI_RANGE(kCmdShowMainToolBar, kCmdShowAttrToolBar, OnUpdateToggleToolBar)
    ON_COMMAND_RANGE(kCmdShowTransferToolBar, kCmdShowTransferToolBar, OnToggleToolBar)
    ON_COMMAND_RANGE(kCmdShowSettingsToolBar, kCmdShowSettingsToolBar, OnToggleToolBar)
    ON_COMMAND_RANGE(kCmdShowHelpToolBar, kCmdShowHelpToolBar, OnToggleToolBar)
    ON_UPDATE_COMMAND_UI(kCmdShowTransferToolBar, OnUpdateToggleToolBar)
    ON_UPDATE_COMMAND_UI(kCmdShowSettingsToolBar, OnUpdateToggleToolBar)
    ON_UPDATE_COMMAND_UI(kCmdShowHelpToolBar, OnUpdateToggleToolBar)
    ON_COMMAND_RANGE(kCmdTransferIconsSmall, kCmdTransferIconsLarge, OnToolBarIconSize)
    ON_UPDATE_COMMAND_UI_RANGE(kCmdTransferIconsSmall, kCmdTransferIconsLarge, OnUpdateToolBarIconSize)
    ON_COMMAND_RANGE(kCmdAttrIconsSmall, kCmdSettingsIconsLarge, OnToolBarIconSize)
    ON_UPDATE_COMMAND_UI_RANGE(kCmdAttrIconsSmall, kCmdSettingsIconsLarge, OnUpdateToolBarIconSize)
    ON_COMMAND_RANGE(kCmdHelpIconsSmall, kCmdHelpIconsLarge, OnToolBarIconSize)
    ON_UPDATE_COMMAND_UI_RANGE(kCmdHelpIconsSmall, kCmdHelpIconsLarge, OnUpdateToolBarIconSize)
    ON_COMMAND(kCmdLockToolBars, OnLockToolBars)
    ON_UPDATE_COMMAND_UI(kCmdLockToolBars, OnUpdateLockToolBars)
    ON_COMMAND(kCmdMainBarText, OnMainBarText)
    ON_UPDATE_COMMAND_UI(kCmdMainBarText, OnUpdateMainBarText)
    ON_COMMAND_RANGE(kCmdShowImageList, kCmdShowImageList, OnTogglePane)
    ON_COMMAND_RANGE(kCmdShowTaskNavi, kCmdShowTaskNavi, OnTogglePane)
    ON_UPDATE_COMMAND_UI(kCmdShowImageList, OnUpdateTogglePane)
    ON_UPDATE_COMMAND_UI(kCmdShowTaskNavi, OnUpdateTogglePane)
    ON_COMMAND(kCmdCascade, OnCascade)
    ON_COMMAND(kCmdTile, OnTile)
    ON_COMMAND(kCmdFullScreenText, OnFullScreen)
    ON_UPDATE_COMMAND_UI(kCmdFullScreenText, OnUpdateFullScreen)
    ON_COMMAND(kCmdExitFullScreen, OnExitFullScreen)
    ON_UPDATE_COMMAND_UI(kCmdExitFullScreen, OnUpdateExitFullScreen)
    ON_COMMAND(kCmdCloseAllWindows, OnCloseAllWindows)
    ON_UPDATE_COMMAND_UI_RANGE(kCmdCascade, kCmdCloseAllWindows, OnUpdateNeedsChild)

    // The frame's own rules for commands carried out elsewhere (input,
    // help): they wait while the frame is busy, or are always offered.
    ON_UPDATE_COMMAND_UI(kCmdCameraImport, OnUpdateDisabledWhenBusy)
    ON_UPDATE_COMMAND_UI(kCmdScanButton, OnUpdateDisabledWhenBusy)
    ON_UPDATE_COMMAND_UI_RANGE(kCmdSettingsButton, kCmdScreenCaptureButton, OnUpdateDisabledWhenBusy)
    ON_UPDATE_COMMAND_UI(kCmdHelp, OnUpdateDisabledWhenBusy)
    ON_UPDATE_COMMAND_UI_RANGE(kCmdFaqFirst, kCmdFaqLast, OnUpdateDisabledWhenBusy)
    ON_UPDATE_COMMAND_UI(kCmdCloudWatch, OnUpdateCloudWatch)
    ON_UPDATE_COMMAND_UI(kCmdTrainingStart, OnUpdateTraining)
    ON_UPDATE_COMMAND_UI(kCmdWordSearch, OnUpdateAlwaysEnabled)
    ON_UPDATE_COMMAND_UI(kCmdWorkFileOpen, OnUpdateAlwaysEnabled)
    ON_UPDATE_COMMAND_UI(kCmdOnlineSupport, OnUpdateAlwaysEnabled)

    // Help.
    ON_COMMAND(kCmdAppExit, OnAppExit)
    ON_COMMAND(kCmdAbout, OnAbout)
    ON_COMMAND_RANGE(kCmdManualFirst, kCmdManualLast, OnManual)
    ON_COMMAND(kCmdReadme, OnReadme)
END_MESSAGE_MAP()

void CMainFrame::OnUpdateDisabledWhenBusy(CCmdUI* ui) { ui->Enable(m_busyMode == kBusyIdle); }

// Looks at no state, so the commands mapped to it stay offered while the frame is busy.
void CMainFrame::OnUpdateAlwaysEnabled(CCmdUI* ui) { ui->Enable(TRUE); }

void CMainFrame::OnUpdateCloudWatch(CCmdUI* ui) {
    ui->SetText(m_busyMode == kBusyWatching ? "クラウド監視終了(&C)" : "クラウド監視開始(&C)");
    // No cloud service is set up in this version.
    ui->Enable(FALSE);
}

// One menu item both starts and ends training, so its label names the action that the next click
// takes. A null application object counts as no automation, leaving the busy mode alone to decide.
void CMainFrame::OnUpdateTraining(CCmdUI* ui) {
    ui->SetText(m_trainingMode ? "トレーニングの終了" : "トレーニングの開始");
    const CVnlOcrApp* app = GetVnlApp();
    ui->Enable(m_busyMode == kBusyIdle && (app == nullptr || !app->m_bAutomation));
}

void CMainFrame::OnRestoreWindow() { ShowWindow(SW_RESTORE); }

void CMainFrame::OnUpdateRestoreWindow(CCmdUI* ui) {
    const QWidget* window = widget();
    // The other busy modes leave Restore available; only a long operation blocks it. The null test
    // comes before isMinimized because the frame may have no widget.
    ui->Enable(m_busyMode != kBusyLongOperation && window != nullptr && window->isMinimized());
}

// The command only records the result; the update handler keeps it disabled until a text window
// exists.
void CMainFrame::OnPasteResult() { m_inputResult = 1; }

void CMainFrame::OnUpdatePasteResult(CCmdUI* ui) { ui->Enable(GetChildFrame(ChildKind::Text) != nullptr); }

// Shared by all the attribute ranges. The command first goes to applyRecognitionAttributeCommand;
// when that reports it did not take the command, the choice is recorded in the settings here.
// Either way the toolbar images are refreshed, since its buttons picture the current choice.
void CMainFrame::OnAttributeCommand(UINT id) {
    if (applyRecognitionAttributeCommand(id)) {
        // The toolbar's drop-down buttons show the new choice.
        if (m_bars) m_bars->refreshAttributeImages();
        return;
    }
    // The id itself is stored, not an offset, because the update handlers compare the stored value
    // directly with ui->m_nID. The ranges must match those of the message map. An id outside these
    // six, such as kCmdDataDelimiting, changes no setting.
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

void CMainFrame::OnUpdateAreaType(CCmdUI* ui) {
    ui->SetCheck(ui->m_nID == m_settings.areaTypeCommand);
    // Engine mode 1 closes the area types altogether, while mode 2 leaves them open.
    ui->Enable(m_busyMode == kBusyIdle && engineMode() != 1);
}

void CMainFrame::OnUpdateLanguage(CCmdUI* ui) {
    const UINT id = ui->m_nID;
    // Only languages in these two id ranges have a command of their own. Any other stored language
    // puts the check mark on kCmdLangOther, so that the group still shows a choice.
    const bool listed = (m_settings.languageCommand >= kCmdLangJapanese && m_settings.languageCommand <= kCmdLangEuropeanLast) ||
                        (m_settings.languageCommand >= kCmdLangChineseSimplified && m_settings.languageCommand <= kCmdLangHangul);
    ui->SetCheck(id == (listed ? m_settings.languageCommand : kCmdLangOther));
    bool enabled = m_busyMode == kBusyIdle && m_settings.areaTypeCommand != kCmdAreaFigure;
    // This relies on the order of the ids: every language command from kCmdLangChineseSimplified
    // upwards is treated as Asian, so a new language id must be placed on the right side of that
    // border.
    const bool asian = id >= kCmdLangChineseSimplified;
    const bool automation = GetVnlApp() != nullptr && GetVnlApp()->m_bAutomation;
    // Loaded pages hold the user to the current kind of language. With one page loaded, mode 2
    // disables the non-Asian commands and leaves the Asian ones, while mode 0 does the reverse.
    // With no pages both kinds are open, except that automation outside mode 2 never gets the
    // Asian ones. The branches can only take permission away, so a busy frame or a figure area
    // still disables everything.
    if (engineMode() == 2) {
        if (!asian && !m_pages.empty()) enabled = false;
    } else if (asian) {
        enabled = enabled && m_pages.empty() && !automation;
    }
    ui->Enable(enabled);
}

void CMainFrame::OnUpdateColumns(CCmdUI* ui) {
    const UINT id = ui->m_nID;
    ui->SetCheck(id == m_settings.columnsCommand);
    bool enabled = m_busyMode == kBusyIdle && m_settings.areaTypeCommand != kCmdAreaFigure && engineMode() != 1;
    // Vertical columns are not offered for European languages outside mode 2. The test relies on
    // all vertical choices having ids from kCmdColumnsVerticalSingle upwards.
    if (europeanLanguage() && engineMode() != 2 && id >= kCmdColumnsVerticalSingle) enabled = false;
    ui->Enable(enabled);
}

void CMainFrame::OnUpdateLineFeed(CCmdUI* ui) {
    const UINT id = ui->m_nID;
    ui->SetCheck(id == m_settings.lineFeedCommand);
    // Tables and figures take no line feed choice, and neither does any engine mode but 0.
    bool enabled = m_busyMode == kBusyIdle && m_settings.areaTypeCommand != kCmdAreaTable &&
                   m_settings.areaTypeCommand != kCmdAreaFigure && engineMode() == 0;
    // Only the natural choice depends on the language; the other line feed commands stay as
    // decided above.
    if (id == kCmdLineFeedNatural && europeanLanguage()) enabled = false;
    ui->Enable(enabled);
}

void CMainFrame::OnUpdateBlank(CCmdUI* ui) {
    ui->SetCheck(ui->m_nID == m_settings.blankCommand);
    // Blank handling depends on the line feed choice: while kCmdLineFeedBlock is chosen these
    // commands are disabled, though the stored blank choice is kept and stays checked.
    ui->Enable(m_busyMode == kBusyIdle && m_settings.lineFeedCommand != kCmdLineFeedBlock && !europeanLanguage() &&
               m_settings.areaTypeCommand != kCmdAreaFigure && engineMode() == 0);
}

void CMainFrame::OnUpdateRuby(CCmdUI* ui) {
    // The drop-down button shares this handler but stands for no choice of its own, so its check
    // mark is left alone and only its enabled state follows the rules below.
    if (ui->m_nID != kCmdRubyButton) ui->SetCheck(ui->m_nID == m_settings.rubyCommand);
    // These four area types disable the ruby commands; the remaining types leave the decision to
    // the busy mode, language and engine mode.
    const bool noRubyArea = m_settings.areaTypeCommand == kCmdAreaTable || m_settings.areaTypeCommand == kCmdAreaFigure ||
                            m_settings.areaTypeCommand == kCmdAreaDeletion || m_settings.areaTypeCommand == kCmdAreaSeparator;
    ui->Enable(m_busyMode == kBusyIdle && !noRubyArea && !europeanLanguage() && engineMode() == 0);
}

void CMainFrame::OnAnalysisDictionary(UINT id) { m_settings.analysisDictCommand = id; }

void CMainFrame::OnUpdateAnalysisDictionary(CCmdUI* ui) {
    ui->SetCheck(ui->m_nID == m_settings.analysisDictCommand);
    ui->Enable(engineMode() == 0);
}

void CMainFrame::OnTemplateCreation() { m_layoutMode = 0; }

void CMainFrame::OnUpdateLayoutMode(CCmdUI* ui) {
    // The two commands act as a pair over m_layoutMode: 1 is layout processing and 0 is template
    // creation, so a value other than these would leave both unchecked.
    ui->SetCheck(ui->m_nID == kCmdLayoutProcessing ? m_layoutMode == 1 : m_layoutMode == 0);
}

void CMainFrame::OnTransferOption(UINT id) {
    // Maps a cloud command's offset to the number stored as CloudKinds. The numbers skip 3: offset
    // 2 stores 2, but offset 3 stores 4. OnUpdateTransferOption holds the same table and must
    // change with it, or the check mark would no longer follow the stored choice.
    static constexpr int kCloudTargets[] = {0, 1, 2, 4};
    switch (id) {
    // Word and Excel choices live in members of the frame, whereas the web, cloud and PDF choices
    // below go to the settings profile. Choosing plain text leaves m_wordChosen as it was.
    case kCmdWordLayout: m_wordTransferMode = 1; m_wordChosen = 1; break;
    case kCmdWordText: m_wordTransferMode = 0; break;
    case kCmdWordColumns: m_wordTransferMode = 2; m_wordChosen = 1; break;
    case kCmdExcelLayoutOn: m_excelLayout = 1; break;
    case kCmdExcelLayoutOff: m_excelLayout = 0; break;
    case kCmdWebTransfer:
    // Stored as an offset, so kCmdWebTransfer gives 0 and the keyword search gives its distance
    // from that id. Renumbering the commands would change the meaning of values already saved.
    case kCmdWebKeywordSearch: m_settings.setIntValue("Settings", "WebKinds", static_cast<int>(id - kCmdWebTransfer)); break;
    default:
        // The map sends one wide range here, so ids in neither the cloud nor the PDF group fall
        // through without storing anything.
        if (id >= kCmdCloudEvernote && id <= kCmdCloudSkyDrive) {
            m_settings.setIntValue("Settings", "CloudKinds", kCloudTargets[id - kCmdCloudEvernote]);
        } else if (id >= kCmdPdfKindFirst && id <= kCmdPdfKindLast) {
            m_settings.setIntValue("Settings", "PdfKinds", static_cast<int>(id - kCmdPdfKindFirst));
        }
        break;
    }
}

void CMainFrame::OnUpdateTransferOption(CCmdUI* ui) {
    static constexpr int kCloudTargets[] = {0, 1, 2, 4};
    const UINT id = ui->m_nID;
    switch (id) {
    case kCmdWordLayout: ui->SetCheck(m_wordTransferMode == 1); break;
    case kCmdWordText: ui->SetCheck(m_wordTransferMode == 0); break;
    case kCmdWordColumns: ui->SetCheck(m_wordTransferMode == 2); break;
    // In engine mode 2 the layout option shows as on whatever m_excelLayout holds, and the off
    // command is disabled. The member itself is not touched, so the user's own choice shows again
    // once the mode changes.
    case kCmdExcelLayoutOn: ui->SetCheck(m_excelLayout == 1 || engineMode() == 2); break;
    case kCmdExcelLayoutOff:
        ui->SetCheck(m_excelLayout == 0 && engineMode() != 2);
        ui->Enable(engineMode() != 2);
        break;
    case kCmdWebTransfer:
    case kCmdWebKeywordSearch:
        ui->SetCheck(m_settings.intValue("Settings", "WebKinds") == static_cast<int>(id - kCmdWebTransfer));
        break;
    default:
        if (id >= kCmdCloudEvernote && id <= kCmdCloudSkyDrive) {
            // The check mark still follows the stored target although the item cannot be chosen.
            ui->SetCheck(m_settings.intValue("Settings", "CloudKinds") == kCloudTargets[id - kCmdCloudEvernote]);
            // No cloud service is set up in this version.
            ui->Enable(FALSE);
        } else {
            ui->SetCheck(m_settings.intValue("Settings", "PdfKinds") == static_cast<int>(id - kCmdPdfKindFirst));
        }
        break;
    }
}

namespace {

// The toolbar that a show/hide or icon-size command is about.
UINT barOfCommand(UINT id) {
    // The toggle, icon size and update handlers all find their bar through this switch, so a new
    // toolbar needs its three commands listed here. For example, kCmdTransferIconsLarge leads to
    // kIdAppToolBar. Ids that belong to no bar give 0.
    switch (id) {
    case kCmdShowMainToolBar: case kCmdMainIconsSmall: case kCmdMainIconsLarge: return kIdMainToolBar;
    case kCmdShowAttrToolBar: case kCmdAttrIconsSmall: case kCmdAttrIconsLarge: return kIdAttrToolBar;
    case kCmdShowTransferToolBar: case kCmdTransferIconsSmall: case kCmdTransferIconsLarge: return kIdAppToolBar;
    case kCmdShowSettingsToolBar: case kCmdSettingsIconsSmall: case kCmdSettingsIconsLarge: return kIdNumComboToolBar;
    case kCmdShowHelpToolBar: case kCmdHelpIconsSmall: case kCmdHelpIconsLarge: return kIdFaqToolBar;
    default: return 0;
    }
}

// Every id not listed counts as small, which is how the small commands get their answer. A new
// large-icon command left out here would set small icons.
bool isLargeIconCommand(UINT id) {
    return id == kCmdTransferIconsLarge || id == kCmdAttrIconsLarge || id == kCmdMainIconsLarge ||
           id == kCmdSettingsIconsLarge || id == kCmdHelpIconsLarge;
}

}  // namespace

void CMainFrame::OnToggleToolBar(UINT id) {
    // Both a frame without bars and a bar that is not found end as null, and the command then does
    // nothing.
    QToolBar* bar = m_bars ? m_bars->toolBar(barOfCommand(id)) : nullptr;
    if (bar != nullptr) bar->setVisible(!bar->isVisible());
}

void CMainFrame::OnUpdateToggleToolBar(CCmdUI* ui) {
    QToolBar* bar = m_bars ? m_bars->toolBar(barOfCommand(ui->m_nID)) : nullptr;
    if (ui->m_nID == kCmdShowTransferToolBar) {
        // The transfer bar only shows with buttons, outside automation.
        const bool usable = bar != nullptr && !bar->actions().isEmpty() && IsWindowVisible() &&
                            (GetVnlApp() == nullptr || !GetVnlApp()->m_bAutomation);
        // The check mark needs usable as well as visible, so a bar without buttons shows as
        // neither enabled nor checked. The early return keeps the plain visibility rule below from
        // overwriting this.
        ui->Enable(usable);
        ui->SetCheck(usable && bar->isVisible());
        return;
    }
    ui->SetCheck(bar != nullptr && bar->isVisible());
}

void CMainFrame::OnToolBarIconSize(UINT id) {
    if (!m_bars) return;
    m_bars->setIconSize(barOfCommand(id), isLargeIconCommand(id) ? kLargeIcons : kSmallIcons);
    // The attribute buttons carry images that show the current choices, so they are refreshed once
    // the new size is set; the other bars need no such step.
    if (barOfCommand(id) == kIdAttrToolBar) m_bars->refreshAttributeImages();
}

void CMainFrame::OnUpdateToolBarIconSize(CCmdUI* ui) {
    // Before the bars exist the size counts as small. Any value other than kLargeIcons is also
    // treated as small, so exactly one command of each pair is checked.
    const int size = m_bars ? m_bars->iconSize(barOfCommand(ui->m_nID)) : kSmallIcons;
    ui->SetCheck(isLargeIconCommand(ui->m_nID) ? size == kLargeIcons : size != kLargeIcons);
}

void CMainFrame::OnLockToolBars() {
    if (m_bars) m_bars->setLocked(!m_bars->isLocked());
}

void CMainFrame::OnUpdateLockToolBars(CCmdUI* ui) { ui->SetCheck(m_bars && m_bars->isLocked()); }

void CMainFrame::OnMainBarText() {
    // Any nonzero value counts as shown and turns to 0, while 0 turns to 1. The setting is written
    // even without bars, and the check mark is read from it, not from the toolbar.
    const int shown = m_settings.intValue("Settings", "MainBarText") != 0 ? 0 : 1;
    m_settings.setIntValue("Settings", "MainBarText", shown);
    if (m_bars) m_bars->setMainBarText(shown != 0);
}

void CMainFrame::OnUpdateMainBarText(CCmdUI* ui) { ui->SetCheck(m_settings.intValue("Settings", "MainBarText") != 0); }

void CMainFrame::OnTogglePane(UINT id) {
    // Every id other than kCmdShowImageList means the task pane, which holds because the map
    // routes just these two commands here. A third pane would need a proper choice in both this
    // handler and its update handler.
    QDockWidget* pane = GetPane(id == kCmdShowImageList ? kIdImageListPane : kIdTaskNaviPane);
    if (pane == nullptr) return;
    pane->setVisible(!pane->isVisible());
    // The picture and text windows take the room the pane leaves.
    if (CVnlOcrApp* app = GetVnlApp()) app->m_bRetileOnIdle = 1;
}

void CMainFrame::OnUpdateTogglePane(CCmdUI* ui) {
    const QDockWidget* pane = GetPane(ui->m_nID == kCmdShowImageList ? kIdImageListPane : kIdTaskNaviPane);
    // A pane that has not been added yet leaves its command disabled and unchecked.
    ui->Enable(pane != nullptr);
    ui->SetCheck(pane != nullptr && pane->isVisible());
}

void CMainFrame::OnCascade() { MDICascade(); }

// The vertical flag places the child windows side by side.
void CMainFrame::OnTile() { MDITile(MDITILE_VERTICAL); }

void CMainFrame::OnCloseAllWindows() {
    // WM_CLOSE goes to each child in turn, so every window runs its own close handling before the
    // next one is asked, instead of being destroyed outright.
    for (CMDIChildWnd* child : childFrames()) child->SendMessage(WM_CLOSE);
}

void CMainFrame::OnUpdateNeedsChild(CCmdUI* ui) { ui->Enable(!childFrames().empty()); }

void CMainFrame::OnManual(UINT id) {
    CVnlOcrApp* app = GetVnlApp();
    // The id needs no bounds check because the map passes only the manual range. An id eight above
    // kCmdManualFirst opens page 192.
    if (app != nullptr) app->OpenManualAtPage(app->m_strManualPath.c_str(), kManualPages[id - kCmdManualFirst]);
}

// Takes the same route as the window's close button, so OnClose decides for both.
void CMainFrame::OnAppExit() { SendMessage(WM_CLOSE); }

void CMainFrame::OnAbout() {
    CAboutDlg about(this);
    about.DoModal();
}

void CMainFrame::OnReadme() {
    char program[MAX_PATH] = {};
    GetProgramFolder(program, sizeof program);
    const std::string readme = win::joinPath(program, "readme.htm");
    const QString file = QString::fromStdString(readme);
    // The existence test comes first, so the desktop is not asked to open a missing file. A file
    // that exists but cannot be opened ends in the same message.
    if (!QFileInfo::exists(file) || !QDesktopServices::openUrl(QUrl::fromLocalFile(file))) {
        win::messageBoxUtf8(GetSafeHwnd(), "readme.htm が見つかりません。", LoadMessageString(kIdsAppTitle).c_str(),
                    MB_OK | MB_ICONERROR);
    }
}

}  // namespace varnel
