// The text window's find and replace commands: the find dialog, find next
// with its question at either end of the text, replace, replace all, the
// same by the replace list (also over every page), the search for doubtful
// and rejected characters and taking the selection into the dialog's boxes.
#include <QApplication>
#include <span>

#include "base/messages.h"           // for LoadMessageString
#include "base/replace_list_file.h"  // for ReadReplaceList
#include "base/vocabulary.h"  // for engine modes
#include "document/text_document.h"    // for COcrTxDoc
#include "document/text_page_store.h"  // for CTextPage
#include "msgbox.h"                    // for win::messageBoxUtf8
#include "res/program_resources.h"     // for kIdsAppTitle
#include "ui/text/replace_list_dialog.h"
#include "ui/text/text_frame.h"
#include "ui/text/text_view.h"

namespace varnel::text {

namespace {

constexpr char kWrapDown[] = "検索が終わりました。\nもう一度、最初から検索しますか？";
constexpr char kWrapUp[] = "検索が終わりました。\nもう一度、最後から検索しますか？";
constexpr char kNoErrorChars[] = "誤り文字が見つかりません。";
constexpr char kNoRejectChars[] = "リジェクト文字が見つかりません。";
constexpr char kTextNotFound[] = "文字列が見つかりません。";
// The %1 is filled with kMaxSearchBytes by addSelectionToReplaceList, the limit takeSelectionInto
// tests as well.
constexpr char kSelectionTooLong[] = "選択された文字数が多すぎます。\n%1文字以下にしてください。";

bool isListCommand(int id) {
    return id == kCmdListFindNext || id == kCmdListReplaceNext || id == kCmdListReplaceAll ||
           id == kCmdListReplaceAllPages;
}

}  // namespace

// An id listed here needs its own case in onSearchCommand and in searchCommandState too: the first
// runs replace all for an id it does not name, the second leaves such an id disabled.
bool TextFramePanel::isSearchCommand(int id) const {
    switch (id) {
    case kCmdFindReplace:
    case kCmdFindNext:
    case kCmdFindError:
    case kCmdFindReject:
    case kCmdReplaceNext:
    case kCmdReplaceAll:
    case kCmdCopyToSearchText:
    case kCmdCopyToReplaceText:
    case kCmdListReplaceNext:
    case kCmdListReplaceAll:
    case kCmdListFindNext:
    case kCmdAddToReplaceList:
    case kCmdListReplaceAllPages: return true;
    default: return false;
    }
}

// The list is emptied before the read and the read's outcome is not looked at, so the pairs that
// arrive are the whole list; with none the result is 0 and the list commands go disabled.
int TextFramePanel::LoadReplaceList() {
    std::vector<ReplacePair> pairs;
    m_replaceList.clear();
    ReadReplaceList(m_host.replaceListPath(), m_host.replaceListLimit(), pairs);
    for (const ReplacePair& pair : pairs) m_replaceList.push_back({CellsFromSjis(pair.search), CellsFromSjis(pair.replace)});
    return static_cast<int>(m_replaceList.size());
}

// One dialog is kept and reused while its form fits the engine mode. The selection is taken last,
// when the dialog surely exists, and goes into the search box.
void TextFramePanel::openSearchDialog() {
    m_search.kind = kFindText;
    // The multilingual engines' text is found through the Unicode form,
    // the Japanese engine's through the Shift-JIS form.
    const bool unicode = m_host.engineMode() != kJapaneseEngineMode;
    const auto form = unicode ? CSearchRepDlg::kUnicodeTemplate : CSearchRepDlg::kJapaneseTemplate;
    if (m_searchDialog != nullptr && m_searchDialog->templateId() != form) m_searchDialog->Destroy();
    // m_searchDialog is a QPointer, which turns null when the dialog object is deleted, not when
    // it is merely hidden; a hidden dialog of the right form is therefore shown again instead of
    // being made anew.
    if (m_searchDialog == nullptr)
        m_searchDialog = unicode ? new CSearchMlDlg(m_view->charset(), m_search, m_replaceList, *this, this)
                                 : new CSearchRepDlg(m_search, m_replaceList, *this, this);
    m_searchDialog->show();
    m_searchDialog->raise();
    m_searchDialog->activateWindow();
    takeSelectionInto(false);
}

void TextFramePanel::takeSelectionInto(bool replacement) {
    if (m_searchDialog == nullptr || !m_view->HasSelection()) return;
    const EditState& s = m_view->engine().state();
    // The selection's ends can stand in either order: selStart 12 and selEnd 4 give the range 4 to
    // 12, length 8.
    const int start = std::min(s.selStart, s.selEnd);
    const int end = std::max(s.selStart, s.selEnd);
    QString text;
    if (end - start <= kMaxSearchBytes) {
        // The Unicode form takes the selection up to its area's end, the
        // Shift-JIS form the selection up to its first break.
        const bool block = m_searchDialog->templateId() == CSearchRepDlg::kUnicodeTemplate;
        text = QString::fromStdU16String(m_view->SelectionSearchText(block));
    }
    // A selection over the limit still reaches the dialog, with empty text but its real length, so
    // the length is what tells it from an empty one.
    m_searchDialog->TakeSelection(text, end - start, replacement);
}

void TextFramePanel::findNext() {
    COcrTxView& view = *m_view;
    // The last argument separates the two passes: false for the ordinary search, true for the one
    // that starts over from the text's other end once the user has agreed.
    if (view.FindFrom(m_search, m_replaceList, false)) return;
    // The dialog waits while the question is open.
    if (m_searchDialog != nullptr) m_searchDialog->setEnabled(false);
    const std::string caption = LoadMessageString(kIdsAppTitle);
    const int answer = win::messageBoxUtf8(nullptr, m_search.searchDown ? kWrapDown : kWrapUp, caption.c_str(),
                                           MB_YESNO | MB_ICONQUESTION);
    // The pointer is tested again because the dialog can be deleted while the message box is open.
    // Enabling comes before the answer is looked at, so no answer leaves the dialog disabled.
    if (m_searchDialog != nullptr) m_searchDialog->setEnabled(true);
    if (answer != IDYES || view.FindFrom(m_search, m_replaceList, true)) return;
    const char* notFound = m_search.kind == kFindErrors    ? kNoErrorChars
                           : m_search.kind == kFindRejects ? kNoRejectChars
                                                           : kTextNotFound;
    win::messageBoxUtf8(nullptr, notFound, caption.c_str(), MB_OK);
}

void TextFramePanel::replaceAll() {
    const int result = m_view->ReplaceAll(m_search, m_replaceList);
    // The focus moves to the text only when something was replaced; with 0 or a negative result it
    // stays where it was.
    if (result > 0) m_view->setFocus();
}

// The list mode is put back afterwards, so this run does not switch later searches to the list;
// the kind stays at kFindText. An empty list returns before the search state is touched.
int TextFramePanel::ReplaceAllByList() {
    if (m_replaceList.empty()) return 0;
    const bool listMode = m_search.listMode;
    m_search.kind = kFindText;
    m_search.listMode = true;
    const int result = m_view->ReplaceAll(m_search, m_replaceList);
    m_search.listMode = listMode;
    return result;
}

void TextFramePanel::replaceAllPagesByList() {
    // Override cursors stack in Qt, so each one set needs one restore; a return added between here
    // and the end must restore it too.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    COcrTxView& view = *m_view;
    view.SavePageText();
    const int current = m_textPages.GetCurrentTextPage();
    const int count = m_textPages.GetTextPageCount();
    // Text pages are numbered from 1, so count itself is the last page. The result for a page is
    // not looked at: a refused edit (-1) on page 2 of 5 still lets pages 3 to 5 run.
    for (int page = 1; page <= count; ++page) {
        view.LoadPage(page);
        ReplaceAllByList();
    }
    view.LoadPage(current);
    QApplication::restoreOverrideCursor();
}

void TextFramePanel::addSelectionToReplaceList() {
    if (m_searchDialog != nullptr) {
        // The open find dialog takes the pair in its list, the focus in the
        // replacement box.
        openSearchDialog();
        // ToggleListMode flips the mode, so it is called only when the list mode is off; a second
        // call would turn it off again.
        if (!m_searchDialog->listMode()) m_searchDialog->ToggleListMode();
        // The box is looked up by its object name, the control id in decimal digits; when none is
        // found the focus stays as it is.
        if (QWidget* replacement = m_searchDialog->findChild<QWidget*>(QString::number(CSearchRepDlg::kReplaceCombo)))
            replacement->setFocus();
        return;
    }
    if (!m_view->HasSelection()) return;
    const EditState& s = m_view->engine().state();
    const int start = std::min(s.selStart, s.selEnd);
    const int end = std::max(s.selStart, s.selEnd);
    if (end - start > kMaxSearchBytes) {
        const QString text = QString::fromUtf8(kSelectionTooLong).arg(kMaxSearchBytes);
        win::messageBoxUtf8(nullptr, text.toUtf8().constData(), LoadMessageString(kIdsAppTitle).c_str(),
                            MB_OK | MB_ICONERROR);
        return;
    }
    // The pair goes into the list file at once; the window reads the list again.
    CSetListSearchStrDlg dialog(QString::fromStdU16String(m_view->GetSelectionText()).toStdString(),
                                m_host.replaceListPath(), *this, this);
    // CheckNewEntry runs first, and when it refuses the entry the dialog is not shown at all.
    if (!dialog.CheckNewEntry() || dialog.exec() != QDialog::Accepted) return;
    // The path is stored before the reload because LoadReplaceList reads the file the host names.
    m_host.setReplaceListPath(dialog.listPath());
    LoadReplaceList();
}

bool TextFramePanel::onSearchCommand(int id) {
    // A search for errors or rejects leaves its kind behind, so the other commands set it back:
    // find next after kCmdFindError looks for text again.
    if (id != kCmdFindError && id != kCmdFindReject) m_search.kind = kFindText;
    switch (id) {
    case kCmdFindReplace: openSearchDialog(); return true;
    case kCmdFindError:
    case kCmdFindReject:
        m_search.kind = id == kCmdFindError ? kFindErrors : kFindRejects;
        findNext();
        return true;
    case kCmdCopyToSearchText:
    case kCmdCopyToReplaceText: takeSelectionInto(id == kCmdCopyToReplaceText); return true;
    case kCmdAddToReplaceList: addSelectionToReplaceList(); return true;
    case kCmdListReplaceAllPages: replaceAllPagesByList(); return true;
    default: break;
    }
    // Set only for the commands that got past the first switch, so opening the dialog or looking
    // for errors keeps the mode as it was. From here kCmdFindNext and kCmdListFindNext share their
    // code and differ only in this flag.
    m_search.listMode = isListCommand(id);
    const bool something = m_search.listMode ? !m_replaceList.empty() : !m_search.search.empty();
    // With nothing to look for the dialog opens instead, and the command still counts as handled.
    if (!something) {
        openSearchDialog();
        return true;
    }
    switch (id) {
    case kCmdFindNext:
    case kCmdListFindNext: findNext(); break;
    case kCmdReplaceNext:
    case kCmdListReplaceNext:
        // A negative result ends the command here; 0 or more goes on to the next find.
        if (m_view->ReplaceFound(m_search) >= 0) findNext();
        break;
    default: replaceAll(); break;
    }
    return true;
}

CommandState TextFramePanel::searchCommandState(int id) const {
    CommandState state;
    const bool visible = isVisible();
    const bool dialogOpen = m_searchDialog != nullptr && m_searchDialog->isVisible();
    const bool japanese = m_host.engineMode() == kJapaneseEngineMode;
    // A visible dialog lets through only the commands of its own mode: with its list mode off the
    // list commands are disabled, with it on the plain ones are. When it is hidden or absent, both
    // sets depend only on their own conditions.
    const bool listUsable = japanese && !m_replaceList.empty() && !(dialogOpen && !m_search.listMode);
    switch (id) {
    case kCmdFindReplace: state.enabled = visible; break;
    case kCmdFindNext:
    case kCmdReplaceNext:
    case kCmdReplaceAll: state.enabled = visible && !m_search.search.empty() && !(dialogOpen && m_search.listMode); break;
    case kCmdListFindNext:
    case kCmdListReplaceNext:
    case kCmdListReplaceAll: state.enabled = visible && listUsable; break;
    case kCmdListReplaceAllPages: state.enabled = visible && listUsable && m_textPages.GetTextPageCount() > 1; break;
    case kCmdFindError:
    case kCmdFindReject: state.enabled = visible && !dialogOpen && m_host.engineMode() != kAsianEngineMode; break;
    case kCmdCopyToSearchText:
    case kCmdCopyToReplaceText: state.enabled = visible && dialogOpen; break;
    case kCmdAddToReplaceList: state.enabled = visible && japanese && m_view->HasSelection(); break;
    default: break;
    }
    return state;
}

}  // namespace varnel::text
