// TextFramePanel: the text window. It holds the text toolbar (22 buttons,
// the ones whose work is not built yet shown disabled), the candidate bar
// and the text view; it routes the text window's commands (edit commands,
// text-colour modes, synchronised display, the text on the picture) with
// their update state, and decides what closing the window does: the shown
// page's result is discarded after the user was offered to save it, and the
// window is hidden, never destroyed. CChildFrameText is the window in the
// main frame's multiple-document area that shows the panel and takes the
// text window's commands from the main frame's routing.
#pragma once

#include <QPointer>
#include <QWidget>
#include <string>
#include <vector>

#include "base/command_ids.h"
#include "mdiframe.h"                // for CMDIChildWnd, the base of CChildFrameText
#include "output/save_host.h"      // for PdfPrinterJob, PdfPrinterResult
#include "ui/size_toolbar.h"
#include "ui/text/search_dialog.h"  // for CSearchRepDlg, SearchDialogHost
#include "ui/text/text_print.h"     // for PrintablePage
#include "ui/text/text_search.h"    // for TextSearchState, ReplaceListEntry
#include "ui/text/text_view_host.h"  // for TextViewHost

class QAction;
class QToolBar;

namespace varnel {
class CChevBar;
}

namespace varnel::document {
class COcrTxDoc;
class CTextPage;
}  // namespace varnel::document

namespace varnel::text {

class COcrTxView;

// Command ids of the text window's own buttons and menus; the edit, save,
// arrange and full-screen commands it shares with the main window are in
// base/command_ids.h.
enum TextCommand : int {
    kCmdCopyAsian = 32789,
    kCmdColorMenu = 331,
    kCmdColorDefault = 3030,  // to 3034: the text-colour modes
    kCmdColorReject = 3034,
    kCmdVirtualKeyboard = 3013,
    kCmdMultilingualFont = 3014,
    kCmdDisplayFont = 3015,
    kCmdWebSearch = 32934,
    kCmdKeywordWebSearch = 32935,
    // The bars' context menus: their icon sizes, and the lock of both.
    kCmdTextIconsSmall = 33042,
    kCmdTextIconsLarge = 33043,
    kCmdCandidateIconsSmall = 33038,
    kCmdCandidateIconsLarge = 33039,
    kCmdLockTextBars = 33064,
    // The zoom drop-down, the zoom tool and the analysis dictionary drop-down.
    kCmdTextScaleSetting = 33941,
    kCmdTextScaleStep = 33942,
    kCmdAnalysisDictSettings = 33548,
};

// What an update handler says of a command.
struct CommandState {
    bool enabled = false;
    bool checked = false;
};

enum class CloseAnswer { kYes, kNo, kCancel };

// What the text window asks of the main window beyond the view's needs.
class TextFrameHost : public TextViewHost {
public:
    // "%s の認識結果を保存しますか？" with Yes, No and Cancel.
    virtual CloseAnswer askSaveResult(const std::string& question) = 0;
    // Runs the result save dialog; false when nothing was saved.
    virtual bool saveResultAs() = 0;
    virtual void setTextColorMode(int mode) = 0;
    // Hides the text window and shows the picture window alone.
    virtual void hideTextWindow() = 0;
    // The image file name of the current picture page (empty when none).
    virtual std::string currentPageImageName() const = 0;
    // Tiles the picture and text windows (1 side by side, else one above
    // the other) with the synchronised display on.
    virtual void tileForSyncDisplay(int arrangement) = 0;
    // Shows the text over the picture window (or takes it away).
    virtual bool showTextOnPicture(bool on) = 0;
    // The text can go on the picture now (a picture window setting areas).
    virtual bool canShowTextOnPicture() const = 0;
    // After a page was discarded: the page of the current picture page
    // becomes the text window's page (0 when it has none).
    virtual int textPageOfCurrentPicture() const = 0;
    // The pages that have a recognition result, in the page list's order,
    // named as the page list names them; empty when there are none.
    virtual std::vector<PrintablePage> resultPages() const = 0;
    // The shown page's result was closed: the work state is checkpointed.
    virtual void resultClosed() = 0;
    // The multilingual library (engine modes 1 and 2): whether its result
    // font can be set, its result font (false when it gives none), and its
    // virtual keyboard, which types into the text view (false when it
    // cannot be shown).
    virtual bool multilingualLoaded() const = 0;
    virtual bool multilingualFont(DisplayFont& font) = 0;
    virtual void setMultilingualFont(const DisplayFont& font) = 0;
    virtual bool openVirtualKeyboard() = 0;
    // The same keyboard for the Unicode find dialog: its keys and its
    // closing go to the dialog's window, and it stands at the main window's
    // bottom right. False when it is open already or cannot be shown.
    virtual bool openVirtualKeyboardFor(HWND dialog) = 0;
    // The keyboard closed by the user, or to be closed with the dialog.
    virtual void virtualKeyboardClosed() = 0;
    virtual void closeVirtualKeyboard() = 0;
    // The font dialog started from font; false on Cancel.
    virtual bool chooseFont(DisplayFont& font) = 0;
    // The display mode (0 plain, 1 layout) kept in the settings.
    virtual int storedDisplayMode() const = 0;
    virtual void storeDisplayMode(int mode) = 0;
    // Keeps the setting pageImageBehindText() answers.
    virtual void setPageImageBehindText(bool on) = 0;
    // The web search service of the settings ("SearchEngineNum").
    virtual int searchEngine() const = 0;
    // Folder watching runs: the toolbar is left as it is.
    virtual bool folderWatching() const = 0;
    // An automation client runs the program: the text toolbar offers no
    // full-screen display.
    virtual bool isAutomation() const = 0;
    // An error message (error icon, the program's title).
    virtual void showError(const std::string& text) = 0;
    // A message with the information icon.
    virtual void showInformation(const std::string& text) = 0;
    // Find and replace: the replace list file (kept in the settings), the
    // most pairs a list holds, and the find dialog's box histories, newest
    // first (UTF-8).
    virtual std::string replaceListPath() const = 0;
    virtual void setReplaceListPath(const std::string& path) = 0;
    virtual int replaceListLimit() const = 0;
    virtual std::vector<std::string> searchHistory(bool replacement, bool unicode) const = 0;
    virtual void storeSearchHistory(bool replacement, bool unicode, const std::vector<std::string>& entries) = 0;
};

class TextFramePanel : public QWidget, private SearchDialogHost {
public:
    // The bars' commands go to owner, the window that routes them here.
    TextFramePanel(document::COcrTxDoc& doc, document::CTextPage& textPages, TextFrameHost& host, CWnd& owner,
                   QWidget* parent);
    ~TextFramePanel() override;
    TextFramePanel(const TextFramePanel&) = delete;
    TextFramePanel& operator=(const TextFramePanel&) = delete;

    COcrTxView& view() { return *m_view; }
    QToolBar* textBar() const { return m_textBar; }
    QToolBar* candidateBar() const { return m_candidateBar; }
    // The rebar that holds both bars as bands.
    CChevBar* toolBars() const { return m_reBar; }
    // The bars' layout for the next start: where the bands stand and
    // which show ("TextBarPos"), their order, rows and widths (the rebar's
    // section "TextToolBar").
    void SaveBarState() const;

    bool HandlesCommand(int id) const;
    // "Web検索": the selection searched on the web (nothing without one).
    void searchWebForSelection();
    // "キーワードWeb検索": the keywords of the shown page offered in the
    // keyword dialog, which searches the ones the user keeps.
    void SearchWebByKeywords();
    // A command of one of the bars' buttons, built or not.
    bool HasButton(int id) const;
    // Runs a command of the text window; false when it is not one of its
    // commands (the caller routes it further).
    bool OnCommand(int id);
    // The update state of a command of the text window.
    CommandState OnUpdateCommand(int id) const;
    // The font button and the virtual keyboard button for the engine mode:
    // the multilingual modes show the keyboard button (which stays from
    // then on) and the multilingual font button when the library is loaded.
    void SetToolBarForEngine(int engineMode);
    // The zoom button shows the text zoom the main window keeps (images 20
    // to 28 for 1/1 to 1/16); nothing changes while folder watching runs.
    void RefreshTextToolBar();
    // The image number a button of the text toolbar shows; -1 for a button
    // with a theme picture.
    int buttonImage(int id) const;
    // Refills the candidate bar for the caret's character once the events
    // of the moment are done (a run of caret moves reads it once).
    void UpdateCandidateBar();
    // Runs the close handling as the close box does.
    void CloseFrame();
    void SaveTextAs();
    // Prints the job's pages through the PDF printer driver into its file,
    // each drawn by the layout display on paper of its image's size, with
    // the driver's settings set for the job and put back after it. The
    // shown page and the display mode are as before afterwards
    // (text_frame_print.cpp).
    document::PdfPrinterResult PrintToPdfFactory(const document::PdfPrinterJob& job);

    // Find and replace (text_frame_search.cpp).
    CSearchRepDlg* searchDialog() const { return m_searchDialog; }
    const TextSearchState& searchState() const { return m_search; }
    const std::vector<ReplaceListEntry>& replaceList() const { return m_replaceList; }
    // Reads the replace list file of the settings again; its pairs.
    int LoadReplaceList();
    // Replaces by the replace list over the shown page; the replacements,
    // 0 when the list is empty, -1 when the edit was refused.
    int ReplaceAllByList();

private:
    // SearchDialogHost.
    void runSearchCommand(int id) override { OnCommand(id); }
    bool searchTargetVisible() const override { return isVisible(); }
    bool openVirtualKeyboard(HWND dialog) override { return m_host.openVirtualKeyboardFor(dialog); }
    std::string multilingualFace() override {
        DisplayFont font;
        return m_host.multilingualFont(font) ? font.face : std::string();
    }
    void virtualKeyboardClosed() override { m_host.virtualKeyboardClosed(); }
    void closeVirtualKeyboard() override { m_host.closeVirtualKeyboard(); }
    std::string replaceListPath() const override { return m_host.replaceListPath(); }
    void setReplaceListPath(const std::string& path) override { m_host.setReplaceListPath(path); }
    int replaceListLimit() const override { return m_host.replaceListLimit(); }
    std::vector<std::string> searchHistory(bool replacement, bool unicode) const override {
        return m_host.searchHistory(replacement, unicode);
    }
    void storeSearchHistory(bool replacement, bool unicode, const std::vector<std::string>& entries) override {
        m_host.storeSearchHistory(replacement, unicode, entries);
    }
    bool isSearchCommand(int id) const;
    bool onSearchCommand(int id);
    CommandState searchCommandState(int id) const;
    void openSearchDialog();
    void findNext();
    void replaceAll();
    void replaceAllPagesByList();
    void addSelectionToReplaceList();
    // Prints the chosen text pages (plain display) or the page as the
    // layout display shows it (text_print.cpp's dialog and lines).
    void printText();
    void takeSelectionInto(bool replacement);

    void buildTextBar(CWnd& owner);
    void buildCandidateBar(CWnd& owner);
    // A bar's context menu at the global point: its icon sizes (the
    // commands small and large) and the lock, sent to owner.
    void showBarMenu(QToolBar* bar, int small, int large, CWnd& owner, const QPoint& at);
    // The candidate buttons sized for the candidate bar's icon size.
    void sizeCandidateButtons();
    // The layout the last run left, when it left one this rebar takes.
    void loadBarState();
    void openVirtualKeyboard();
    // The font commands: the display font (3015) in the Japanese mode, the
    // multilingual result font (3014) in the others.
    void chooseDisplayFont();
    void chooseMultilingualFont();
    void chooseLayoutFonts();
    QAction* barAction(int id) const;
    void refillCandidateBar();

    document::COcrTxDoc& m_doc;
    document::CTextPage& m_textPages;
    TextFrameHost& m_host;
    COcrTxView* m_view = nullptr;
    CChevBar* m_reBar = nullptr;
    CSizeToolBar* m_textBar = nullptr;
    CSizeToolBar* m_candidateBar = nullptr;
    bool m_candidateBarPending = false;
    TextSearchState m_search;
    std::vector<ReplaceListEntry> m_replaceList;
    QPointer<CSearchRepDlg> m_searchDialog;
};

// Made with new; it ends with its window (the main frame's area owns it),
// which closing never destroys.
class CChildFrameText : public CMDIChildWnd {
public:
    CChildFrameText(document::COcrTxDoc& doc, document::CTextPage& textPages, TextFrameHost& host);

    // Makes the window in frame's area with the panel and the view.
    BOOL Create(LPCTSTR title, CMDIFrameWnd* frame) override;
    // The text window's commands and their update state, then the base's routing.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    TextFramePanel* panel() const { return m_panel; }
    COcrTxView* view() const;
    void SaveBarState() const;
    void CloseFrame();
    void SaveTextAs();
    // Prints the job's pages through the PDF printer driver into its file,
    // each drawn by the layout display on paper of its image's size, with
    // the driver's settings set for the job and put back after it. The
    // shown page and the display mode are as before afterwards
    // (text_frame_print.cpp).
    document::PdfPrinterResult PrintToPdfFactory(const document::PdfPrinterJob& job);

protected:
    afx_msg void OnClose();
    DECLARE_MESSAGE_MAP()

private:
    document::COcrTxDoc& m_doc;
    document::CTextPage& m_textPages;
    TextFrameHost& m_host;
    TextFramePanel* m_panel = nullptr;
};

}  // namespace varnel::text
