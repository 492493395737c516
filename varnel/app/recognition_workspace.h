// The road from added pages to recognised text, put together for the main
// window: the layout library, the page store with its page list, the text
// pages and the text document, the recognition driver and the recognise
// routine, the attribute commands and the page commands. The main window
// hands it its own parts (busy mode, settings, where progress and text are
// shown) through WorkspaceWindow and routes the commands to it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/vocabulary.h"                  // for BusyMode
#include "document/page_entry.h"             // for kSourceImageFile
#include "document/picture_host.h"           // for PreparationSettings
#include "gdiobjects.h"                      // for LOGFONTA
#include "input/image_file_pages.h"          // for PageRefusal
#include "output/save_host.h"                // for document::SaveProgress
#include "recognition/attribute_commands.h"  // for kDelimitingFlagCount
#include "recognition/page_recognition.h"    // for RecognitionSettings, RecognitionHost
#include "recognition/recognize.h"           // for RecgCandidate

class CWnd;
class QWidget;

class QImage;

namespace varnel {
class CWListCtrl;
class SettingsProfile;
}
namespace varnel::document {
class CDrawListDlg;
class COcrTxDoc;
class CTextPage;
}  // namespace varnel::document
namespace varnel::writers {
class SaveCommands;
class TextSaveDispatcher;
}

namespace varnel::recognition {

class CRecognize;
class CTxbAPI;
class OstraneLibrary;
class ProfileAccess;
class PageCommands;
class RecognitionLibrary;
class RecgAttributeCommands;


// What the workspace asks of the main window. Every member may be left
// empty; the workspace then does without it.
struct WorkspaceWindow {
    CWnd* mainWindow = nullptr;                        // owner of the questions and messages
    std::function<int()> busyMode;                     // the frame's busy mode word
    std::function<void(int)> setBusyMode;              // sets it and applies the lockout
    std::function<RecognitionSettings()> settings;     // the settings a run reads
    std::function<bool()> messagesShown;               // the application shows its messages
    std::function<void(const std::string&)> showStatus;  // progress of a run (UTF-8)
    std::function<void(int)> showText;                 // a page's text was recognised: show it
    std::function<void()> hideText;                    // the page shown has no text: the picture alone
    std::function<void(int)> pageShown;                // the page became the current one (title, status)
    std::function<void(int, int)> showPageNumber;      // the status bar's text page and text page count
    // A recognise command ended with its RecognizeResult: sound and overlay.
    std::function<void(int)> recognitionEnded;
    // A line for the program's trace log (UTF-8): runs, refusals, results.
    std::function<void(const std::string&)> trace;
    std::function<void(const std::string&)> watchLog;   // a line of folder watching's log, while it runs
    std::function<void()> saveRecoveryBackup;          // the recovery checkpoint of the work state
    std::function<void()> currentPageDeleted;          // the page shown is being deleted: the picture window lets it go
    std::function<void()> tileWindows;                 // the child windows are tiled again
    std::function<void(int)> beforePage;               // a page is about to be read: the text overlay goes
    // The engine mode, kept by the application (the settings' engineMode is read).
    std::function<void(int)> setEngineMode;
    // The engine mode changed: the frames show the mode's toolbars and buttons.
    std::function<void(int)> engineModeChanged;
    // The frame's area-setting mode (1 layout processing, 0 template creation).
    std::function<int()> areaSettingMode;
    std::function<void(int)> setAreaSettingMode;
    // The main window's settings: the output options and the settings of
    // the text saves are read from it and written to it; null: defaults,
    // kept for the session only.
    SettingsProfile* settingsProfile = nullptr;
    // Where the multilingual library keeps its settings; null: none kept.
    ProfileAccess* profile = nullptr;
    std::string libraryFolder;                         // the program's folder
    std::string userFolder;                            // the library's learning files
    // The other-languages dialog with the entry preselected: false on
    // Cancel, else the chosen entry (0: none).
    std::function<bool(int preselected, int& entry)> chooseOtherLanguage;
    // The data-delimiting dialog over the ten flags for the area-type
    // command (0: the dialog's own); false on Cancel.
    std::function<bool(std::array<int, kDelimitingFlagCount>& flags, int areaTypeCommand)> editDelimiting;
    // The pages to take from a file of several pages (1-based, ascending);
    // false when the user cancelled. Empty: every page is taken.
    std::function<bool(int pageCount, std::vector<int>& pages)> choosePages;
    // The attribute toolbar's buttons and the area-number list follow the
    // attribute commands.
    std::function<void()> refreshAttributeBar;
    std::function<void()> refreshAreaNumbers;
    // How new pages are prepared, by source kind (turning, straightening,
    // noise removal), and the colour mode they are read in ("MaxColorNum").
    // Empty: the defaults (turned and straightened, full colour).
    std::function<document::PreparationSettings(int sourceKind)> preparation;
    std::function<int()> maxColorNum;
    // Pages printed through the PDF printer driver by the text window.
    // Empty: there is no text window to print with.
    std::function<document::PdfPrinterResult(const document::PdfPrinterJob&)> printToPdfPrinter;
};

// The messages the multilingual library's virtual keyboard sends the main
// window: a key's character (its code in wParam), and its closing. The
// library is loaded separately and speaks through window messages, so these
// stay messages.
inline constexpr unsigned kMsgVirtualKeyChar = 0x403;
inline constexpr unsigned kMsgVirtualKeyboardClosed = 0x404;

// Said when a switch of the engine mode is refused because pages have results.
inline constexpr char kTextModeLockedByResults[] = "認識結果が存在します。モード切替はできません。";

// Area-setting modes of the main frame.
inline constexpr int kAreaSettingTemplate = 0;
inline constexpr int kAreaSettingLayout = 1;

class RecognitionWorkspace {
public:
    RecognitionWorkspace(std::string workFolder, WorkspaceWindow window);
    ~RecognitionWorkspace();
    RecognitionWorkspace(const RecognitionWorkspace&) = delete;
    RecognitionWorkspace& operator=(const RecognitionWorkspace&) = delete;

    // Reads the pages of the image file (of a file of several pages, those
    // the user chooses), prepares each as the settings of image files say
    // (turned upright, straightened, cleaned) and adds it to the page store
    // and the page list: the first new page's id, 0 after a message when
    // none could be added (unreadable, or a page of that name is registered
    // already), or input::kPageChoiceCancelled when the user cancelled the
    // page choice or the store is full (the files after it are not read).
    // refusal, when given, receives why the first page left out was refused
    // (none known: it could not be read). sourceKind says whose settings
    // prepare the pages (document::kSourceScanner for scanned pages).
    int AddImageFile(const std::string& path, std::optional<input::PageRefusal>* refusal = nullptr,
                     int sourceKind = document::kSourceImageFile);
    // An opening of several files: an image already in the store is asked
    // about ("OK" skips it, "すべて無視" skips it and every later one without
    // asking, "キャンセル" stops the opening) instead of a message per file.
    // End answers whether the user chose to ignore all or to cancel.
    void BeginSeveralFiles();
    bool EndSeveralFiles();
    // A page the store took from elsewhere (a picture document) joins the list.
    void PageRegistered(int pageId);
    // The picture window's pages and areas in place of the page store's own
    // (null: the page store's again). The source must outlive its use.
    void UsePageSource(RecognitionPageSource* source);
    // The picture window's areas that the attribute commands change while it
    // is open (null: none, the commands change the default record). The
    // target must outlive its use.
    void UseAreaAttributeTarget(AreaAttributeTarget* target);
    // Makes the page current in the page source in use and the page list
    // (its text shown when it has some); false when it cannot be shown.
    bool ShowPage(int pageId);
    // The current page's image and layout state into the page store.
    void StoreCurrentPage();
    // The page order dialog over the page store, the current page's areas
    // stored first; the page list follows the new order.
    void RunPageOrderDialog();

    // The recognise commands: the result code of the run; a command that
    // arrives while a long operation runs is refused (-1) and does nothing.
    int OnRecognizeSelected();
    int OnRecognizeAll();
    int OnRecognizeArea();
    // Recognises the pages of the list in its order (the unattended runs);
    // markNew marks them as new results of an automatic run.
    int RecognizePageList(const std::vector<std::int16_t>& ids, bool markNew);
    // The layout commands (selected pages, all pages): whether the last page
    // handled was laid out.
    bool OnAnalyzeSelected();
    bool OnAnalyzeAll();
    bool running() const { return running_; }

    // Engine modes. Starting the European (asian false) or Asian mode from
    // the Japanese one starts the multilingual library; starting it while a
    // multilingual mode is on returns to the Japanese mode. Both remove the
    // recognition areas of every page. Always 1.
    int BeginMultilingualMode(bool asian);
    // Ends the multilingual mode (nothing in the Japanese one); closing: the
    // main window closes and the mode is kept for the next start.
    void EndMultilingualMode(bool closing);
    // At start-up: the saved mode is started again, or the Japanese one when
    // the library does not start.
    void RestoreEngineMode();
    // 1 when the last start of a multilingual mode loaded the library.
    int multilingualLoaded() const { return multilingualLoaded_; }
    // Reads pages through the multilingual library (see PageRecognition).
    bool RecognizeMultilingual(MultilingualPages which, const std::vector<std::int16_t>* list = nullptr);
    void ClearAllRecognitionAreas();
    // The current page's areas read for a drag of their text out (see
    // PageRecognition::RecognizeForDragDrop); empty while another long
    // operation runs or when the engines cannot start. As rich text: the
    // page's RTF keeping its layout (text boxes at their places with shapes,
    // else paragraphs) instead of its UTF-8 text.
    std::string RecognizeForDragDrop(bool richText = false, bool shapes = false);
    // The candidate texts of one character box of the page shown in the
    // picture window (image pixels; tighten shrinks the box to its ink
    // first; the box is turned by angle degrees first when it is not 0).
    // 0 with the texts (none in the European multilingual mode, which has
    // no single-character reading), or -1 when no page is shown, the box
    // reaches outside the image or a long operation runs.
    int RecognizeCharCandidates(const RECT& box, bool tighten, std::vector<RecgCandidate>& candidates, int angle = 0);
    // The user's pattern dictionary, read from path on first use (a
    // damaged file is reported and left alone).
    UserPatternDictionary& userPatterns();
    PatternFileResult OpenUserPatterns(const std::string& path);
    // Registers the shape of a box of the page shown in the picture window
    // as the pattern of a character (Shift-JIS).
    PatternFileResult LearnPattern(const RECT& box, const std::string& sjisCharacter,
                                   PatternCodeCheck check = PatternCodeCheck::kTypedCharacter);
    // An area of the screen (dpi pixels an inch) read at once with the
    // current area attributes, on its own, leaving the pages alone; enlarge
    // first scales it up to the resolution the engines read best. The text
    // (lines ending in CR LF, as RunTextWide gives it) into text; 0 done,
    // else the layout library's failure.
    int RecognizeScreenArea(const QImage& area, int dpi, bool enlarge, std::u16string& text);
    // The language that quick reading reads in: the current area
    // attributes' language, reduced to Japanese or English.
    int ScreenAreaLanguage() const;
    // A box of the page shown (its 1-bit layout image), for the dividing
    // dialog to show; null when no page is shown or the box leaves it.
    QImage PageImagePiece(const RECT& box);
    // The pattern of such a box, for the registration dialog to show.
    PatternFileResult CutPagePattern(const RECT& box, std::array<std::uint8_t, kPatternBytes>& out);
    // The area-setting mode returns to layout processing: the areas drawn
    // meanwhile are laid out (see PageRecognition). Refused (false) while a
    // long operation runs.
    bool LayoutPendingAreas(bool allPages);
    // The text window's hand-over of the multilingual library: its result
    // font (the Asian language's font in the Asian mode), 1 unless the
    // library reports failure; whether its font entry is bound; and its
    // virtual keyboard, which sends target kMsgVirtualKeyChar and
    // kMsgVirtualKeyboardClosed: 1 when it opened, 0 when one is open
    // already or it cannot be shown.
    int GetMultilingualFont(LOGFONTA& font);
    int SetMultilingualFont(const LOGFONTA& font);
    // The Asian mode's three result fonts (simplified, traditional, Hangul).
    void GetAsianFonts(LOGFONTA fonts[3]) const;
    int IsMultilingualLoaded() const;
    int OpenVirtualKeyboard(HWND target);
    // The open keyboard placed against reference (CTxbAPI::MoveVirtualKeyboard).
    void MoveVirtualKeyboard(HWND reference, int position);
    // Closes the keyboard when it is open, without its close message.
    void CloseVirtualKeyboard() { closeVirtualKeyboard(); }
    void VirtualKeyboardClosed() { keyboardOpen_ = false; }
    bool virtualKeyboardOpen() const { return keyboardOpen_; }
    CTxbAPI& bridge();

    // The page list widget, to be placed in the main window's pane.
    CWListCtrl& pageList();
    document::CDrawListDlg& pages();
    document::CTextPage& textPages();
    document::COcrTxDoc& textDocument();
    // The page loop of the text document's saves, with their options.
    writers::TextSaveDispatcher& textSaves();
    // The save commands of the text document's pages.
    writers::SaveCommands& saveCommands();
    // The recognised text saved as the user chooses in the save dialog
    // (the text window's save button, the save command and the close
    // question): false when the user cancelled or nothing was saved.
    bool saveRecognisedTextAs();
    RecgAttributeCommands& attributes();
    PageCommands& pageCommands();
    CRecognize& driver();
    // Tells the layout library the language of the Asian-language engine:
    // the Asian mode's language, none in the other modes.
    int SelectGbkLanguage();
    OstraneLibrary& library();
    // The recognised text of a page in UTF-8, each character in its area's
    // code page, lines ended by "\n", tabs left out; empty
    // when the page has none.
    std::string PageTextUtf8(int pageId);
    // The first line of the text of area number area of a page, fit for a
    // file name (UTF-8); empty when the page or the area has no text.
    std::string AreaFirstLineName(int pageId, int area);
    // Whether the engines opened (they open at the first recognition).
    bool enginesOpen() const;

private:
    class Parts;
    class IntakeHost;
    int runCommand(const RecognizeRequest& request);
    // Opens the engines and sets the busy mode around the work; false when
    // the work cannot start.
    bool beginWork(int& busyBefore);
    void trace(const std::string& line) const;
    bool analyze(bool allPages);
    void endWork(int busyBefore);

    void modeChanged(int mode);
    void closeVirtualKeyboard();

    std::unique_ptr<Parts> parts_;
    bool running_ = false;
    int multilingualLoaded_ = 0;
    // The area-setting mode the European mode switched away from; -1 none.
    int rememberedAreaSetting_ = -1;
    bool keyboardOpen_ = false;
};

}  // namespace varnel::recognition
