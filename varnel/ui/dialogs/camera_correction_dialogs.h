// The two geometric corrections of a photographed page: "長方形補整", which
// turns a page photographed at an angle back into a rectangle from four
// corners the user can drag, and "樽型補整", which removes the barrel or
// pincushion distortion of the lens with a strength slider. Both show the
// page before and after beside each other at a chosen scale.
#pragma once

#include <array>

#include <QDialog>
#include <QImage>
#include <QPoint>

#include "document/packed_dib.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QSlider;

namespace varnel {

// The shared frame: the source and result previews, their scroll bars, the
// scale list and the grid check box, with the scale and offsets of both.
class CameraCorrectionDialog : public QDialog {
public:
    // The page to correct; the dialog reads it and keeps its own result.
    void SetImage(const document::PackedDib& dib);
    // The grid over the result (a remembered setting of the caller).
    void SetGrid(bool on);
    bool grid() const;
    // Set once a correction succeeded; the result is then the caller's.
    bool changed() const { return m_changed; }
    document::PackedDib takeResult();

    double scale() const { return m_scale; }
    QPoint offset() const { return m_offset; }
    // The scale list's entry: 0 fits the page, 1..10 are 10 % .. 100 %.
    void chooseScale(int entry);
    // Image pixel of a point in the source preview's client coordinates.
    QPoint imagePoint(QPoint previewPoint) const;
    QPoint previewPoint(QPoint imagePoint) const;

    class Preview;

protected:
    CameraCorrectionDialog(QWidget* parent, const char* title, int border);
    // The result is replaced by a successful correction.
    void takeCorrection(document::PackedDib result);
    // Builds the controls below the previews (the dialog's own), then OK and
    // Cancel. OK starts disabled.
    void finishLayout(QWidget* controls);
    void enableOk(bool on);
    QWidget* sourcePreview() const;
    // Source preview events: the subclasses' corner handles.
    virtual void paintSourceOverlay(class QPainter&) {}
    virtual void sourcePressed(QPoint) {}
    virtual void sourceMoved(QPoint) {}
    virtual void sourceReleased() {}

    document::PackedDib m_input;
    int m_width = 0;
    int m_height = 0;

private:
    void preparePreviews();
    void scrolled();

    QImage m_inputImage;
    QImage m_resultImage;
    document::PackedDib m_result;
    bool m_changed = false;
    double m_scale = 1.0;
    QPoint m_offset;
    int m_border = 0;
    Preview* m_source = nullptr;
    Preview* m_target = nullptr;
    QScrollBar* m_horizontal = nullptr;
    QScrollBar* m_vertical = nullptr;
    QComboBox* m_scaleList = nullptr;
    QCheckBox* m_gridBox = nullptr;
    QPushButton* m_ok = nullptr;
};

// "長方形補整": the corners start where the perspective library finds the
// page; "補正(&C)" straightens the quadrilateral (cropped to it with
// "クリッピング") and OK hands the result over.
class CImageCorRect : public CameraCorrectionDialog {
public:
    explicit CImageCorRect(QWidget* parent = nullptr);

    void SetImage(const document::PackedDib& dib);
    void SetClip(bool on);
    bool clip() const;

    using Corners = std::array<QPoint, 4>;  // top-left, top-right, bottom-right, bottom-left
    const Corners& corners() const { return m_corners; }
    // The corner within reach of an image point (squared distance below
    // 100 / scale image pixels; the first of equally near ones), or -1.
    int FindNearestCorner(QPoint image) const;
    // Moves a corner to an image point inside the image; outside is ignored.
    void moveCorner(int index, QPoint image);
    // "補正(&C)": straightens the input from the corners; false leaves the
    // previous result.
    bool Correct();

protected:
    void paintSourceOverlay(QPainter& painter) override;
    void sourcePressed(QPoint point) override;
    void sourceMoved(QPoint point) override;
    void sourceReleased() override { m_dragged = -1; }

private:
    Corners m_corners;
    int m_dragged = -1;
    QCheckBox* m_clipBox = nullptr;
};

// "樽型補整": every change of the strength (-10..10) corrects the whole
// input with the strength over the region (the whole page).
class CImageCorrection : public CameraCorrectionDialog {
public:
    explicit CImageCorrection(QWidget* parent = nullptr);

    void SetImage(const document::PackedDib& dib);
    int strength() const { return m_strength; }
    // The slider's new position: corrects when it differs from the last.
    void setStrength(int value);

private:
    int m_strength = 0;
    QSlider* m_slider = nullptr;
    QLineEdit* m_value = nullptr;
};

}  // namespace varnel
