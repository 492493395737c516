/*
 * Puts a text view below two toolbars and turns command ids into calls. Toolbar actions and menu
 * entries carry their id as a property: a click leads to OnCommand, and OnUpdateCommand decides
 * from the same id whether the command is enabled or checked. Editing goes to the view, while
 * whatever reaches beyond this window, such as tiling, the colour mode and saving, goes to the
 * host, which also tells the busy state and the engine mode. Closing drops the current text page
 * and then shows another page or hides the window.
 */
#include "text_frame.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QMenu>
#include <QMimeData>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <filesystem>

#include "text_document.h"    // for COcrTxDoc
#include "text_page_store.h"  // for CTextPage
#include "text_view.h"        // for COcrTxView

namespace varnel::text {

namespace {

constexpr char kCommandProperty[] = "command";
// The engine mode in which kCmdCopyAsian is enabled and the default colour is the only one
// offered.
constexpr int kAsianEngineMode = 2;
constexpr char kCandidateCaption[] = "候補文字";
// Candidate buttons 33957 to 33966; they stay disabled until candidates
// for the caret's character can be recognised.
constexpr int kFirstCandidateButton = 33957;
constexpr int kCandidateButtons = 10;
constexpr char kEmptyCandidate[] = "　";

struct ToolButton {
    int command;  // 0: separator
    const char* tip;
    const char* icon;  // freedesktop icon name
    // False keeps a button grey: buildTextBar connects no handler to it and refreshActions never
    // enables it.
    bool built;
};

// The text toolbar in its order; the ones not built stay disabled.
constexpr ToolButton kTextButtons[] = {
    {33941, "縮尺設定", "zoom-fit-best", false},
    {33942, "縮小拡大", "zoom-in", false},
    {0, nullptr, nullptr, false},
    {33548, "解析辞書設定", "accessories-dictionary", false},
    {32812, "全文解析", "edit-find", false},
    {0, nullptr, nullptr, false},
    {32934, "Web検索", "web-browser", false},
    {32935, "キーワードWeb検索", "system-search", false},
    {0, nullptr, nullptr, false},
    {kCmdColorMenu, "テキスト表示色の選択", "preferences-desktop-theme", true},
    {0, nullptr, nullptr, false},
    {kCmdSyncSideBySide, "左右シンクロ", "view-dual", true},
    {kCmdSyncAboveBelow, "上下シンクロ", "view-paged", true},
    {0, nullptr, nullptr, false},
    {kCmdTextOnPicture, "テキストを画像ウィンドウに表示", "insert-text", true},
    {32940, "全画面表示でテキストを画像ウィンドウに表示", "view-fullscreen", false},
    {0, nullptr, nullptr, false},
    {3013, "仮想キーボード表示", "input-keyboard", false},
    {3015, "表示フォント設定", "preferences-desktop-font", false},
    {0, nullptr, nullptr, false},
    {32906, "置換リストで一括置換", "edit-find-replace", false},
    {32930, "置換リストに追加", "list-add", false},
};

// Entry i belongs to command kCmdColorDefault + i, and i is also the mode handed to the host, so
// the order here must follow both.
constexpr const char* kColorModeTexts[] = {"デフォルト(&D)", "文字種別(&K)", "解析結果(&A)", "認識画像(&P)",
                                           "リジェクト(&R)..."};
// The toolbar's drop-down lists the first four modes.
constexpr int kColorMenuEntries = 4;

// Relies on the colour ids being consecutive.
bool isColorCommand(int id) { return id >= kCmdColorDefault && id <= kCmdColorReject; }

}  // namespace

CChildFrameText::CChildFrameText(document::COcrTxDoc& doc, document::CTextPage& textPages, TextFrameHost& host,
                                 QWidget* parent)
    : QWidget(parent), m_doc(doc), m_textPages(textPages), m_host(host) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // refreshActions reaches m_view through OnUpdateCommand, so nothing may trigger it before the
    // view is made below.
    buildTextBar();
    buildCandidateBar();
    m_view = new COcrTxView(doc, textPages, host, this);
    layout->addWidget(m_textBar);
    layout->addWidget(m_candidateBar);
    // Stretch 1 gives the view all the height that the bars leave.
    layout->addWidget(m_view, 1);
    // The candidate bar serves the Japanese engines only.
    m_candidateBar->setVisible(host.engineMode() == 0);
    setWindowTitle(QString::fromUtf8("テキスト"));
}

CChildFrameText::~CChildFrameText() = default;

void CChildFrameText::buildTextBar() {
    m_textBar = new QToolBar(this);
    m_textBar->setObjectName(QStringLiteral("TextToolBar"));
    m_textBar->setIconSize(QSize(20, 20));
    for (const ToolButton& b : kTextButtons) {
        if (b.command == 0) {
            m_textBar->addSeparator();
            continue;
        }
        QAction* action = m_textBar->addAction(QIcon::fromTheme(QString::fromLatin1(b.icon)), QString::fromUtf8(b.tip));
        action->setToolTip(QString::fromUtf8(b.tip));
        action->setProperty(kCommandProperty, b.command);
        // Each action starts grey; refreshActions enables those that are built and allowed at the
        // time.
        action->setEnabled(false);
        if (b.command == kCmdColorMenu) {
            auto* menu = new QMenu(this);
            for (int i = 0; i < kColorMenuEntries; ++i) {
                QAction* entry = menu->addAction(QString::fromUtf8(kColorModeTexts[i]));
                entry->setCheckable(true);
                // For i = 2 the entry reads "解析結果(&A)", carries kCmdColorDefault + 2 and sets mode
                // 2.
                entry->setProperty(kCommandProperty, kCmdColorDefault + i);
                connect(entry, &QAction::triggered, this, [this, i] { OnCommand(kCmdColorDefault + i); });
            }
            // Engine and mode may have changed since the last opening, so the entries are brought
            // up to date each time. This also corrects the check mark that Qt itself toggles on a
            // click.
            connect(menu, &QMenu::aboutToShow, this, [this, menu] {
                for (QAction* entry : menu->actions()) {
                    const CommandState state = OnUpdateCommand(entry->property(kCommandProperty).toInt());
                    entry->setEnabled(state.enabled);
                    entry->setChecked(state.checked);
                }
            });
            action->setMenu(menu);
            // The menu opens on a plain click, so the button needs no handler of its own.
            if (auto* button = qobject_cast<QToolButton*>(m_textBar->widgetForAction(action)))
                button->setPopupMode(QToolButton::InstantPopup);
        } else if (b.built) {
            const int id = b.command;
            connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
        }
    }
    // Update handlers run when the bar is about to be used.
    connect(m_textBar, &QToolBar::visibilityChanged, this, [this] { refreshActions(); });
}

void CChildFrameText::buildCandidateBar() {
    m_candidateBar = new QToolBar(QString::fromUtf8(kCandidateCaption), this);
    m_candidateBar->setObjectName(QStringLiteral("KouhoToolBar"));
    m_candidateBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (int i = 0; i < kCandidateButtons; ++i) {
        m_candidateBar->addSeparator();
        // A blank placeholder without a handler. refreshActions walks the text bar only, so
        // nothing in this file enables it.
        QAction* action = m_candidateBar->addAction(QString::fromUtf8(kEmptyCandidate));
        action->setProperty(kCommandProperty, kFirstCandidateButton + i);
        action->setEnabled(false);
    }
}

// Works on the text bar only; the entries of the colour menu are updated when that menu opens.
// Separators carry no command property and are skipped.
void CChildFrameText::refreshActions() {
    for (QAction* action : m_textBar->actions()) {
        const QVariant id = action->property(kCommandProperty);
        if (!id.isValid()) continue;
        bool built = false;
        for (const ToolButton& b : kTextButtons) built = built || (b.command == id.toInt() && b.built);
        action->setEnabled(built && OnUpdateCommand(id.toInt()).enabled);
    }
}

// Returns false for an id this window doesn't handle, so that the caller can try elsewhere. It
// doesn't consult OnUpdateCommand: whoever calls it directly has to ask first whether the command
// is enabled.
bool CChildFrameText::OnCommand(int id) {
    COcrTxView& view = *m_view;
    switch (id) {
    case kCmdUndo: view.Undo(); break;
    case kCmdCut: view.Cut(); break;
    case kCmdCopy:
    case kCmdCopyAsian: view.CopyToClipboard(); break;
    case kCmdPaste: view.Paste(); break;
    case kCmdDelete: view.DeleteKey(); break;
    case kCmdSaveTextAs: SaveTextAs(); break;
    case kCmdColorMenu: break;  // the drop-down menu does the work
    case kCmdSyncSideBySide:
    case kCmdSyncAboveBelow:
        // The order counts: sync display is set, the windows are tiled, and only then is the
        // picture brought to the caret, so that this happens in the new arrangement.
        view.SetSyncDisplay();
        m_host.tileForSyncDisplay(id == kCmdSyncSideBySide ? 1 : 2);
        view.SyncPictureToCaret();
        break;
    // The view takes over what the host returns, not the value that was asked for, so the next
    // toggle starts from the state the host reported.
    case kCmdTextOnPicture: view.SetTextOnPicture(m_host.showTextOnPicture(!view.IsTextOnPicture())); break;
    default:
        if (!isColorCommand(id)) return false;
        m_host.setTextColorMode(id - kCmdColorDefault);
        // The text itself is unchanged by a new colour mode, so the view has to be told to
        // repaint.
        view.viewport()->update();
        break;
    }
    return true;
}

CommandState CChildFrameText::OnUpdateCommand(int id) const {
    CommandState state;
    // While the host is busy, every id gets the untouched default state.
    if (m_host.busyMode() != 0) return state;
    const bool visible = isVisible();
    const COcrTxView& view = *m_view;
    const int engine = m_host.engineMode();
    switch (id) {
    case kCmdDelete: state.enabled = visible; break;
    case kCmdCopy:
    case kCmdCut: state.enabled = visible && view.HasSelection(); break;
    case kCmdCopyAsian: state.enabled = visible && view.HasSelection() && engine == kAsianEngineMode; break;
    case kCmdPaste: {
        const QMimeData* data = QApplication::clipboard()->mimeData();
        state.enabled = visible && data != nullptr && data->hasText();
        break;
    }
    case kCmdUndo: state.enabled = visible && view.GetUndoKind() != 0; break;
    // Doesn't ask for visibility as the others do: CloseFrame can hide the window while text pages
    // remain, and those can still be saved.
    case kCmdSaveTextAs: state.enabled = m_textPages.GetTextPageCount() > 0; break;
    case kCmdColorMenu:
    case kCmdSyncSideBySide:
    case kCmdSyncAboveBelow:
    case kCmdTextOnPicture: state.enabled = visible; break;
    default:
        if (!isColorCommand(id)) break;
        // With the Asian engine the default colour is the only choice and shows as checked
        // whatever mode the host holds; the host's mode itself is not touched.
        state.enabled = visible && (engine != kAsianEngineMode || id == kCmdColorDefault);
        state.checked = engine == kAsianEngineMode ? id == kCmdColorDefault
                                                   : id - kCmdColorDefault == m_host.colors().mode;
        break;
    }
    return state;
}

void CChildFrameText::SaveTextAs() { m_host.saveResultAs(); }

void CChildFrameText::closeEvent(QCloseEvent* event) {
    // The window is never destroyed by closing.
    event->ignore();
    CloseFrame();
}

// Leaves everything as it is while the host is busy, when the user cancels, or when the save that
// was asked for doesn't succeed. Otherwise the current text page is deleted, even after a "no" to
// saving.
void CChildFrameText::CloseFrame() {
    if (m_host.busyMode() != 0) return;
    if (m_doc.IsModified()) {
        std::string name = m_host.currentPageImageName();
        // An image "/scans/page1.tif" is asked about as "page1"; without an image name the window
        // title stands in.
        name = name.empty() ? windowTitle().toStdString() : std::filesystem::path(name).stem().string();
        switch (m_host.askSaveResult(name + " の認識結果を保存しますか？")) {
        case CloseAnswer::kCancel: return;
        case CloseAnswer::kYes:
            // The page text goes out of the view before the host saves, so that the latest edits
            // are part of the result.
            m_view->SavePageText();
            if (!m_host.saveResultAs()) return;
            break;
        case CloseAnswer::kNo: break;
        }
    }
    const int remaining = m_textPages.DeleteCurrentTextPage();
    if (remaining > 0) {
        // The current picture may have no text page of its own. A number above 0 is loaded into
        // the view; otherwise the window is hidden although other pages remain.
        const int page = m_host.textPageOfCurrentPicture();
        if (page > 0) {
            m_view->LoadPage(page);
            m_host.showPageNumber(page, remaining);
        } else {
            m_host.hideTextWindow();
            m_host.showPageNumber(0, remaining);
        }
    } else {
        // The modified flag is cleared here only, once no page is left to save. While pages remain
        // this function doesn't touch it, so a later close can ask again.
        m_doc.SetModifiedFlag(false);
        m_doc.OnNewDocument();
        m_host.hideTextWindow();
        m_host.showPageNumber(0, 0);
    }
}

}  // namespace varnel::text
