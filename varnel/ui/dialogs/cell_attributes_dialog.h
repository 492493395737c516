// The attributes of one table cell: the line kind of each side, given by
// clicking the side in a preview, and the cell's alignments. The opener
// fills the value members, shows the dialog and takes them back after OK;
// the dialog reads and writes no settings.
#pragma once

#include <cstdint>

#include <QDialog>
#include <QRect>

class QButtonGroup;
class QFont;

namespace varnel {

class CCellProp : public QDialog {
public:
    explicit CCellProp(QWidget* parent = nullptr);

    int m_nHorzAlign = -1;  // 0 left, 1 centre, 2 right; -1 none set
    int m_nLineKind = -1;   // the kind a click gives a side (document::BorderStyle)
    int m_nVertAlign = -1;  // 0 top, 1 centre, 2 bottom; -1 none set
    // Border word: one line kind per byte, top, right, bottom, left from
    // the low byte. Split into the four sides when the dialog is shown.
    std::int32_t m_dwBorders = 0;
    int m_nLeft = 0;
    int m_nRight = 0;
    int m_nTop = 0;
    int m_nBottom = 0;
    const QFont* m_pFont = nullptr;  // the opener's font for the sample, or none

    // Shows the dialog modally: QDialog::Accepted after OK.
    int DoModal();
    // The border word of the four sides as they stand.
    std::int32_t BorderWord() const;
    static std::int32_t PackBorders(int top, int right, int bottom, int left);

    // The rectangle whose sides the preview shows, in its coordinates.
    QRect innerRect() const { return m_inner; }
    QWidget* preview() const { return m_preview; }

private:
    class Preview;
    friend class Preview;

    void showEvent(QShowEvent* event) override;
    void accept() override;
    // Reads the buttons back into the value members.
    void readBack();
    // A click in the preview: the side near the point gets the chosen kind.
    void clicked(QPoint point);
    void paintPreview(QWidget& preview);

    QWidget* m_preview = nullptr;
    QButtonGroup* m_kinds = nullptr;
    QButtonGroup* m_horizontal = nullptr;
    QButtonGroup* m_vertical = nullptr;
    QRect m_inner;
    bool m_shown = false;
};

}  // namespace varnel
