/*
 * Runs a modal dialog that shows a table of two-byte character codes and lets the user mark which
 * are targets. CharKindBox sets up its controls by the form's mode and puts a CharGrid in place of
 * two template frames. Both work on the caller's CharKindForm by reference, so edits land in it at
 * once and Cancel does not take them back. A grid click changes the form and then calls back into
 * the box, which refreshes its buttons; the form's callbacks load, check and accept tables.
 */
#include "api/screen/screen_char_kinds.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWidget>
#include <algorithm>
#include <functional>

#include "afxmsgmap.h"
#include "afxwin.h"
#include "codepage.h"  // for win::sjisToUtf8
#include "controls.h"  // for CComboBox
#include "res/ostrane_resources.h"

namespace ostrane::onscreen {

namespace {

// A code's index in the form's targets is the code minus kFirstCode, so targets needs an entry for
// each code up to kLastCode, 26982 in all.
constexpr int kFirstCode = 0x8140;
constexpr int kLastCode = 0xEAA5;
constexpr int kColumns = 16;
// The codes span 0x6965 (26981) steps; divided by 16 that is 1686, plus one gives 1687 rows, the
// last one partly filled.
constexpr int kRows = (kLastCode - kFirstCode) / kColumns + 1;
// Codes of this range are not characters of the set: their cells stay empty.
constexpr int kGapFirst = 0xA000;
constexpr int kGapLast = 0xE03F;
// The shade of a code that is not a target.
const QColor kShade(191, 191, 191);

// The grid of every code, 16 a row, with the rows' first codes at its left:
// a click inverts a code, a Shift-click every code from the last one clicked.
class CharGrid : public QWidget {
public:
    CharGrid(QWidget* parent, CharKindForm& form, int headerWidth, std::function<void()> clicked)
        : QWidget(parent), m_form(form), m_headerWidth(headerWidth), m_clicked(std::move(clicked)) {
        setObjectName("charKindGrid");
        m_bar = new QScrollBar(Qt::Vertical, this);
        QObject::connect(m_bar, &QScrollBar::valueChanged, this, [this] { update(); });
    }
    // Fits square cells into the area and shrinks the widget to whole cells. Example: an area of
    // 400 x 300 with a header of 40 and a bar of 16 gives cells of 344 / 16 = 21, 14 visible rows
    // and a widget of 392 x 294. The lower limits of 1 prevent a division by zero in a tiny area.
    void layOut(const QRect& area) {
        const int barWidth = m_bar->sizeHint().width();
        m_cell = std::max(1, (area.width() - m_headerWidth - barWidth) / kColumns);
        const int visibleRows = std::max(1, area.height() / m_cell);
        setGeometry(area.x(), area.y(), m_headerWidth + kColumns * m_cell + barWidth, visibleRows * m_cell);
        m_bar->setGeometry(m_headerWidth + kColumns * m_cell, 0, barWidth, visibleRows * m_cell);
        // The largest value puts the last row at the bottom: with 14 visible rows it is 1673.
        m_bar->setRange(0, kRows - visibleRows);
        m_bar->setPageStep(visibleRows);
        m_visibleRows = visibleRows;
    }
    void toTop() {
        // Forgets the last click, so a Shift-click in a newly loaded table does not extend from a
        // cell of the previous one.
        m_anchor = -1;
        m_bar->setValue(0);
        // Needed because setValue emits no signal when the bar is already at 0, although the
        // targets may have changed.
        update();
    }
    void setClickable(bool clickable) { m_clickable = clickable; }
    // The code's cell in widget coordinates (empty when scrolled away).
    QRect cellOf(int code) const {
        // Example: 0x8163 is 35 past the first code, so it lies in row 2, column 3 of the
        // unscrolled grid.
        const int row = (code - kFirstCode) / kColumns - m_bar->value();
        if (row < 0 || row >= m_visibleRows) return {};
        return {m_headerWidth + (code - kFirstCode) % kColumns * m_cell, row * m_cell, m_cell, m_cell};
    }
    // The bar limits the value to its range, so a code near the end appears below the top row.
    void scrollToCode(int code) { m_bar->setValue((code - kFirstCode) / kColumns); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(QRect(0, 0, m_headerWidth + kColumns * m_cell, m_visibleRows * m_cell), Qt::white);
        QFont character = font();
        // A cell of 30 pixels gives characters of 24 and row headers of 16; the minimum of 1 is
        // there because a pixel size must be positive.
        character.setPixelSize(std::max(1, m_cell * 4 / 5));
        character.setBold(true);
        QFont header = font();
        header.setPixelSize(std::max(1, m_cell * 8 / 15));
        for (int row = 0; row < m_visibleRows; ++row) {
            const int first = kFirstCode + (m_bar->value() + row) * kColumns;
            if (first > kLastCode) break;
            p.setFont(header);
            p.setPen(Qt::black);
            p.drawText(QRect(0, row * m_cell, m_headerWidth - 2, m_cell), Qt::AlignRight | Qt::AlignVCenter,
                       QString::asprintf("%.4x", first));
            p.setFont(character);
            // The last row begins at 0xEAA0 and stops after six cells, at 0xEAA5; this bound also
            // keeps the index inside targets.
            for (int column = 0; column < kColumns && first + column <= kLastCode; ++column) {
                const int code = first + column;
                const QRect cell = cellOf(code);
                if (m_form.targets[static_cast<std::size_t>(code - kFirstCode)] == 0) p.fillRect(cell, kShade);
                if (code < kGapFirst || code > kGapLast) {
                    // Splits the code into lead and trail byte, as 0x889F into 0x88 and 0x9F,
                    // ended by a zero for the conversion.
                    const char bytes[] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF), 0};
                    p.drawText(cell, Qt::AlignCenter, QString::fromStdString(win::sjisToUtf8(bytes)));
                }
                // The first code is crossed out, as it can never be a target.
                if (code == kFirstCode) {
                    p.drawLine(cell.topLeft(), cell.bottomRight());
                    p.drawLine(cell.topRight(), cell.bottomLeft());
                }
            }
        }
        // The lines come last so that the shaded cells do not cover them; the loops include the
        // end value to close the right and bottom edges.
        p.setPen(Qt::gray);
        for (int row = 0; row <= m_visibleRows; ++row)
            p.drawLine(m_headerWidth, row * m_cell, m_headerWidth + kColumns * m_cell, row * m_cell);
        for (int column = 0; column <= kColumns; ++column)
            p.drawLine(m_headerWidth + column * m_cell, 0, m_headerWidth + column * m_cell, m_visibleRows * m_cell);
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (!m_clickable || event->button() != Qt::LeftButton) return;
        const QPoint at = event->position().toPoint();
        if (at.x() < m_headerWidth || at.x() >= m_headerWidth + kColumns * m_cell || at.y() < 0) return;
        // Example: with a header of 40, cells of 20 and the bar at 2, a click at (105, 30) falls
        // in row 3, column 3, which is 0x8140 + 51 = 0x8173.
        const int code = kFirstCode + (m_bar->value() + at.y() / m_cell) * kColumns + (at.x() - m_headerWidth) / m_cell;
        // Since the first code is refused here, it never becomes the anchor or the end of a range,
        // so no Shift-click can invert it either.
        if (code == kFirstCode || code > kLastCode) return;
        auto invert = [this](int c) {
            auto& target = m_form.targets[static_cast<std::size_t>(c - kFirstCode)];
            target = target == 0 ? 1 : 0;
        };
        if ((event->modifiers() & Qt::ShiftModifier) != 0 && m_anchor >= 0) {
            // From the last code clicked, which that click inverted already.
            const int step = code >= m_anchor ? 1 : -1;
            // On the anchor itself the loop below runs zero times, so the code is inverted here.
            if (code == m_anchor) invert(code);
            // Example: with the anchor at 0x8145, a Shift-click on 0x8148 inverts 0x8146 to
            // 0x8148, and one on 0x8142 inverts 0x8144 down to 0x8142.
            for (int c = m_anchor + step; c != code + step; c += step) invert(c);
        } else {
            invert(code);
        }
        m_anchor = code;
        m_form.changed = true;
        update();
        m_clicked();
    }
    void wheelEvent(QWheelEvent* event) override {
        // A usual wheel notch reports 120, which scrolls three rows.
        m_bar->setValue(m_bar->value() - event->angleDelta().y() / 40);
    }

private:
    CharKindForm& m_form;
    int m_headerWidth;
    std::function<void()> m_clicked;
    QScrollBar* m_bar = nullptr;
    int m_cell = 1;
    int m_visibleRows = 1;
    int m_anchor = -1;
    bool m_clickable = false;
};

class CharKindBox : public CDialog {
public:
    CharKindBox(CWnd* parent, CharKindForm& form) : CDialog(res::charKindBox(), parent), m_form(form) {}

protected:
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        SetWindowText(m_form.caption.c_str());
        SetDlgItemText(IDOK, m_form.okText.c_str());
        const bool registering = m_form.mode == CharKindDialogMode::Register;
        // In modes other than Register and Modify the grid ignores clicks and the three fill
        // buttons are hidden.
        const bool editing = registering || m_form.mode == CharKindDialogMode::Modify;
        show(res::kCharKindTitlesId, !registering);
        show(res::kCharKindTitleId, registering);
        for (const UINT id : {res::kCharKindNoneId, res::kCharKindAllId, res::kCharKindDefaultsId}) show(id, editing);
        makeGrid(editing);
        if (auto* list = titles()) {
            for (const CharKindForm::Item& item : m_form.items) list->AddString(item.title.c_str());
            list->SetCurSel(m_form.chosen);
        }
        if (registering) {
            SetDlgItemText(res::kCharKindTitleId, m_form.title.c_str());
            enable(res::kCharKindDefaultsId, false);
            if (auto* edit = static_cast<CEdit*>(GetDlgItem(res::kCharKindTitleId))) {
                edit->SetSel(0, -1);
                edit->SetFocus();
            }
        }
        updateOk();
        // FALSE tells the framework that the focus was set here, so it does not move it from the
        // title field.
        return registering ? FALSE : TRUE;
    }
    void OnOK() override {
        // The title is read first so that accept sees the current text. If accept returns false,
        // the dialog stays open.
        take();
        if (m_form.accept == nullptr || m_form.accept(m_form, GetSafeHwnd())) CDialog::OnOK();
    }
    afx_msg void OnChosen() {
        CComboBox* list = titles();
        if (list == nullptr) return;
        CString text;
        list->GetLBText(list->GetCurSel(), text);
        // The entry is found by its text, not by its list position; among equal titles the first
        // item is taken.
        const auto at = std::find_if(m_form.items.begin(), m_form.items.end(),
                                     [&](const CharKindForm::Item& i) { return i.title == static_cast<const char*>(text); });
        if (at == m_form.items.end() || at - m_form.items.begin() == m_form.chosen) return;
        // leave can refuse the change; the list then goes back to the title of the table still
        // loaded.
        if (m_form.leave != nullptr && !m_form.leave(m_form, GetSafeHwnd())) {
            list->SetCurSel(list->FindStringExact(-1, m_form.title.c_str()));
            return;
        }
        // Set before load runs, so that load finds the new index in the form.
        m_form.chosen = static_cast<int>(at - m_form.items.begin());
        if (m_form.load != nullptr) m_form.load(m_form);
        m_grid->toTop();
        updateOk();
    }
    afx_msg void OnTitleEdited() {
        take();
        updateOk();
    }
    afx_msg void OnNone() { fill(res::kCharKindNoneId, [this] { std::fill(m_form.targets.begin(), m_form.targets.end(), 0); }); }
    afx_msg void OnAll() {
        fill(res::kCharKindAllId, [this] {
            std::fill(m_form.targets.begin(), m_form.targets.end(), 1);
            m_form.targets.front() = 0;  // code 0x8140 is never a target
        });
    }
    afx_msg void OnDefaults() {
        fill(res::kCharKindDefaultsId, [this] {
            if (m_form.defaults != nullptr) m_form.defaults(m_form);
        });
    }

    DECLARE_MESSAGE_MAP()

private:
    CComboBox* titles() { return static_cast<CComboBox*>(GetDlgItem(res::kCharKindTitlesId)); }
    void show(UINT id, bool visible) {
        if (CWnd* w = GetDlgItem(static_cast<int>(id))) w->ShowWindow(visible ? SW_SHOW : SW_HIDE);
    }
    void enable(UINT id, bool enabled) {
        if (CWnd* w = GetDlgItem(static_cast<int>(id))) w->EnableWindow(enabled ? TRUE : FALSE);
    }
    // The grid takes the place of the header and grid frames.
    void makeGrid(bool clickable) {
        // Without both frames no grid is made and m_grid stays null, which fill checks for.
        CWnd* frame = GetDlgItem(res::kCharKindGridId);
        CWnd* headers = GetDlgItem(res::kCharKindHeadersId);
        if (frame == nullptr || headers == nullptr || frame->widget() == nullptr) return;
        QWidget* headerWidget = headers->widget();
        const QRect area = frame->widget()->geometry().united(headerWidget->geometry());
        // The parent widget owns the grid, so the box does not delete it. After a click the
        // targets may match none of the three fills, so all three buttons become usable again.
        m_grid = new CharGrid(frame->widget()->parentWidget(), m_form, headerWidget->width(), [this] {
            for (const UINT id : {res::kCharKindNoneId, res::kCharKindAllId, res::kCharKindDefaultsId}) enable(id, true);
            updateOk();
        });
        m_grid->setClickable(clickable);
        frame->ShowWindow(SW_HIDE);
        headers->ShowWindow(SW_HIDE);
        m_grid->layOut(area);
        m_grid->show();
    }
    // Applies one of the three fills and disables its button, as pressing it again would change
    // nothing; the other two are enabled.
    void fill(UINT button, const std::function<void()>& change) {
        change();
        for (const UINT id : {res::kCharKindNoneId, res::kCharKindAllId, res::kCharKindDefaultsId}) enable(id, id != button);
        if (m_grid != nullptr) m_grid->update();
    }
    void take() {
        // In the other modes the title belongs to the loaded table and must not be replaced by the
        // hidden field's text.
        if (m_form.mode != CharKindDialogMode::Register) return;
        CString title;
        GetDlgItemText(res::kCharKindTitleId, title);
        m_form.title = static_cast<const char*>(title);
    }
    void updateOk() { enable(IDOK, !m_form.title.empty()); }

    CharKindForm& m_form;
    CharGrid* m_grid = nullptr;
};

BEGIN_MESSAGE_MAP(CharKindBox, CDialog)
    ON_CBN_SELCHANGE(res::kCharKindTitlesId, OnChosen)
    ON_EN_CHANGE(res::kCharKindTitleId, OnTitleEdited)
    ON_BN_CLICKED(res::kCharKindNoneId, OnNone)
    ON_BN_CLICKED(res::kCharKindAllId, OnAll)
    ON_BN_CLICKED(res::kCharKindDefaultsId, OnDefaults)
END_MESSAGE_MAP()

}  // namespace

// The form must not be null and must outlive the call. Returns 1 for OK and 0 for any other
// ending, including a dialog that could not be made.
int runCharKindBox(HWND parent, CharKindForm* form) {
    CharKindBox box(CWnd::FromHandle(parent), *form);
    return box.DoModal() == IDOK ? 1 : 0;
}

}  // namespace ostrane::onscreen
