// The two dialogs of straightening a page by hand: the spread skew dialog,
// where the user places the column at which the two halves of a spread meet,
// and the modeless manual rotation dialog, beside which the user draws a
// guide line over the picture.
#pragma once

#include <functional>

#include <QDialog>
#include <QImage>

#include "document/packed_dib.h"

class QRadioButton;

namespace varnel {

// "見開き傾き補正": the page at a sixteenth of its size with a vertical
// reference line; OK ("補正実行(&S)") gives the line's column.
class CSkewDlg : public QDialog {
public:
    // The preview is this many times smaller than the page.
    static constexpr int kPreviewDivisor = 16;

    explicit CSkewDlg(QWidget* parent = nullptr);

    // The page before the dialog runs; makes the preview.
    void SetImage(const document::PackedDib& dib, int width, int height);
    const QImage& preview() const { return m_preview; }
    // x of the reference line in preview pixels; starts in the middle.
    int m_nRefX = 0;
    // The line's column in page pixels.
    int pageColumn() const { return m_nRefX * kPreviewDivisor; }
    // Places the reference line where the user clicked the preview (preview
    // pixels); a point outside the preview leaves it where it was.
    void placeReference(int x, int y);
    // The green line that follows the pointer; x 0 hides it.
    int trackingX() const { return m_trackX; }
    void trackPointer(int x, int y);

private:
    class Preview;

    QImage m_preview;
    Preview* m_previewWidget = nullptr;
    int m_trackX = 0;
};

// "画像の傾き補正": modeless, over the picture. OK ("実行") asks rotate;
// when that fails the dialog stays open. OK after a rotation and Cancel
// call ended and close the dialog.
class CManulRotDlg : public QDialog {
public:
    CManulRotDlg(QWidget* parent, std::function<bool()> rotate, std::function<void()> ended);

    // Checks "垂直線(&V)" when vertical is not 0, else "水平線(&H)".
    void SetDirection(int vertical);
    // True when the guide stands for the vertical.
    bool IsVertical() const;

    void accept() override;
    void reject() override;

private:
    QRadioButton* m_horizontal = nullptr;
    QRadioButton* m_vertical = nullptr;
    std::function<bool()> m_rotate;
    std::function<void()> m_ended;
};

}  // namespace varnel
