/*
 * Lets the user choose which character classes may be read: six coarse ones, or one table of a
 * catalogue, held in m_mask and m_specNumber. Run modally, it edits those two members and the
 * caller picks them up. Once SetTarget has supplied a layout callback it is modeless, and the
 * handlers put both values with a cell and a range into m_change, which applyClasses writes out
 * and highlightRange turns into marks for DrawMarks. SetTarget has to come before OnInitDialog,
 * which reads the target and settles title, number and boxes in a fixed order.
 */
#include "ui/dialogs/char_class_dialog.h"

#include <QPainter>
#include <QString>
#include <cstring>

#include "codepage.h"  // for win::sjisToUtf8, win::utf8ToSjis
#include "controls.h"  // for CComboBox
#include "globalmem.h"
#include "ostrane/ostrane.h"
#include "res/program_resources.h"

namespace varnel {

namespace {

// Each class box and its bit.
struct ClassBox {
    UINT id;
    int bit;
};
// The individual kind has no entry: it excludes these six and is handled on its own. Ids and bits
// run in different orders (symbols 20215, digits 20216, but bits 0x20 and 0x08), so a bit is
// looked up here and not computed from the id.
constexpr ClassBox kClassBoxes[] = {
    {CAtrSetDlg::kIdcHiragana, kClassHiragana}, {CAtrSetDlg::kIdcKatakana, kClassKatakana},
    {CAtrSetDlg::kIdcKanji, kClassKanji},       {CAtrSetDlg::kIdcDigits, kClassDigits},
    {CAtrSetDlg::kIdcAlphabet, kClassAlphabet}, {CAtrSetDlg::kIdcSymbols, kClassSymbols},
};

// A title-list record: i16 number, then the 255-byte title.
constexpr std::size_t kTitleRecordBytes = 257;
// A title of the full 255 bytes has no terminator, so its length has to be bounded by this.
constexpr std::size_t kTitleBytes = 255;
// The table dialog's mode that picks a table for use.
constexpr int kCharSpecPick = 5;
// A path or title buffer of the library's exported calls.
constexpr std::size_t kPathBuffer = 260;

// Each range button and the cells it reaches.
struct RangeButton {
    UINT id;
    CellRange range;
};
constexpr RangeButton kRangeButtons[] = {
    {CAtrSetDlg::kIdcRangeColumn, CellRange::kColumn},   {CAtrSetDlg::kIdcRangeColumnDown, CellRange::kColumnDown},
    {CAtrSetDlg::kIdcRangeColumnUp, CellRange::kColumnUp}, {CAtrSetDlg::kIdcRangeRow, CellRange::kRow},
    {CAtrSetDlg::kIdcRangeRowRight, CellRange::kRowRight}, {CAtrSetDlg::kIdcRangeRowLeft, CellRange::kRowLeft},
    {CAtrSetDlg::kIdcRangeAll, CellRange::kAll},
};
// The highlight of the chosen cells (mixed NOT-XOR over the picture) and the
// outline of the area's laid-out field.
const QColor kHighlight(0x00, 0xFF, 0xFF);
const QColor kFieldOutline(0xFF, 0x00, 0x00);

}  // namespace

// Both command ranges rely on neighbouring ids: 20212 to 20218 for the class boxes, 20200 to 20207
// for the range buttons. A new control numbered inside one of them would reach the same handler.
BEGIN_MESSAGE_MAP(CAtrSetDlg, CDialog)
    ON_COMMAND_RANGE(kIdcHiragana, kIdcIndividual, OnClassBox)
    ON_BN_CLICKED(kIdcSetAll, OnSetAll)
    ON_BN_CLICKED(kIdcClearAll, OnClearAll)
    ON_CBN_SELCHANGE(kIdcTitles, OnTitleChosen)
    ON_BN_CLICKED(kIdcBrowse, OnBrowse)
    ON_COMMAND_RANGE(kIdcRangeRow, kIdcRangeAll, OnRange)
END_MESSAGE_MAP()

CAtrSetDlg::CAtrSetDlg(CWnd* parent) : CDialog(kIddCharClass, parent) {}

// The area's attributes win over the record's; with neither, mask and number stay as the caller
// set them, while m_tableArea is overwritten in each case.
void CAtrSetDlg::SetTarget(PictureTarget target, int scrollX, int scrollY, int reduction) {
    m_target = std::move(target);
    m_scrollX = scrollX;
    m_scrollY = scrollY;
    SetReduction(reduction);
    const FldAttr* source = m_target.area != nullptr ? &m_target.area->attr : m_target.record;
    if (source != nullptr) {
        m_mask = source->charKinds[0] & 0xFF;
        m_specNumber = source->charKinds[1];
    }
    m_tableArea = m_target.area != nullptr && m_target.area->attr.areaType == kAreaTable;
}

BOOL CAtrSetDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_change = ClassChange{};
    m_highlights.clear();
    // Kept aside because takeSelectedTitle below replaces m_specNumber with the number of the
    // list's choice.
    const int ownNumber = m_specNumber;
    fillTitles();
    // The list's choice (the current title, else the first) is the title.
    m_title.clear();
    takeSelectedTitle();
    SetDlgItemText(kIdcAreaKind, m_tableArea ? "表領域" : "文章域");
    if ((m_mask & kClassIndividual) != 0 && !hasTitle()) m_mask = kAllCharClasses;
    // A table of the area's own is shown instead when the list has it.
    if ((m_mask & kClassIndividual) != 0 && ownNumber != 0) selectTitleByNumber(ownNumber);
    showClassBoxes(false);
    // Ranges of cells are chosen on a table laid out under the area.
    Fld* layout = modeless() ? m_target.layout() : nullptr;
    m_rangeEnabled = m_tableArea && m_target.area->laidOut != 0 &&
                     tableCell(layout, *m_target.area, 1, 1).has_value();
    for (const RangeButton& b : kRangeButtons)
        if (CWnd* w = GetDlgItem(static_cast<int>(b.id))) w->EnableWindow(m_rangeEnabled ? TRUE : FALSE);
    if (CWnd* group = GetDlgItem(kIdcRangeGroup)) group->EnableWindow(m_rangeEnabled ? TRUE : FALSE);
    // Follows the test above, since initForTable takes the first cell without checking that there
    // is one.
    if (m_rangeEnabled) initForTable();
    updateIndividualKindState();
    return TRUE;
}

// A laid-out table starts from its first cell's classes.
void CAtrSetDlg::initForTable() {
    const std::optional<ChosenCell> first = tableCell(m_target.layout(), *m_target.area, 1, 1);
    m_mask = first->mask;
    if ((m_mask & kClassIndividual) != 0) {
        if (hasTitle()) m_specNumber = first->specNumber;
        else m_mask = kAllCharClasses;
    }
    showClassBoxes(false);
    applyClasses();
    highlightRange();
    if (m_specNumber > 0) selectTitleByNumber(m_specNumber);
}

// The first match wins; a number missing from the list leaves selection, title and number as they
// are.
void CAtrSetDlg::selectTitleByNumber(int number) {
    auto* combo = static_cast<CComboBox*>(GetDlgItem(kIdcTitles));
    for (std::size_t i = 0; combo != nullptr && i < m_titles.size(); ++i)
        if (m_titles[i].number == number) {
            combo->SetCurSel(static_cast<int>(i));
            takeSelectedTitle();
            return;
        }
}

// In the modal case nothing is written here. Otherwise the cell and range already in m_change
// decide where mask and number go.
void CAtrSetDlg::applyClasses() {
    if (!modeless()) return;
    m_change.mask = m_mask;
    m_change.specNumber = m_specNumber;
    applyCellClasses(m_target.layout(), m_target.area, m_target.record, m_change);
}

void CAtrSetDlg::highlightRange() {
    if (!modeless() || m_target.area == nullptr) return;
    m_highlights = rangeRects(m_target.layout(), *m_target.area, m_change);
    if (m_target.repaint) m_target.repaint();
}

// The range starts from the last chosen cell: after a click on column 3, row 2, the column-down
// button reaches column 3 from row 2 on, and the current mask goes to those cells at once.
void CAtrSetDlg::OnRange(UINT id) {
    for (const RangeButton& b : kRangeButtons)
        if (b.id == id) m_change.range = b.range;
    applyClasses();
    highlightRange();
}

void CAtrSetDlg::OnPictureClick(Fld* areaList, int x, int y, int labelHeight, int labelAverageWidth) {
    if (!modeless() || m_target.area == nullptr) return;
    m_change.range = CellRange::kCell;
    // View to image: x 50 with a scroll of 10 and a reduction of 4 gives 240.
    const int imageX = (x + m_scrollX) * m_reduction, imageY = (y + m_scrollY) * m_reduction;
    // The first area under the point or its number label, in list order.
    Fld* under = nullptr;
    int k = 0;
    // The list is a ring whose head is not tested as an area: the walk starts behind it and ends
    // on returning to it, at a null link or at the first hit.
    for (Fld* a = areaList != nullptr ? areaList->next : nullptr; a != nullptr && a != areaList && under == nullptr;
         a = a->next) {
        ++k;
        // k counts the areas from 1, so the label gets room for two characters up to 99 and for
        // three from 100. With an average width of 6 and a reduction of 2 that is 28 or 40 image
        // pixels.
        const int labelWidth =
            k < 100 ? (labelAverageWidth + 1) * m_reduction * 2 : (3 * labelAverageWidth + 2) * m_reduction;
        const bool inside = imageX >= a->left && imageX < a->right && imageY >= a->top && imageY < a->bottom;
        const bool onLabel = imageX >= a->left && imageX <= a->left + labelWidth && imageY >= a->top &&
                             imageY <= a->top + labelHeight * m_reduction;
        if (inside || onLabel) under = a;
    }
    // A click on another area is ignored; one on no area goes on, and cellAt decides.
    if (under != nullptr && under != m_target.area) return;
    const std::optional<ChosenCell> cell = cellAt(m_target.layout(), imageX, imageY);
    if (!cell) return;
    m_change.column = cell->column;
    m_change.row = cell->row;
    // The clicked cell's own classes are taken before applyClasses runs; otherwise the previous
    // cell's would be written over them.
    m_mask = cell->mask;
    if (cell->specNumber != 0) m_specNumber = cell->specNumber;
    showClassBoxes(false);
    updateIndividualKindState();
    applyClasses();
    highlightRange();
    if (m_specNumber != 0) selectTitleByNumber(m_specNumber);
}

void CAtrSetDlg::DrawMarks(QPainter& painter) const {
    if (!modeless() || m_target.area == nullptr) return;
    const auto toView = [&](const RECT& r) {
        // A QRect built from two points includes both: image columns 100 to 180 with reduction 4
        // and scroll 5 become view columns 20 to 40, which is 21 pixels.
        return QRect(QPoint(r.left / m_reduction - m_scrollX, r.top / m_reduction - m_scrollY),
                     QPoint(r.right / m_reduction - m_scrollX, r.bottom / m_reduction - m_scrollY));
    };
    painter.save();
    // White under the cyan turns cyan and black turns red, so text still stands out. Painting a
    // spot twice restores it, so overlapping rectangles would cancel out.
    painter.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    for (const RECT& r : m_highlights) painter.fillRect(toView(r), kHighlight);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setPen(QPen(kFieldOutline, 1));
    painter.setBrush(Qt::NoBrush);
    for (const RECT& r : fieldOutline(m_target.layout(), *m_target.area)) painter.drawRect(toView(r));
    painter.restore();
}

void CAtrSetDlg::fillTitles() {
    m_titles.clear();
    auto* combo = static_cast<CComboBox*>(GetDlgItem(kIdcTitles));
    HGLOBAL block = nullptr;
    const int count = m_specFile.empty() ? 0 : GetTitleList(m_specFile.c_str(), &block);
    if (count > 0 && block != nullptr) {
        const auto* bytes = static_cast<const unsigned char*>(GlobalLock(block));
        for (int i = 0; i < count; ++i) {
            const unsigned char* record = bytes + static_cast<std::size_t>(i) * kTitleRecordBytes;
            // Low byte first, then taken as signed: FF FF gives -1.
            const auto number = static_cast<std::int16_t>(record[0] | record[1] << 8);
            const auto* title = reinterpret_cast<const char*>(record + 2);
            m_titles.push_back({number, std::string(title, strnlen(title, kTitleBytes))});
        }
        GlobalUnlock(block);
    }
    // The block is freed here even when the count is 0 or negative.
    if (block != nullptr) GlobalFree(block);
    int chosen = m_titles.empty() ? -1 : 0;
    const QString current = QString::fromStdString(m_title);
    for (std::size_t i = 0; i < m_titles.size(); ++i) {
        const std::string shown = win::sjisToUtf8(m_titles[i].stored);
        if (combo != nullptr) {
            // Entry i of the box has to stay entry i of m_titles, since selections are mapped by
            // index; a sorting box would break that.
            combo->AddString(shown.c_str());
            combo->SetItemData(static_cast<int>(i), static_cast<std::uint16_t>(m_titles[i].number));
        }
        if (chosen == 0 && !current.isEmpty() &&
            QString::fromStdString(shown).compare(current, Qt::CaseInsensitive) == 0)
            chosen = static_cast<int>(i);
    }
    if (combo != nullptr) combo->SetCurSel(chosen);
    // With no titles the individual box stays disabled, as updateIndividualKindState does not
    // enable it again.
    for (const UINT id : {kIdcIndividual, kIdcBrowse, kIdcTitles})
        if (CWnd* w = GetDlgItem(static_cast<int>(id)); w != nullptr && m_titles.empty()) w->EnableWindow(FALSE);
}

// The list's selection as the current title and number.
void CAtrSetDlg::takeSelectedTitle() {
    const auto* combo = static_cast<CComboBox*>(GetDlgItem(kIdcTitles));
    const int at = combo != nullptr ? combo->GetCurSel() : -1;
    if (at < 0 || at >= static_cast<int>(m_titles.size())) return;
    m_title = win::sjisToUtf8(m_titles[static_cast<std::size_t>(at)].stored);
    m_specNumber = m_titles[static_cast<std::size_t>(at)].number;
}

// The boxes from the mask; a mask of 0 means every class and shows so,
// except right after "全属性解除", which shows what it did.
void CAtrSetDlg::showClassBoxes(bool keepEmpty) {
    // The mask itself changes, not just the boxes, so 0 becomes 0x3F for the handlers that follow.
    if (m_mask == 0 && !keepEmpty) m_mask = kAllCharClasses;
    for (const ClassBox& box : kClassBoxes)
        CheckDlgButton(static_cast<int>(box.id), (m_mask & box.bit) != 0 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kIdcIndividual, (m_mask & kClassIndividual) != 0 ? BST_CHECKED : BST_UNCHECKED);
}

void CAtrSetDlg::updateIndividualKindState() {
    // The six boxes and the title list exclude each other. Disabled boxes keep their bits in
    // m_mask, so unticking the individual kind brings the old choice back.
    const bool individual = IsDlgButtonChecked(kIdcIndividual) == BST_CHECKED && hasTitle();
    for (const ClassBox& box : kClassBoxes)
        if (CWnd* w = GetDlgItem(static_cast<int>(box.id))) w->EnableWindow(individual ? FALSE : TRUE);
    for (const UINT id : {kIdcTitles, kIdcBrowse})
        if (CWnd* w = GetDlgItem(static_cast<int>(id))) w->EnableWindow(individual ? TRUE : FALSE);
}

void CAtrSetDlg::OnClassBox(UINT id) {
    int bit = id == kIdcIndividual ? kClassIndividual : 0;
    for (const ClassBox& box : kClassBoxes)
        if (box.id == id) bit = box.bit;
    if (bit == 0) return;
    // The other bits stay: 0x3F without digits (0x08) becomes 0x37.
    if (IsDlgButtonChecked(static_cast<int>(id)) == BST_CHECKED) m_mask |= bit;
    else m_mask &= ~bit;
    if (id == kIdcIndividual) {
        if ((m_mask & kClassIndividual) != 0) takeSelectedTitle();
        updateIndividualKindState();
    }
    applyClasses();
}

void CAtrSetDlg::OnSetAll() {
    // The constant lacks 0x80, so this also ends the individual kind.
    m_mask = kAllCharClasses;
    showClassBoxes(false);
    updateIndividualKindState();
    applyClasses();
}

void CAtrSetDlg::OnClearAll() {
    m_mask = 0;
    // With true the boxes stay empty and m_mask stays 0; false would tick all six again.
    showClassBoxes(true);
    updateIndividualKindState();
    applyClasses();
}

void CAtrSetDlg::OnTitleChosen() {
    takeSelectedTitle();
    applyClasses();
}

void CAtrSetDlg::OnBrowse() {
    char title[kPathBuffer] = {};
    const std::string stored = win::utf8ToSjis(m_title);
    std::strncpy(title, stored.c_str(), kPathBuffer - 1);
    // A result other than 1, or the same title again, changes nothing. The titles are compared in
    // Shift-JIS, the form m_titles holds.
    if (CharSpecset(GetSafeHwnd(), m_specFile.c_str(), title, kCharSpecPick) != 1 || stored == title) return;
    auto* combo = static_cast<CComboBox*>(GetDlgItem(kIdcTitles));
    for (std::size_t i = 0; combo != nullptr && i < m_titles.size(); ++i)
        if (m_titles[i].stored == title) {
            combo->SetCurSel(static_cast<int>(i));
            takeSelectedTitle();
            applyClasses();
            return;
        }
}

void CAtrSetDlg::OnOK() {
    takeSelectedTitle();
    // Set before close(), which derives the dialog's result from it.
    m_finished = true;
    if (!modeless()) {
        CDialog::OnOK();
        return;
    }
    if (m_target.record != nullptr) m_target.record->charKinds[1] = static_cast<std::int16_t>(m_specNumber);
    close();
}

void CAtrSetDlg::OnCancel() {
    if (!modeless()) {
        CDialog::OnCancel();
        return;
    }
    // Classes already applied stay applied; nothing is restored here.
    close();
}

// The modeless dialog leaves the picture as it found it and tells the view.
void CAtrSetDlg::close() {
    m_highlights.clear();
    EndDialog(m_finished ? IDOK : IDCANCEL);
    if (m_target.repaint) m_target.repaint();
    // Runs last: nothing of the dialog is used after it.
    if (m_target.closed) m_target.closed();
}

}  // namespace varnel
