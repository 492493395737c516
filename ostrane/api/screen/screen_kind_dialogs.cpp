#include "api/screen/screen_kind_dialogs.h"

#include <QAbstractScrollArea>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>
#include <functional>
#include <iterator>
#include <vector>

#include "afxmsgmap.h"
#include "afxwin.h"
#include "controls.h"  // for CComboBox
#include "pemblor.h"   // for RecogCharKind
#include "res/ostrane_resources.h"

namespace ostrane::onscreen {

namespace {

// The six kind boxes' flags; 0, which means every kind, is shown as all six.
constexpr std::int16_t kKindFlags[] = {kKindHiragana, kKindKatakana, kKindKanji,
                                       kKindDigits,   kKindLetters,  kKindSymbols};
constexpr std::int16_t kAllSixKinds = 0x3F;

std::int16_t shownKinds(std::int16_t kinds) { return kinds == 0 ? kAllSixKinds : kinds; }
// Every kind is stored as 0: the engines take 0 for no limit, while all six
// flags would still drop what belongs to no kind (spaces, single-byte marks).
std::int16_t storedKinds(std::int16_t kinds) { return kinds == kAllSixKinds ? 0 : kinds; }

// What both kind dialogs share: the seven boxes over the current kind flags
// and the list of tables with its "参照..." button.
class KindDialog : public CDialog {
public:
    KindDialog(const DialogTemplate& dialog, CWnd* parent, const CharKindTitles& tables,
               std::string (*pick)(HWND, const std::string&))
        : CDialog(dialog, parent), m_tables(tables), m_pick(pick) {}

protected:
    // The current words changed by a box, the list or a pick; dialog 106
    // gives them to its selected cells.
    virtual void apply() {}

    // Each title with its number as item data; the current table chosen,
    // else the first, which then becomes the current table: the table shown
    // is the one the area takes.
    void fillTables() {
        CComboBox* list = tables();
        if (list == nullptr) return;
        list->ResetContent();
        int chosen = 0;
        for (std::size_t i = 0; i < m_tables.size(); ++i) {
            const int at = list->AddString(m_tables[i].second.c_str());
            list->SetItemData(at, static_cast<DWORD_PTR>(static_cast<std::uint16_t>(m_tables[i].first)));
            if (m_tables[i].first == m_table) chosen = static_cast<int>(i);
        }
        if (!m_tables.empty()) {
            list->SetCurSel(chosen);
            m_table = m_tables[static_cast<std::size_t>(chosen)].first;
        }
        showKinds();
    }
    // The boxes from the flags: the six kinds usable without a table, the
    // list and its button with one (and only when there are tables).
    void showKinds() {
        const bool table = (m_kinds & kKindTable) != 0;
        const bool anyTables = !m_tables.empty();
        for (const std::int16_t flag : kKindFlags) {
            CheckDlgButton(res::kKindBoxBase + flag, (m_kinds & flag) != 0 ? BST_CHECKED : BST_UNCHECKED);
            enable(res::kKindBoxBase + flag, !table);
        }
        CheckDlgButton(res::kKindTableBoxId, table ? BST_CHECKED : BST_UNCHECKED);
        enable(res::kKindTableBoxId, anyTables);
        enable(res::kKindTablesId, table && anyTables);
        enable(res::kKindPickId, table && anyTables);
    }
    void enable(UINT id, bool enabled) {
        if (CWnd* w = GetDlgItem(static_cast<int>(id))) w->EnableWindow(enabled ? TRUE : FALSE);
    }
    CComboBox* tables() { return static_cast<CComboBox*>(GetDlgItem(res::kKindTablesId)); }

    afx_msg void OnKindBox(UINT id) {
        const auto flag = static_cast<std::int16_t>(id - res::kKindBoxBase);
        if (IsDlgButtonChecked(static_cast<int>(id)) == BST_CHECKED) m_kinds = static_cast<std::int16_t>(m_kinds | flag);
        else m_kinds = static_cast<std::int16_t>(m_kinds & ~flag);
        apply();
    }
    afx_msg void OnTableBox() {
        if (IsDlgButtonChecked(res::kKindTableBoxId) == BST_CHECKED) m_kinds = static_cast<std::int16_t>(m_kinds | kKindTable);
        else m_kinds = static_cast<std::int16_t>(m_kinds & ~kKindTable);
        showKinds();
        apply();
    }
    afx_msg void OnTableChosen() {
        CComboBox* list = tables();
        if (list == nullptr || list->GetCurSel() < 0) return;
        m_table = static_cast<std::int16_t>(list->GetItemData(list->GetCurSel()));
        apply();
    }
    // The table editor picks a table; the first list entry beginning with
    // its title becomes current.
    afx_msg void OnPick() {
        CComboBox* list = tables();
        if (list == nullptr || m_pick == nullptr) return;
        CString shown;
        if (list->GetCurSel() >= 0) list->GetLBText(list->GetCurSel(), shown);
        const std::string picked = m_pick(GetSafeHwnd(), static_cast<const char*>(shown));
        if (picked.empty()) return;
        for (std::size_t i = 0; i < m_tables.size(); ++i) {
            if (m_tables[i].second.rfind(picked, 0) != 0) continue;
            list->SetCurSel(static_cast<int>(i));
            m_table = m_tables[i].first;
            apply();
            return;
        }
    }

    DECLARE_MESSAGE_MAP()

    std::int16_t m_kinds = 0;
    std::int16_t m_table = 0;

private:
    const CharKindTitles& m_tables;
    std::string (*m_pick)(HWND, const std::string&);
};

BEGIN_MESSAGE_MAP(KindDialog, CDialog)
    ON_COMMAND_RANGE(res::kKindBoxBase + kKindHiragana, res::kKindBoxBase + kKindSymbols, OnKindBox)
    ON_BN_CLICKED(res::kKindTableBoxId, OnTableBox)
    ON_CBN_SELCHANGE(res::kKindTablesId, OnTableChosen)
    ON_BN_CLICKED(res::kKindPickId, OnPick)
END_MESSAGE_MAP()

// Dialog 107: the kinds of one area.
class AreaKindBox : public KindDialog {
public:
    AreaKindBox(CWnd* parent, AreaKindForm& form)
        : KindDialog(res::areaKindBox(), parent, form.tables, form.pick), m_form(form) {}

protected:
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        m_kinds = shownKinds(m_form.kinds);
        m_table = m_form.table;
        fillTables();
        if (!m_form.caption.empty()) SetWindowText(m_form.caption.c_str());
        return TRUE;
    }
    void OnOK() override {
        m_form.kinds = storedKinds(m_kinds);
        if ((m_kinds & kKindTable) != 0) m_form.table = m_table;
        CDialog::OnOK();
    }

private:
    AreaKindForm& m_form;
};

// The cell size of the grid and its scrolling steps, in pixels.
constexpr int kCellWidth = 30;
constexpr int kCellHeight = 20;
constexpr int kLineStep = 20;
constexpr int kPageStep = 200;
// The selection is drawn over the cells in yellow, inverting what lies below.
const QColor kSelectionColour(255, 255, 0);

// A range of cells, rows and columns inclusive.
struct CellRange {
    int firstRow = 0, lastRow = 0, firstColumn = 0, lastColumn = 0;
    bool holds(int row, int column) const {
        return row >= firstRow && row <= lastRow && column >= firstColumn && column <= lastColumn;
    }
};

// The "AttrWnd" grid: row numbers at the left, column numbers at the top,
// the cells and the selection. A click (on release) makes a cell current.
class AttrGrid : public QAbstractScrollArea {
public:
    AttrGrid(QWidget* parent, int rows, int columns, const CellRange& selection,
             std::function<void(int, int)> clicked)
        : QAbstractScrollArea(parent), m_rows(rows), m_columns(columns), m_selection(selection),
          m_clicked(std::move(clicked)) {
        setObjectName("AttrWnd");
        QFont bold("Arial", 10);
        bold.setBold(true);
        setFont(bold);
        const QFontMetrics metrics(bold);
        m_headerWidth = 2 * metrics.maxWidth();
        m_headerHeight = metrics.height() + 2;
        for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()}) {
            bar->setSingleStep(kLineStep);
            bar->setPageStep(kPageStep);
        }
        setFocusPolicy(Qt::ClickFocus);
    }
    void redraw() { viewport()->update(); }
    // The cell's rectangle in the viewport.
    QRect cellRect(int row, int column) const {
        return {m_headerWidth + column * kCellWidth - horizontalScrollBar()->value(),
                m_headerHeight + row * kCellHeight - verticalScrollBar()->value(), kCellWidth, kCellHeight};
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QAbstractScrollArea::resizeEvent(event);
        const QSize full(m_columns * kCellWidth + 2 * m_headerWidth, m_rows * kCellHeight + 2 * m_headerHeight);
        horizontalScrollBar()->setRange(0, std::max(0, full.width() - viewport()->width()));
        verticalScrollBar()->setRange(0, std::max(0, full.height() - viewport()->height()));
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(viewport());
        p.fillRect(viewport()->rect(), Qt::white);
        const int dx = horizontalScrollBar()->value(), dy = verticalScrollBar()->value();
        const int right = m_headerWidth + m_columns * kCellWidth - dx;
        const int bottom = m_headerHeight + m_rows * kCellHeight - dy;
        p.setPen(Qt::black);
        for (int r = 0; r < m_rows; ++r)
            p.drawText(QRect(0, m_headerHeight + r * kCellHeight - dy, m_headerWidth - 2, kCellHeight),
                       Qt::AlignRight | Qt::AlignVCenter, QString::asprintf("%3d", r + 1));
        for (int c = 0; c < m_columns; ++c)
            p.drawText(QRect(m_headerWidth + c * kCellWidth - dx, 0, kCellWidth, m_headerHeight), Qt::AlignCenter,
                       QString::asprintf("%3d", c + 1));
        for (int r = 0; r <= m_rows; ++r) {
            const int y = m_headerHeight + r * kCellHeight - dy;
            p.drawLine(m_headerWidth - dx, y, right, y);
        }
        for (int c = 0; c <= m_columns; ++c) {
            const int x = m_headerWidth + c * kCellWidth - dx;
            p.drawLine(x, m_headerHeight - dy, x, bottom);
        }
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        for (int r = m_selection.firstRow; r <= m_selection.lastRow; ++r)
            for (int c = m_selection.firstColumn; c <= m_selection.lastColumn; ++c)
                p.fillRect(cellRect(r, c), kSelectionColour);
    }
    void scrollContentsBy(int, int) override { viewport()->update(); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        const QPoint at = event->position().toPoint() +
                          QPoint(horizontalScrollBar()->value() - m_headerWidth,
                                 verticalScrollBar()->value() - m_headerHeight);
        if (at.x() < 0 || at.y() < 0) return;
        const int row = at.y() / kCellHeight, column = at.x() / kCellWidth;
        if (row >= m_rows || column >= m_columns) return;
        setFocus();
        m_clicked(row, column);
    }

private:
    int m_rows, m_columns;
    int m_headerWidth = 0, m_headerHeight = 0;
    const CellRange& m_selection;
    std::function<void(int, int)> m_clicked;
};

// The range buttons in their 3 x 3 pattern, and what each selects from the
// current cell (r, c) of a table with rows x columns cells.
struct RangeButton {
    UINT id;
    int row, column;  // place in the pattern
    CellRange (*range)(int r, int c, int rows, int columns);
};
constexpr RangeButton kRangeButtons[] = {
    {res::kKindRangeColumnId, 0, 0, [](int, int c, int rows, int) { return CellRange{0, rows - 1, c, c}; }},
    {res::kKindRangeColumnDownId, 0, 1, [](int r, int c, int rows, int) { return CellRange{r, rows - 1, c, c}; }},
    {res::kKindRangeColumnUpId, 0, 2, [](int r, int c, int, int) { return CellRange{0, r, c, c}; }},
    {res::kKindRangeAllId, 1, 1, [](int, int, int rows, int columns) { return CellRange{0, rows - 1, 0, columns - 1}; }},
    {res::kKindRangeRowId, 2, 0, [](int r, int, int, int columns) { return CellRange{r, r, 0, columns - 1}; }},
    {res::kKindRangeRowRightId, 2, 1, [](int r, int c, int, int columns) { return CellRange{r, r, c, columns - 1}; }},
    {res::kKindRangeRowLeftId, 2, 2, [](int r, int c, int, int) { return CellRange{r, r, 0, c}; }},
};
// The range buttons are this square (pixels); the group takes this width.
constexpr int kRangeButtonSize = 26;
constexpr int kRangeGroupWidth = 82;
constexpr int kRangeGroupInset = 2;
constexpr int kRangeGroupCaption = 14;

class TableKindBox;
// The open table kind dialog (one at a time), whose grid the windows of the
// class "AttrWnd" show.
TableKindBox* openTableBox = nullptr;

// Dialog 106: the kinds of every cell of a table.
class TableKindBox : public KindDialog {
public:
    TableKindBox(CWnd* parent, TableKindForm& form)
        : KindDialog(res::tableKindBox(), parent, form.tables, form.pick), m_form(form), m_cells(form.cells) {
        openTableBox = this;
    }
    ~TableKindBox() override {
        m_gridWindow.DestroyWindow();
        openTableBox = m_outerBox;
    }

protected:
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        placeGrid();
        placeRangeButtons();
        loadCell(0, 0);
        fillTables();
        return TRUE;
    }
    // "終了": the cells as edited, every kind stored as 0; Escape leaves
    // the form's cells as they were.
    void OnOK() override {
        for (std::size_t i = 0; i < m_cells.size(); i += 2) m_cells[i] = storedKinds(m_cells[i]);
        m_form.cells = m_cells;
        CDialog::OnOK();
    }
    void apply() override {
        for (int r = m_selection.firstRow; r <= m_selection.lastRow; ++r) {
            for (int c = m_selection.firstColumn; c <= m_selection.lastColumn; ++c) {
                const std::size_t at = static_cast<std::size_t>(r * m_form.columns + c) * 2;
                m_cells[at] = m_kinds;
                if ((m_kinds & kKindTable) != 0) m_cells[at + 1] = m_table;
            }
        }
    }

    afx_msg void OnSetAll() { setAndApply(kAllSixKinds); }
    afx_msg void OnClearAll() { setAndApply(0); }
    afx_msg void OnRange(UINT id) {
        const auto* button = std::find_if(std::begin(kRangeButtons), std::end(kRangeButtons),
                                          [&](const RangeButton& b) { return b.id == id; });
        if (button == std::end(kRangeButtons)) return;
        m_selection = button->range(m_row, m_column, m_form.rows, m_form.columns);
        if (m_grid != nullptr) m_grid->redraw();
        apply();
    }

    DECLARE_MESSAGE_MAP()

private:
    void setAndApply(std::int16_t kinds) {
        m_kinds = kinds;
        showKinds();
        apply();
    }
    // A cell made current and the whole selection: its words shown, its
    // table chosen in the list when it names another user table.
    void loadCell(int row, int column) {
        m_row = row;
        m_column = column;
        m_selection = CellRange{row, row, column, column};
        const std::size_t at = static_cast<std::size_t>(row * m_form.columns + column) * 2;
        m_kinds = shownKinds(m_cells[at]);
        const std::int16_t table = m_cells[at + 1];
        if (table > 0 && table != m_table) {
            m_table = table;
            fillTables();
        }
        showKinds();
        SetDlgItemText(res::kKindRowId, std::to_string(row + 1).c_str());
        SetDlgItemText(res::kKindColumnId, std::to_string(column + 1).c_str());
        if (m_grid != nullptr) m_grid->redraw();
    }
    // The grid is a window of the library's class "AttrWnd" in the place
    // the template keeps for it; its procedure gives it the cells.
    void placeGrid() {
        CWnd* place = GetDlgItem(res::kKindGridId);
        if (place == nullptr || place->widget() == nullptr) return;
        CRect rect;
        place->GetWindowRect(&rect);
        CPoint topLeft(rect.left, rect.top), bottomRight(rect.right, rect.bottom);
        ScreenToClient(&topLeft);
        ScreenToClient(&bottomRight);
        place->ShowWindow(SW_HIDE);
        m_gridWindow.Create(res::kKindGridWindowClass, nullptr, WS_CHILD | WS_VISIBLE,
                            CRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y), this, res::kKindGridId);
    }
    void placeRangeButtons() {
        CWnd* group = GetDlgItem(res::kKindRangeGroupId);
        if (group == nullptr || group->widget() == nullptr) return;
        QRect frame = group->widget()->geometry();
        frame.setWidth(kRangeGroupWidth);
        frame.setHeight(std::max(frame.height(), kRangeGroupCaption + 3 * kRangeButtonSize + kRangeGroupInset));
        group->widget()->setGeometry(frame);
        for (const RangeButton& b : kRangeButtons) {
            CWnd* button = GetDlgItem(static_cast<int>(b.id));
            if (button == nullptr || button->widget() == nullptr) continue;
            button->widget()->setGeometry(frame.left() + kRangeGroupInset + b.column * kRangeButtonSize,
                                          frame.top() + kRangeGroupCaption + b.row * kRangeButtonSize,
                                          kRangeButtonSize, kRangeButtonSize);
            button->widget()->raise();
        }
    }

    TableKindForm& m_form;
    std::vector<std::int16_t> m_cells;  // as edited
    AttrGrid* m_grid = nullptr;
    int m_row = 0, m_column = 0;
    CellRange m_selection;
    TableKindBox* m_outerBox = openTableBox;
    // Declared last: the grid's window goes first.
    CWnd m_gridWindow;

public:
    // The grid's window is made: the cells fill it.
    void gridCreated(QWidget& window) {
        m_grid = new AttrGrid(&window, m_form.rows, m_form.columns, m_selection,
                              [this](int row, int column) { loadCell(row, column); });
        m_grid->setGeometry(window.rect());
    }
};

BEGIN_MESSAGE_MAP(TableKindBox, KindDialog)
    ON_BN_CLICKED(res::kKindSetAllId, OnSetAll)
    ON_BN_CLICKED(res::kKindClearAllId, OnClearAll)
    ON_COMMAND_RANGE(res::kKindRangeColumnId, res::kKindRangeRowLeftId, OnRange)
END_MESSAGE_MAP()

}  // namespace

int runAreaKindBox(HWND parent, AreaKindForm* form) {
    AreaKindBox box(CWnd::FromHandle(parent), *form);
    return box.DoModal() == IDOK ? 1 : 0;
}

LRESULT kindGridProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* grid = CWnd::FromHandle(window);
    if (message == WM_CREATE && openTableBox != nullptr && grid != nullptr && grid->widget() != nullptr) {
        openTableBox->gridCreated(*grid->widget());
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

int runTableKindBox(HWND parent, TableKindForm* form) {
    if (form->rows < 1 || form->columns < 1 ||
        form->cells.size() < static_cast<std::size_t>(form->rows * form->columns) * 2)
        return 0;
    TableKindBox box(CWnd::FromHandle(parent), *form);
    return box.DoModal() == IDOK ? 1 : 0;
}

}  // namespace ostrane::onscreen
