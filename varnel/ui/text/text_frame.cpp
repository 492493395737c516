/*
 * Builds the text window's content, two toolbars in a rebar above the text view, and connects its
 * commands to the view and the host. Command ids reach the MDI child frame's OnCmdMsg, which
 * offers some to the main window first and gives the rest to the panel: one method computes the
 * enabled and checked state, another carries the command out. The panel keeps little state of its
 * own and asks the host for engine mode, busy mode, fonts and zoom each time. The panel exists
 * only once the frame's Create has succeeded, so the frame tests its pointer before use.
 */
#include "ui/text/text_frame.h"

#include <QAction>
#include <QMainWindow>
#include <QApplication>
#include <QCursor>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QToolBar>
#include <QToolButton>
#include <QTimer>
#include <QVBoxLayout>
#include <filesystem>
#include <span>

#include "base/frame_services.h"  // for TextZoomDivisorToCommandId
#include "base/vocabulary.h"  // for kAsianEngineMode
#include "codepage.h"                  // for win::sjisToUtf8
#include "commandaction.h"             // for AfxCreateCommandAction, AfxUpdateCommandOnIdle
#include "commandactions.h"            // for updateMenuCommands
#include "document/language/keywords.h"  // for ExtractKeywordText
#include "document/text_document.h"    // for COcrTxDoc
#include "document/text_page_store.h"  // for CTextPage
#include "ui/chevron_bar.h"
#include "ui/dialogs/layout_font_dialog.h"  // for CWwEditFontDlg
#include "ui/text/keyword_search_dialog.h"  // for CKeywordWebSearch
#include "ui/text/text_view.h"         // for COcrTxView
#include "ui/text/web_search.h"        // for SearchWeb
#include "ui/tool_icons.h"             // for kSmallIcons, kLargeIcons, zoomIcon

namespace varnel::text {

namespace {

// The longest selection a web search takes, in records.
constexpr int kLongestSearchSelection = 75;
// The keyword search offers the best ten keywords, as many as fit into
// 1,024 bytes.
constexpr int kMostKeywords = 10;
constexpr int kKeywordBytes = 1024;
constexpr char kCandidateCaption[] = "候補文字";
// The bars as bands of the rebar (control ids), the rebar's profile section
// and the section of the bar state.
constexpr UINT kIdTextToolBar = 59406;
constexpr UINT kIdCandidateBar = 59403;
constexpr char kTextToolBarSection[] = "TextToolBar";
constexpr char kCandidateBarSection[] = "KouhoToolBar";
constexpr char kTextBarStateSection[] = "TextBarPos";
// A candidate button is a square of b x (b - 1) pixels, its label b - 16
// pixels high: b is 29 beside small icons and 41 beside large ones, so a
// candidate row stands as high as a row of buttons with images.
constexpr int kSmallCandidateButton = 29;
constexpr int kLargeCandidateButton = 41;
constexpr int kCandidateLabelMargin = 16;
constexpr int kCandidateButtons = kCmdChooseCandidateLast - kCmdChooseCandidateFirst + 1;
constexpr char kEmptyCandidate[] = "　";

// One entry of the table that both builds the text toolbar and answers HasButton. The tip serves
// as the action's text and as its tooltip, and entries with command 0 carry null pointers that are
// not read.
struct ToolButton {
    int command;  // 0: separator
    const char* tip;
    const char* icon;  // freedesktop icon name; none for the zoom button, which shows its zoom
};

// The text toolbar in its order.
constexpr ToolButton kTextButtons[] = {
    {kCmdTextScaleSetting, "縮尺設定", nullptr},
    {kCmdTextScaleStep, "縮小拡大", "zoom-in"},
    {0, nullptr, nullptr},
    {kCmdAnalysisDictSettings, "解析辞書設定", "accessories-dictionary"},
    {kCmdWholeTextAnalysis, "全文解析", "edit-find"},
    {0, nullptr, nullptr},
    {kCmdWebSearch, "Web検索", "web-browser"},
    {kCmdKeywordWebSearch, "キーワードWeb検索", "system-search"},
    {0, nullptr, nullptr},
    {kCmdColorMenu, "テキスト表示色の選択", "preferences-desktop-theme"},
    {0, nullptr, nullptr},
    {kCmdArrangeSideBySide, "左右シンクロ", "view-dual"},
    {kCmdArrangeTopBottom, "上下シンクロ", "view-paged"},
    {0, nullptr, nullptr},
    {kCmdTextOnPicture, "テキストを画像ウィンドウに表示", "insert-text"},
    {kCmdFullScreenText, "全画面表示でテキストを画像ウィンドウに表示", "view-fullscreen"},
    {0, nullptr, nullptr},
    {kCmdVirtualKeyboard, "仮想キーボード表示", "input-keyboard"},
    // One of the two font buttons shows, by the engine mode.
    {kCmdMultilingualFont, "表示フォント設定", "preferences-desktop-font"},
    {kCmdDisplayFont, "表示フォント設定", "preferences-desktop-font"},
    {0, nullptr, nullptr},
    {kCmdListReplaceAll, "置換リストで一括置換", "edit-find-replace"},
    {kCmdAddToReplaceList, "置換リストに追加", "list-add"},
};

// The choices of the bar's drop-down buttons: each a command of its own.
struct DropDownEntry {
    int command;
    const char* text;
};
// The order matters: the distance of an entry's command from kCmdColorDefault is the colour mode
// that OnCommand hands to the host. The third entry, kCmdColorDefault + 2, therefore sets mode 2.
constexpr DropDownEntry kColorEntries[] = {{kCmdColorDefault, "デフォルト(&D)"},
                                           {kCmdColorDefault + 1, "文字種別(&K)"},
                                           {kCmdColorDefault + 2, "解析結果(&A)"},
                                           {kCmdColorDefault + 3, "認識画像(&P)"}};
// The text zoom and the analysis dictionary are the main window's settings.
constexpr DropDownEntry kZoomEntries[] = {
    {kCmdTextScaleFirst, "1/1(&F)"},      {kCmdTextScaleFirst + 1, "1/2(&H)"},  {kCmdTextScaleFirst + 2, "1/3(&3)"},
    {kCmdTextScaleFirst + 3, "1/4(&Q)"},  {kCmdTextScaleFirst + 4, "1/5(&5)"},  {kCmdTextScaleFirst + 5, "1/6(&6)"},
    {kCmdTextScaleFirst + 6, "1/8(&O)"},  {kCmdTextScaleFirst + 7, "1/12(&2)"}, {kCmdTextScaleFirst + 8, "1/16(&L)"}};
constexpr DropDownEntry kDictionaryEntries[] = {{kCmdDictJapanese, "日本語(&N)"}, {kCmdDictEnglish, "英語(&E)"}};

// Returns a view of one of the static tables above, so the span stays valid for the whole run. An
// empty span marks a plain button, and buildTextBar then attaches no menu.
std::span<const DropDownEntry> dropDownEntries(int command) {
    switch (command) {
    case kCmdColorMenu: return kColorEntries;
    case kCmdTextScaleSetting: return kZoomEntries;
    case kCmdAnalysisDictSettings: return kDictionaryEntries;
    default: return {};
    }
}

// Commands of the text window's buttons and menus that the main window
// carries out: the child frame passes them on.
bool isMainWindowCommand(int id) {
    // The zoom commands are taken as one range that runs up to kCmdTextZoomLast, so an id placed
    // inside that range is offered to the main window as well.
    return id == kCmdFullScreenText || id == kCmdWholeTextAnalysis || id == kCmdDictJapanese ||
           id == kCmdDictEnglish || (id >= kCmdTextScaleFirst && id <= kCmdTextZoomLast);
}

// The zoom button's image numbers follow the text zoom commands: image 20
// for 1/1 to image 28 for 1/16.
constexpr int kZoomImageOffset = kCmdTextScaleFirst - 20;
const QColor kZoomTile(230, 236, 250);

bool isColorCommand(int id) { return id >= kCmdColorDefault && id <= kCmdColorReject; }
bool isCandidateButton(int id) { return id >= kCmdChooseCandidateFirst && id <= kCmdChooseCandidateLast; }

}  // namespace

// The order of the steps counts. The rebar comes first because both bars are its children, and the
// bars must be filled before barAction can find a button. Both bands are in the rebar before the
// stored layout is loaded, and the visibility calls come after loading so that engine mode and
// automation have the last word over it.
TextFramePanel::TextFramePanel(document::COcrTxDoc& doc, document::CTextPage& textPages, TextFrameHost& host,
                               CWnd& owner, QWidget* parent)
    : QWidget(parent), m_doc(doc), m_textPages(textPages), m_host(host) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_reBar = new CChevBar(kTextToolBarSection, this);
    buildTextBar(owner);
    buildCandidateBar(owner);
    m_reBar->AddToolBarBand(kIdTextToolBar, m_textBar);
    m_reBar->AddToolBarBand(kIdCandidateBar, m_candidateBar, QString::fromUtf8(kCandidateCaption));
    m_view = new COcrTxView(doc, textPages, host, this);
    m_view->SetDisplayMode(host.storedDisplayMode());
    layout->addWidget(m_reBar);
    layout->addWidget(m_view, 1);
    loadBarState();
    // The candidate bar serves the Japanese engines only.
    if (host.engineMode() != kJapaneseEngineMode) m_candidateBar->setVisible(false);
    // Hidden first because SetToolBarForEngine, called below, shows this button for the other
    // engines but does not hide it again.
    barAction(kCmdVirtualKeyboard)->setVisible(false);
    barAction(kCmdFullScreenText)->setVisible(!host.isAutomation());
    SetToolBarForEngine(host.engineMode());
    LoadReplaceList();
    setWindowTitle(QString::fromUtf8("テキスト"));
}

// The find dialog answers to this panel until it ends: it goes first.
TextFramePanel::~TextFramePanel() { delete m_searchDialog; }

// The bars' buttons are command actions of the owner window: they send it
// their command, and their update handlers run on idle and under the busy
// mode like every other command of the program.
void TextFramePanel::showBarMenu(QToolBar* bar, int small, int large, CWnd& owner, const QPoint& at) {
    // The menu lives on the stack and owns its actions; exec blocks until it closes, so nothing
    // outlives the call. The states are updated just before exec so that the check marks show the
    // present icon size and lock.
    QMenu menu;
    menu.addAction(AfxCreateCommandAction(&menu, small, QStringLiteral("小さいアイコン(&S)"), &owner));
    menu.addAction(AfxCreateCommandAction(&menu, large, QStringLiteral("大きいアイコン(&L)"), &owner));
    menu.addSeparator();
    menu.addAction(AfxCreateCommandAction(&menu, kCmdLockTextBars, QStringLiteral("ツールバーを固定する(&B)"), &owner));
    updateMenuCommands(&menu, owner.m_hWnd);
    menu.exec(bar->mapToGlobal(at));
}

// The band layout is read only when bar state was found; otherwise the bands stay as the
// constructor added them.
void TextFramePanel::loadBarState() {
    if (m_reBar->LoadBarState(kTextBarStateSection)) m_reBar->LoadBandLayout();
}

// Writes to the same section that loadBarState reads, so the two must keep using the same name.
void TextFramePanel::SaveBarState() const {
    m_reBar->SaveBarState(kTextBarStateSection);
    m_reBar->SaveBandLayout();
}

// Makes one command action for each table entry that is not a separator. Each starts disabled and
// is registered for the idle update, which sets its real state through the owner's command
// routing. Entries with drop-down choices also get a menu of checkable command actions.
void TextFramePanel::buildTextBar(CWnd& owner) {
    m_textBar = new CSizeToolBar(kTextToolBarSection, m_reBar);
    m_textBar->setObjectName(QStringLiteral("TextToolBar"));
    m_textBar->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_textBar, &QWidget::customContextMenuRequested, this, [this, &owner](const QPoint& at) {
        showBarMenu(m_textBar, kCmdTextIconsSmall, kCmdTextIconsLarge, owner, at);
    });
    for (const ToolButton& b : kTextButtons) {
        if (b.command == 0) {
            m_textBar->addSeparator();
            continue;
        }
        const QString tip = QString::fromUtf8(b.tip);
        QAction* action = AfxCreateCommandAction(m_textBar, b.command, tip, &owner);
        if (b.icon != nullptr) action->setIcon(QIcon::fromTheme(QString::fromLatin1(b.icon)));
        action->setToolTip(tip);
        action->setEnabled(false);
        m_textBar->addAction(action);
        AfxUpdateCommandOnIdle(action);
        const std::span<const DropDownEntry> entries = dropDownEntries(b.command);
        if (entries.empty()) continue;
        auto* menu = new QMenu(this);
        for (const DropDownEntry& e : entries) {
            QAction* entry = AfxCreateCommandAction(menu, e.command, QString::fromUtf8(e.text), &owner);
            entry->setCheckable(true);
            menu->addAction(entry);
        }
        // The handle is copied now, not looked up when the menu opens, so the owner window must
        // exist before the bar is built. CChildFrameText::Create keeps to that order. The menu's
        // entries are not registered for the idle update; they are refreshed each time the menu is
        // about to show.
        const HWND window = owner.m_hWnd;
        connect(menu, &QMenu::aboutToShow, menu, [menu, window] { updateMenuCommands(menu, window); });
        action->setMenu(menu);
        // The bar has a button for the action only after addAction, so this lookup cannot move
        // further up. With InstantPopup a click opens the menu at once, which is why OnCommand
        // does nothing for these three ids.
        if (auto* button = qobject_cast<QToolButton*>(m_textBar->widgetForAction(action)))
            button->setPopupMode(QToolButton::InstantPopup);
    }
    // Checkable because this button stays pressed while the view's zoom tool is on;
    // OnUpdateCommand supplies that state.
    barAction(kCmdTextScaleStep)->setCheckable(true);
    RefreshTextToolBar();
}

// Shows the present text zoom on the zoom button. The image number is kept as a property of the
// action, so an unchanged zoom costs no new icon. For kCmdTextScaleFirst + 3, the entry 1/4, the
// image number is 23 and zoomIcon gets index 3. Before the first call the property is missing and
// reads as 0, which differs from the numbers 20 to 28, so the icon is set. While a folder is being
// watched the button keeps what it shows.
void TextFramePanel::RefreshTextToolBar() {
    if (m_host.folderWatching()) return;
    QAction* zoom = barAction(kCmdTextScaleSetting);
    const int command = static_cast<int>(TextZoomDivisorToCommandId(m_host.textReduction()));
    const int image = command - kZoomImageOffset;
    if (zoom->property("image").toInt() == image) return;
    zoom->setProperty("image", image);
    zoom->setIcon(zoomIcon(command - kCmdTextScaleFirst, kZoomTile));
}

// Returns -1 both when the text toolbar has no such button and when the button has no image
// number, as for the zoom button before RefreshTextToolBar has first set one.
int TextFramePanel::buttonImage(int id) const {
    const QAction* action = barAction(id);
    const QVariant image = action != nullptr ? action->property("image") : QVariant();
    return image.isValid() ? image.toInt() : -1;
}

// Creates all candidate buttons once, with a blank label and disabled. Later refills only change
// their text and state, so a button's command id always stands for the same position in the
// candidate list.
void TextFramePanel::buildCandidateBar(CWnd& owner) {
    m_candidateBar = new CSizeToolBar(kCandidateBarSection, m_reBar);
    m_candidateBar->setWindowTitle(QString::fromUtf8(kCandidateCaption));
    m_candidateBar->setObjectName(QStringLiteral("KouhoToolBar"));
    m_candidateBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_candidateBar->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_candidateBar, &QWidget::customContextMenuRequested, this, [this, &owner](const QPoint& at) {
        showBarMenu(m_candidateBar, kCmdCandidateIconsSmall, kCmdCandidateIconsLarge, owner, at);
    });
    for (int i = 0; i < kCandidateButtons; ++i) {
        m_candidateBar->addSeparator();
        QAction* action =
            AfxCreateCommandAction(m_candidateBar, kCmdChooseCandidateFirst + i, QString::fromUtf8(kEmptyCandidate), &owner);
        action->setEnabled(false);
        AfxUpdateCommandOnIdle(action);
        m_candidateBar->addAction(action);
    }
    sizeCandidateButtons();
}

// Beside small icons this gives buttons of 29 x 28 pixels with a 13 pixel font, beside large ones
// 41 x 40 with 25. An icon size other than kLargeIcons counts as small. It needs the actions
// already in the bar, and must run again after each change of the icon size.
void TextFramePanel::sizeCandidateButtons() {
    const int side = m_candidateBar->iconPixels() == kLargeIcons ? kLargeCandidateButton : kSmallCandidateButton;
    QFont font = m_candidateBar->font();
    font.setPixelSize(side - kCandidateLabelMargin);
    m_candidateBar->setFont(font);
    for (QAction* action : m_candidateBar->actions()) {
        if (!isCandidateButton(action->data().toInt())) continue;
        if (QWidget* button = m_candidateBar->widgetForAction(action)) button->setFixedSize(side, side - 1);
    }
}

// Gathers several requests into one refill, run when control returns to the event loop. The flag
// is cleared before the refill, so a request made during it schedules another pass and is not
// lost. The timer is bound to this panel and does not fire once the panel is destroyed.
void TextFramePanel::UpdateCandidateBar() {
    if (m_candidateBarPending) return;
    m_candidateBarPending = true;
    QTimer::singleShot(0, this, [this] {
        m_candidateBarPending = false;
        refillCandidateBar();
    });
}

// Candidates are computed only when they can be shown: the bar is visible, the engine is Japanese
// and nothing is busy. In the other cases the list stays empty and the loop blanks and disables
// the buttons, so no old candidates remain. With 3 texts, buttons 0 to 2 get labels and the rest
// are blank; texts beyond the last button are ignored. Separators fall out through their negative
// index.
void TextFramePanel::refillCandidateBar() {
    std::vector<std::string> texts;
    if (m_candidateBar->isVisible() && m_host.engineMode() == kJapaneseEngineMode && m_host.busyMode() == 0)
        texts = m_view->RecognizeCandidates();
    for (QAction* action : m_candidateBar->actions()) {
        const int n = action->data().toInt() - kCmdChooseCandidateFirst;
        if (n < 0 || n >= kCandidateButtons) continue;
        const bool has = n < static_cast<int>(texts.size());
        QString label = has ? QString::fromStdString(win::sjisToUtf8(texts[static_cast<std::size_t>(n)]))
                            : QString::fromUtf8(kEmptyCandidate);
        // A lone "&" would be taken for a mnemonic.
        if (label == QStringLiteral("&")) label = QStringLiteral("&&");
        action->setText(label);
        action->setEnabled(has);
    }
}

// Searches the text toolbar only, not the candidate bar. The constructor, buildTextBar,
// RefreshTextToolBar and SetToolBarForEngine use the result without a null test, so the ids they
// ask for must stay in kTextButtons.
QAction* TextFramePanel::barAction(int id) const {
    for (QAction* action : m_textBar->actions())
        if (action->data().toInt() == id) return action;
    return nullptr;
}

// Exactly one of the two font buttons is visible afterwards. The multilingual one needs both a
// multilingual engine and its loaded library; with the engine but no library the display font
// button shows, and its handler passes on to chooseMultilingualFont.
void TextFramePanel::SetToolBarForEngine(int engineMode) {
    const bool multilingual = engineMode != kJapaneseEngineMode;
    if (multilingual) barAction(kCmdVirtualKeyboard)->setVisible(true);
    const bool libraryFont = multilingual && m_host.multilingualLoaded();
    barAction(kCmdMultilingualFont)->setVisible(libraryFont);
    barAction(kCmdDisplayFont)->setVisible(!libraryFont);
}

void TextFramePanel::openVirtualKeyboard() {
    // The keyboard writes in the font of the text it types into.
    DisplayFont font = m_view->TextFont();
    // A view font without a face name falls back to the host's display font, so the keyboard is
    // not handed a nameless font.
    if (font.face.empty()) font = m_host.displayFont();
    m_host.setMultilingualFont(font);
    m_host.openVirtualKeyboard();
}

void TextFramePanel::chooseDisplayFont() {
    // The two font commands pass on to each other when the engine mode belongs to the other one,
    // so either id works in either mode. Their tests are exact opposites, which keeps them from
    // calling each other endlessly; change them only together.
    if (m_host.engineMode() != kJapaneseEngineMode) return chooseMultilingualFont();
    if (m_view->displayMode() == kLayoutDisplay) return chooseLayoutFonts();
    DisplayFont font = m_view->TextFont();
    // The host's chooser edits the local font in place. A cancelled dialog or a size below 1
    // leaves the view's font as it was.
    if (!m_host.chooseFont(font) || font.pointSize < 1) return;
    m_view->SetTextFont(font);
    m_view->setFocus();
}

// "フォント設定": the layout display's two fonts; each change asks the
// host's font chooser, sizes left out.
void TextFramePanel::chooseLayoutFonts() {
    // The dialog works on these local fonts. The view gets them only after IDOK, so a cancelled
    // dialog changes nothing in the text.
    DisplayFont japanese = m_view->LayoutFont(false), western = m_view->LayoutFont(true);
    CWwEditFontDlg dialog(japanese, western, [this](DisplayFont& font, bool) { return m_host.chooseFont(font); });
    if (dialog.DoModal() != IDOK) return;
    m_view->SetLayoutFonts(japanese, western);
    m_view->setFocus();
}

void TextFramePanel::chooseMultilingualFont() {
    if (m_host.engineMode() == kJapaneseEngineMode) return chooseDisplayFont();
    // The dialog starts from the library's result font, at the page's size.
    DisplayFont font = m_view->TextFont();
    // The size is set aside because multilingualFont may overwrite the whole font. On success only
    // the other properties of the library's font are kept.
    const int pointSize = font.pointSize;
    if (m_host.multilingualFont(font)) font.pointSize = pointSize;
    if (!m_host.chooseFont(font)) return;
    m_view->SetTextFont(font);
}

// Differs from HandlesCommand: this covers every button on the bars, including those whose command
// the main window carries out, such as kCmdWholeTextAnalysis. OnCmdMsg asks both, so such a button
// still gets a state when the main window did not answer for it.
bool TextFramePanel::HasButton(int id) const {
    if (isCandidateButton(id)) return true;
    for (const ToolButton& b : kTextButtons)
        if (b.command == id) return true;
    return false;
}

// Tells which ids the panel answers for, without looking at whether they are enabled now. The list
// has to agree with the switch in OnCommand, whose default branch relies on it.
bool TextFramePanel::HandlesCommand(int id) const {
    switch (id) {
    case kCmdEditUndo:
    case kCmdEditCut:
    case kCmdEditCopy:
    case kCmdCopyAsian:
    case kCmdEditPaste:
    case kCmdEditDelete:
    case kCmdEditSelectAll:
    case kCmdSaveAsButton:
    case kCmdColorMenu:
    case kCmdTextScaleSetting:
    case kCmdTextScaleStep:
    case kCmdAnalysisDictSettings:
    case kCmdArrangeSideBySide:
    case kCmdArrangeTopBottom:
    case kCmdTextOnPicture:
    case kCmdTextSimpleDisplay:
    case kCmdTextLayoutDisplay:
    case kCmdTextBehindImage:
    case kCmdVirtualKeyboard:
    case kCmdMultilingualFont:
    case kCmdDisplayFont:
    case kCmdWebSearch:
    case kCmdKeywordWebSearch:
    case kCmdTextIconsSmall:
    case kCmdTextIconsLarge:
    case kCmdCandidateIconsSmall:
    case kCmdCandidateIconsLarge:
    case kCmdLockTextBars:
    case kCmdFilePrint: return true;
    default: return isColorCommand(id) || isCandidateButton(id) || isSearchCommand(id);
    }
}

// Carries out one command and returns true when the id belonged to the panel, even if the action
// found nothing to do. False lets the frame continue with the base class's routing.
bool TextFramePanel::OnCommand(int id) {
    COcrTxView& view = *m_view;
    switch (id) {
    case kCmdEditUndo: view.Undo(); break;
    case kCmdEditCut: view.Cut(); break;
    case kCmdEditCopy:
    case kCmdCopyAsian: view.CopyToClipboard(); break;
    case kCmdEditPaste: view.Paste(); break;
    case kCmdEditDelete: view.DeleteKey(); break;
    case kCmdEditSelectAll:
        // From the menu the focus is elsewhere: the text takes it back.
        view.setFocus();
        view.SelectAll();
        break;
    case kCmdSaveAsButton: SaveTextAs(); break;
    case kCmdColorMenu:
    case kCmdTextScaleSetting:
    case kCmdAnalysisDictSettings: break;  // the drop-down menu does the work
    case kCmdTextScaleStep: view.SetZoomTool(!view.IsZoomTool()); break;
    case kCmdArrangeSideBySide:
    case kCmdArrangeTopBottom:
        // The view enters the synchronised display before the windows are tiled, and the picture
        // is moved to the caret last, when both windows have their new places. The host gets 1 for
        // side by side and 2 for top and bottom.
        view.SetSyncDisplay();
        m_host.tileForSyncDisplay(id == kCmdArrangeSideBySide ? 1 : 2);
        view.SyncPictureToCaret();
        break;
    // The view takes over the host's answer, not the wish, so its flag stays off if the host did
    // not show the text.
    case kCmdTextOnPicture: view.SetTextOnPicture(m_host.showTextOnPicture(!view.IsTextOnPicture())); break;
    case kCmdTextSimpleDisplay:
    case kCmdTextLayoutDisplay: {
        // The menu's layout item switches the layout display on and off.
        const int mode = id == kCmdTextLayoutDisplay && view.displayMode() != kLayoutDisplay ? kLayoutDisplay
                                                                                               : kPlainDisplay;
        // The layout item chosen while the layout display is already on gives kPlainDisplay, as
        // the simple item does in every case. The mode goes to the view and to the host, which the
        // constructor asks for the stored mode.
        view.SetDisplayMode(mode);
        m_host.storeDisplayMode(mode);
        view.setFocus();
        break;
    }
    case kCmdTextBehindImage:
        m_host.setPageImageBehindText(!m_host.pageImageBehindText());
        view.viewport()->update();
        break;
    case kCmdVirtualKeyboard: openVirtualKeyboard(); break;
    case kCmdMultilingualFont: chooseMultilingualFont(); break;
    case kCmdDisplayFont: chooseDisplayFont(); break;
    case kCmdTextIconsSmall:
    case kCmdTextIconsLarge:
        m_textBar->RebuildButtonImages(id == kCmdTextIconsLarge ? kLargeIcons : kSmallIcons);
        RefreshTextToolBar();
        break;
    case kCmdCandidateIconsSmall:
    case kCmdCandidateIconsLarge:
        m_candidateBar->RebuildButtonImages(id == kCmdCandidateIconsLarge ? kLargeIcons : kSmallIcons);
        // Has to follow RebuildButtonImages, since it reads the bar's new icon size to choose
        // button size and font. The labels are then refilled.
        sizeCandidateButtons();
        UpdateCandidateBar();
        break;
    case kCmdLockTextBars: m_reBar->SetLocked(!m_reBar->IsLocked()); break;
    case kCmdWebSearch: searchWebForSelection(); break;
    case kCmdKeywordWebSearch: SearchWebByKeywords(); break;
    case kCmdFilePrint: printText(); break;
    default:
        if (isSearchCommand(id)) return onSearchCommand(id);
        if (isCandidateButton(id)) {
            view.ChooseCandidate(id - kCmdChooseCandidateFirst);
            break;
        }
        // What gets past this test is treated as a colour command, and its distance from
        // kCmdColorDefault becomes the colour mode. An id added to HandlesCommand without its own
        // case in this switch would therefore end up setting a colour mode.
        if (!HandlesCommand(id)) return false;
        m_host.setTextColorMode(id - kCmdColorDefault);
        view.viewport()->update();
        break;
    }
    return true;
}

// Computes the state of a button or menu item without changing anything. In a busy mode every
// command gets the default CommandState, whatever the view holds.
CommandState TextFramePanel::OnUpdateCommand(int id) const {
    CommandState state;
    if (m_host.busyMode() != 0) return state;
    const bool visible = isVisible();
    const COcrTxView& view = *m_view;
    const int engineMode = m_host.engineMode();
    switch (id) {
    case kCmdEditDelete:
    case kCmdEditSelectAll: state.enabled = visible; break;
    case kCmdEditCopy:
    case kCmdEditCut: state.enabled = visible && view.HasSelection(); break;
    case kCmdCopyAsian: state.enabled = visible && view.HasSelection() && engineMode == kAsianEngineMode; break;
    case kCmdEditPaste: {
        const QMimeData* data = QApplication::clipboard()->mimeData();
        state.enabled = visible && data != nullptr && data->hasText();
        break;
    }
    case kCmdEditUndo: state.enabled = visible && view.GetUndoKind() != 0; break;
    case kCmdWebSearch: state.enabled = visible && view.HasSelection(); break;
    case kCmdKeywordWebSearch: state.enabled = visible; break;
    case kCmdTextIconsSmall:
    case kCmdTextIconsLarge:
        state.enabled = true;
        // Both sides are truth values: at kLargeIcons the large item compares true with true and
        // is checked, the small item compares true with false and is not. Exactly one of the pair
        // is checked at any size.
        state.checked = (m_textBar->iconPixels() == kLargeIcons) == (id == kCmdTextIconsLarge);
        break;
    case kCmdCandidateIconsSmall:
    case kCmdCandidateIconsLarge:
        state.enabled = true;
        state.checked = (m_candidateBar->iconPixels() == kLargeIcons) == (id == kCmdCandidateIconsLarge);
        break;
    case kCmdLockTextBars:
        state.enabled = true;
        state.checked = m_reBar->IsLocked();
        break;
    case kCmdSaveAsButton: state.enabled = m_textPages.GetTextPageCount() > 0; break;
    case kCmdColorMenu:
    case kCmdArrangeSideBySide:
    case kCmdArrangeTopBottom:
    case kCmdMultilingualFont:
    case kCmdDisplayFont: state.enabled = visible; break;
    case kCmdFilePrint: state.enabled = visible && m_textPages.GetTextPageCount() > 0; break;
    // The zoom belongs to the layout display; the analysis dictionary to
    // the Japanese engines.
    case kCmdTextScaleSetting: state.enabled = visible && view.displayMode() == kLayoutDisplay; break;
    case kCmdTextScaleStep:
        state.enabled = visible && view.displayMode() == kLayoutDisplay;
        state.checked = view.IsZoomTool();
        break;
    case kCmdAnalysisDictSettings: state.enabled = visible && engineMode == kJapaneseEngineMode; break;
    case kCmdTextSimpleDisplay:
    case kCmdTextLayoutDisplay:
        state.enabled = visible;
        state.checked = view.displayMode() == (id == kCmdTextLayoutDisplay ? kLayoutDisplay : kPlainDisplay);
        break;
    case kCmdTextBehindImage:
        state.enabled = visible && view.displayMode() == kLayoutDisplay;
        state.checked = m_host.pageImageBehindText();
        break;
    case kCmdTextOnPicture:
        // Switching off is always possible; on only where the picture allows it.
        state.enabled = visible && m_host.busyMode() == 0 && (view.IsTextOnPicture() || m_host.canShowTextOnPicture());
        state.checked = view.IsTextOnPicture();
        break;
    // The keyboard's keys are the single-byte letters of European code
    // pages: not for the Asian mode nor a Shift-JIS page.
    case kCmdVirtualKeyboard:
        state.enabled = visible && engineMode != kAsianEngineMode && view.TextFont().charset != 128;
        break;
    default:
        if (isSearchCommand(id)) return searchCommandState(id);
        if (isCandidateButton(id)) {
            // The button's position must lie within the view's present candidate list: with 3
            // candidates, positions 0 to 2 are enabled.
            state.enabled = visible && id - kCmdChooseCandidateFirst < static_cast<int>(view.candidates().size());
            break;
        }
        if (!isColorCommand(id)) break;
        // In the Asian mode only the default colour can be chosen, and it shows as checked
        // whatever mode the host has stored. In the other modes the check follows the host's
        // stored colour mode.
        state.enabled = visible && (engineMode != kAsianEngineMode || id == kCmdColorDefault);
        state.checked = engineMode == kAsianEngineMode ? id == kCmdColorDefault
                                                       : id - kCmdColorDefault == m_host.colors().mode;
        break;
    }
    return state;
}

// "Web検索": the selection searched with the service of the settings.
void TextFramePanel::searchWebForSelection() {
    if (!m_view->HasSelection()) return;
    // The limit is tested against the view's own count, not the length of the search text, since
    // the two may differ. A selection of 75 still passes, one of 76 is refused. The text is tested
    // as well because a selection may yield nothing to search for.
    const int length = m_view->SelectionLength();
    const bool asian = m_host.engineMode() == kAsianEngineMode;
    const std::u16string text = m_view->SelectionSearchText(asian);
    std::string message;
    if (length <= 0 || text.empty()) {
        message = "文字が選択されていません。";
    } else if (length > kLongestSearchSelection) {
        message = "選択された文字数が多すぎます。\n" + std::to_string(kLongestSearchSelection) + "文字以下にしてください。";
    } else {
        message = WebSearchMessage(
            SearchWeb(text, m_host.searchEngine(), asian ? SearchTextKind::kUnicode : SearchTextKind::kJapanesePage));
    }
    if (!message.empty()) m_host.showError(message);
}

void TextFramePanel::SearchWebByKeywords() {
    std::vector<std::u16string> keywords;
    const std::u16string text = m_view->TextAsLines();
    if (text.empty()) {
        m_host.showInformation("認識結果に日本語認識文字が含まれていません。\nキーワードWeb検索は日本語認識文字のみ有効です。");
        return;
    }
    // Qt stacks override cursors, so each set needs its restore. It is restored before the result
    // is examined, so the message boxes and the dialog appear with the normal cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int extracted = document::ExtractKeywordText(text, kMostKeywords, kKeywordBytes, keywords);
    QApplication::restoreOverrideCursor();
    if (extracted != 1) {
        m_host.showError("キーワード抽出に失敗しました。");
        return;
    }
    if (keywords.empty()) {
        m_host.showInformation("認識結果からキーワードが取得できませんでした。");
        return;
    }
    // The dialog takes over the keyword list and calls back with the query to search. The callback
    // uses this panel and its host, which works because the dialog is modal and ends within this
    // method.
    CKeywordWebSearch dialog(std::move(keywords), [this](const std::u16string& query) {
        const std::string message = WebSearchMessage(SearchWeb(query, m_host.searchEngine(), SearchTextKind::kJapanesePage));
        if (!message.empty()) m_host.showError(message);
    }, this);
    dialog.DoModal();
}

void TextFramePanel::SaveTextAs() { m_host.saveResultAs(); }

// Closes the current page's result, not necessarily the window. A busy mode refuses the close. The
// bar state is stored before the question, so it is kept even if the user cancels. Every early
// return lies before the page is deleted, so a cancelled or failed save keeps the text, and
// resultClosed is reported only after a real deletion.
void TextFramePanel::CloseFrame() {
    if (m_host.busyMode() != 0) return;
    if (!m_host.isAutomation()) SaveBarState();
    if (m_doc.IsModified()) {
        std::string name = m_host.currentPageImageName();
        // The question names the page image without folder and extension, so "scan01.tif" becomes
        // "scan01". Without an image name the window title stands in.
        name = name.empty() ? windowTitle().toStdString() : std::filesystem::path(name).stem().string();
        switch (m_host.askSaveResult(name + " の認識結果を保存しますか？")) {
        case CloseAnswer::kCancel: return;
        case CloseAnswer::kYes:
            m_view->SavePageText();
            if (!m_host.saveResultAs()) return;
            break;
        case CloseAnswer::kNo: break;
        }
    }
    // Three endings follow. If pages remain and the current picture has one, the view loads it and
    // the window stays open. If pages remain but none belongs to the picture, the window is hidden
    // and page 0 is reported with the remaining count. If none remain, the document is reset as
    // well.
    const int remaining = m_textPages.DeleteCurrentTextPage();
    if (remaining > 0) {
        const int page = m_host.textPageOfCurrentPicture();
        if (page > 0) {
            m_view->LoadPage(page);
            m_host.showPageNumber(page, remaining);
        } else {
            m_host.hideTextWindow();
            m_host.showPageNumber(0, remaining);
        }
    } else {
        m_doc.SetModifiedFlag(false);
        m_doc.OnNewDocument();
        m_host.hideTextWindow();
        m_host.showPageNumber(0, 0);
    }
    m_host.resultClosed();
}

CChildFrameText::CChildFrameText(document::COcrTxDoc& doc, document::CTextPage& textPages, TextFrameHost& host)
    : m_doc(doc), m_textPages(textPages), m_host(host) {}

BEGIN_MESSAGE_MAP(CChildFrameText, CMDIChildWnd)
    ON_WM_CLOSE()
END_MESSAGE_MAP()

BOOL CChildFrameText::Create(LPCTSTR title, CMDIFrameWnd* frame) {
    // The base class creates the window first, because the panel needs its handle and its widget
    // as parent. If that fails no panel is made. As the central widget the panel belongs to the
    // window, so this class does not delete it.
    if (!CMDIChildWnd::Create(title, frame)) return FALSE;
    m_panel = new TextFramePanel(m_doc, m_textPages, m_host, *this, childWindow());
    childWindow()->setCentralWidget(m_panel);
    return TRUE;
}

COcrTxView* CChildFrameText::view() const { return m_panel ? &m_panel->view() : nullptr; }

void CChildFrameText::SaveBarState() const {
    if (m_panel) m_panel->SaveBarState();
}

// Routes a command in three steps: main window commands are offered to the main window, then the
// panel updates or executes, and the base class gets what is left. A call with pHandlerInfo set
// only asks who would handle the command, so it skips the panel and runs nothing.
BOOL CChildFrameText::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    if (m_panel && pHandlerInfo == nullptr) {
        const int id = static_cast<int>(nID);
        // Some of this window's buttons and menus are the main window's
        // commands: they ask it, and the main window's own routing passes
        // through here.
        if (isMainWindowCommand(id)) {
            // The main window's routing leads back to this method. The flag sends that inner call
            // straight to the base class; without it the two would call each other without end.
            // Being static, it is shared by all frames of this class.
            static bool askingMainWindow = false;
            if (askingMainWindow) return CMDIChildWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
            askingMainWindow = true;
            const BOOL handled = GetMDIFrame() != nullptr && GetMDIFrame()->OnCmdMsg(nID, nCode, pExtra, nullptr);
            askingMainWindow = false;
            if (handled) return TRUE;
        }
        // Only for this notification does pExtra point to a CCmdUI, so the code has to be tested
        // before the cast. Returning TRUE ends the routing, and the panel's state stands.
        if (nCode == CN_UPDATE_COMMAND_UI && (m_panel->HandlesCommand(id) || m_panel->HasButton(id))) {
            auto* ui = static_cast<CCmdUI*>(pExtra);
            const CommandState state = m_panel->OnUpdateCommand(id);
            ui->Enable(state.enabled);
            ui->SetCheck(state.checked ? 1 : 0);
            return TRUE;
        }
        if (nCode == CN_COMMAND && m_panel->OnCommand(id)) return TRUE;
    }
    return CMDIChildWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// Does not call the base class, so a close request does not destroy the window by itself. The
// panel decides, and the host hides the window when no text is left to show.
void CChildFrameText::OnClose() { CloseFrame(); }
void CChildFrameText::CloseFrame() {
    if (m_panel) m_panel->CloseFrame();
}
void CChildFrameText::SaveTextAs() {
    if (m_panel) m_panel->SaveTextAs();
}

}  // namespace varnel::text
