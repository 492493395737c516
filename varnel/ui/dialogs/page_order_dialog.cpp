/*
 * Lets the user move pages in two steps. OnReorder turns the selected rows into page indices,
 * keeps them in m_moveSources and switches the buttons off; the next selection in the same list is
 * then taken by OnListSelChange as the target, and the pages are moved there one by one. Whether
 * m_moveSources is empty decides if a click merely selects or carries out a move. The order itself
 * lives in m_pages, and the list is text that FillList rebuilds from it.
 */
#include "ui/dialogs/page_order_dialog.h"

#include <QFontDatabase>
#include <QLabel>
#include <QListWidget>
#include <cstdio>

#include "codepage.h"               // for win::utf8ToSjis, win::sjisToUtf8
#include "document/page_entry.h"
#include "document/page_paths.h"    // for document::fileNamePart
#include "document/page_store.h"
#include "res/program_resources.h"

namespace varnel {
namespace {

enum PageOrderControl : int {
    kIdcPageRows = 20709,
    kIdcPrompt = 20710,
    kIdcShowImage = 20711,
    kIdcReorder = 20714,
};

constexpr char kPromptChooseSources[] = "移動元を選択し[順番変更]を押してください。";
constexpr char kPromptChooseTarget[] = "移動先のリストをクリックしてください。";

// Name column: 30 bytes; a longer name keeps 27 bytes and "...".
constexpr std::size_t kNameColumnBytes = 30;
constexpr std::size_t kCutNameBytes = 27;

// The gap from 0xA0 to 0xDF is deliberate: half-width katakana there take a single byte in
// Shift-JIS.
bool isLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

}  // namespace

// Works in Shift-JIS because there a full-width character has two bytes and fills two columns, so
// the byte counts of printf padding line up on screen.
std::string FormatPageOrderLine(const document::PageEntry& entry) {
    std::string name = win::utf8ToSjis(document::fileNamePart(entry.sourceName));
    if (name.size() > kNameColumnBytes) {
        std::string cut;
        for (std::size_t i = 0; i < name.size() && i < kCutNameBytes;) {
            // With a lead byte at index 26 the copy stops at 26 bytes, and the dots make 29; the
            // padding below fills the missing column.
            const bool lead = isLeadByte(static_cast<unsigned char>(name[i]));
            // A double-byte character that would not fit ends the copy.
            if (lead && i + 1 >= kCutNameBytes) break;
            const std::size_t length = lead ? 2 : 1;
            cut += name.substr(i, length);
            i += length;
        }
        name = cut + "...";
    }
    // All three statuses end at column 40: 30 for the name, then 8 spaces and 2 bytes, or 6 spaces
    // and 4 bytes.
    const char* format = nullptr;
    switch (entry.status) {
    case document::kPageNotProcessed: format = "%-30.30s        未"; break;
    case document::kPageDone: format = "%-30.30s        済"; break;
    case document::kPageOnHold: format = "%-30.30s      保留"; break;
    default: return {};
    }
    char line[96];
    // The format is converted too, so that the line is in one encoding before it goes back to
    // UTF-8.
    std::snprintf(line, sizeof line, win::utf8ToSjis(format).c_str(), name.c_str());
    return win::sjisToUtf8(line);
}

BEGIN_MESSAGE_MAP(CPageOrderDlg, CDialog)
    ON_BN_CLICKED(kIdcReorder, OnReorder)
    ON_LBN_SELCHANGE(kIdcPageRows, OnListSelChange)
    ON_BN_CLICKED(kIdcShowImage, OnShowImage)
    ON_LBN_DBLCLK(kIdcPageRows, OnListDoubleClick)
END_MESSAGE_MAP()

CPageOrderDlg::CPageOrderDlg(document::CDrawListDlg& pages, std::function<void(int)> showPage, CWnd* parent)
    : CDialog(kIddPageOrder, parent), m_pages(pages), m_showPage(std::move(showPage)) {}

BOOL CPageOrderDlg::OnInitDialog() {
    // The current page's areas are in its field file before pages move.
    m_pages.SaveCurrentPageFields();
    CDialog::OnInitDialog();
    // The rows and their heading are padded by character cells: a
    // fixed-pitch font keeps the status column under its heading.
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (CWnd* rows = GetDlgItem(kIdcPageRows); rows != nullptr && rows->widget() != nullptr)
        rows->widget()->setFont(fixed);
    // The heading is recognised by its two leading spaces; a heading text without them would keep
    // the proportional font.
    if (widget() != nullptr)
        for (QLabel* label : widget()->findChildren<QLabel*>())
            if (label->text().startsWith(QLatin1String("  "))) label->setFont(fixed);
    FillList();
    setPrompt(kPromptChooseSources);
    return TRUE;
}

void CPageOrderDlg::FillList() {
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(kIdcPageRows));
    if (list == nullptr) return;
    list->ResetContent();
    for (int i = 0; i < m_pages.entryCount(); ++i) {
        const document::PageEntry& entry = m_pages.entryAt(i);
        // Entries without a resolution get no row, so a row number can differ from the page's
        // index and has to go through ListIndexToPage. An entry whose status formats to an empty
        // string still takes up a row.
        if (entry.resolution > 0) list->AddString(FormatPageOrderLine(entry).c_str());
    }
    list->SetCurSel(0);
}

// Rows come back in ascending order, which the index arithmetic in OnListSelChange relies on.
std::vector<int> CPageOrderDlg::selectedRows() const {
    std::vector<int> rows;
    CWnd* item = GetDlgItem(kIdcPageRows);
    const auto* list = item != nullptr ? qobject_cast<const QListWidget*>(item->widget()) : nullptr;
    if (list == nullptr) return rows;
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->isSelected()) rows.push_back(row);
    return rows;
}

std::vector<std::string> CPageOrderDlg::rows() const {
    std::vector<std::string> out;
    const auto* list = dynamic_cast<const CListBox*>(GetDlgItem(kIdcPageRows));
    for (int row = 0; list != nullptr && row < list->GetCount(); ++row) {
        CString text;
        list->GetText(row, text);
        out.emplace_back(static_cast<LPCTSTR>(text));
    }
    return out;
}

void CPageOrderDlg::setPrompt(const char* text) { SetDlgItemText(kIdcPrompt, text); }

void CPageOrderDlg::enableButtons(bool enable) {
    // The casts give the braced list a single element type, which the loop needs.
    for (const int id : {static_cast<int>(kIdcReorder), static_cast<int>(kIdcShowImage), static_cast<int>(IDOK)})
        if (CWnd* button = GetDlgItem(id)) button->EnableWindow(enable ? TRUE : FALSE);
}

void CPageOrderDlg::OnReorder() {
    const std::vector<int> rows = selectedRows();
    if (rows.empty()) return;
    m_moveSources.clear();
    for (int row : rows) {
        int index = row;
        // One row without a page drops the whole selection, so no partial move is left waiting.
        if (m_pages.ListIndexToPage(index) == 0) {
            m_moveSources.clear();
            return;
        }
        m_moveSources.push_back(index);
    }
    enableButtons(false);
    setPrompt(kPromptChooseTarget);
    if (CWnd* list = GetDlgItem(kIdcPageRows)) list->SetFocus();
}

void CPageOrderDlg::OnListSelChange() {
    if (m_moveSources.empty()) return;
    const std::vector<int> rows = selectedRows();
    if (rows.empty()) return;
    int target = rows.front();
    // A target without a page leaves the move waiting, and the user can click another row.
    if (m_pages.ListIndexToPage(target) == 0) return;
    // Each move shifts the indices after it: the target and the sources
    // still to move follow, so that the moved pages keep their order.
    std::vector<int>& sources = m_moveSources;
    // Sources 1 and 3 with target 5: after the first move page 3 has slid to 2, so the second is
    // MovePage(2, 5). Sources 4 and 6 with target 2: the target grows to 3 after the first move.
    // Sources 1 and 6 with target 3: the second page comes from below the target, so it goes to 4.
    for (std::size_t i = 0; i < sources.size(); ++i) {
        m_pages.MovePage(sources[i], target);
        if (sources[i] >= target) {
            ++target;
        } else {
            for (std::size_t j = i + 1; j < sources.size(); ++j)
                if (sources[j] <= target) --sources[j];
            if (i + 1 < sources.size() && sources[i + 1] > target) ++target;
        }
    }
    // Cleared before FillList, so that a selection change raised while the list is refilled finds
    // no move waiting.
    m_moveSources.clear();
    enableButtons(true);
    FillList();
    setPrompt(kPromptChooseSources);
    m_pages.RebuildPageList();
}

void CPageOrderDlg::OnShowImage() {
    const std::vector<int> rows = selectedRows();
    if (rows.empty()) return;
    int index = rows.front();
    const int pageId = m_pages.ListIndexToPage(index);
    // Does nothing when the page is already current or no callback was given.
    if (pageId > 0 && pageId != m_pages.GetCurrentPageId() && m_showPage) m_showPage(pageId);
}

void CPageOrderDlg::OnListDoubleClick() {
    // The image is shown before the dialog closes; OnOK follows even if there was nothing to show.
    OnShowImage();
    OnOK();
}

}  // namespace varnel
