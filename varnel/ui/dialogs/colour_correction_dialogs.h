// The two hand corrections of a page image that show the page before and
// after beside each other at one zoom: "手動補整" (contrast, brightness,
// saturation, hue, the three colour channels, sharpness and noise) and
// "手ぶれ・ピンぼけ補整" (camera shake and defocus). Both work on the whole
// page at full resolution; the previews only scale what they show.
#pragma once

#include <functional>

#include <QDialog>
#include <QImage>
#include <QPoint>

#include "document/manual_corrections.h"  // for ColourAdjustments, ShakeValues
#include "document/packed_dib.h"

class QLabel;
class QPushButton;
class QSlider;

namespace varnel {

// The frame both share: the "処理前" and "処理後" previews, the zoom
// buttons "+", "-", "100%表示" and "フィット表示", "初期値に戻す", OK and
// キャンセル. The previews scroll together: dragged with the mouse or by
// the wheel once the page is larger than they are.
class BeforeAfterDialog : public QDialog {
public:
    // Shows a message to the user (the caller's message box).
    using Tell = std::function<void(const char*)>;

    // After OK: the corrected page, the caller's to keep.
    document::PackedDib takeResult() { return std::move(m_result); }

    // The after preview shows a correction (not the page as it came).
    bool showsCorrection() const { return !m_after.empty(); }
    double zoom() const { return m_zoom; }
    double fitScale() const { return m_fitScale; }
    bool fitMode() const { return m_fitMode; }
    QPoint offset() const { return m_offset; }
    // The zoom that "+" and "-" step to from a zoom: "+" takes the next of
    // 25, 50, 75 and 100 % (none at 100 % or above); "-" the one below,
    // and from 25 % the fit when that is smaller still. 0: no step.
    static double zoomInStep(double zoom);
    static double zoomOutStep(double zoom, double fitScale);

    class Preview;

protected:
    BeforeAfterDialog(QWidget* parent, const char* title, Tell tell);
    // Reads the page into both previews at the fit; false when it cannot be read.
    bool setupPreviews(const document::PackedDib& dib);
    // The dialog's own controls go between the previews and the buttons.
    void finishLayout(QWidget* controls);
    void enableOk(bool on);
    // The after preview shows a correction, or the page as it came.
    void showAfter(document::PackedDib corrected);
    void showUncorrected();
    virtual void resetValues() = 0;
    void accept() override;

    document::PackedDib m_before;
    int m_width = 0;
    int m_height = 0;
    int m_bitsPerPixel = 0;
    Tell m_tell;

private:
    void changeZoom(double zoom, bool fit);
    void updateZoomButtons();
    void scrollTo(QPoint offset);
    friend class Preview;

    QImage m_beforeImage;
    QImage m_afterImage;
    document::PackedDib m_after;  // empty while the after preview shows the page as it came
    document::PackedDib m_result;
    double m_fitScale = 1.0;
    double m_zoom = 1.0;
    bool m_fitMode = true;
    QPoint m_offset;
    Preview* m_beforePreview = nullptr;
    Preview* m_afterPreview = nullptr;
    QPushButton* m_zoomIn = nullptr;
    QPushButton* m_zoomOut = nullptr;
    QPushButton* m_actualSize = nullptr;
    QPushButton* m_fit = nullptr;
    QPushButton* m_ok = nullptr;
};

// "手動補整": nine sliders; each released slider or step applies all nine
// values to the page as it came.
class CDlgModifyManual : public BeforeAfterDialog {
public:
    CDlgModifyManual(QWidget* parent, Tell tell);
    // Reads the page; false (after the message) for a page under 8 bits.
    bool SetImage(const document::PackedDib& dib);
    const document::ColourAdjustments& values() const { return m_values; }
    // A slider's new position, as a released thumb or a step gives it.
    void moveSlider(int index, int position);

    // The sliders in the order their changes are looked for.
    enum Slider { kContrast, kBrightness, kSaturation, kSharpness, kHue, kRed, kGreen, kBlue, kNoise, kSliderCount };

protected:
    void resetValues() override;

private:
    void apply();

    QSlider* m_sliders[kSliderCount] = {};
    int m_positions[kSliderCount] = {};
    document::ColourAdjustments m_values;
};

// "手ぶれ・ピンぼけ補整": analyses the page when it opens (the dialog ends
// when that fails), then restores it with the slider values around the
// analysis; each slider change starts one run.
class CDlgModifyTebure : public BeforeAfterDialog {
public:
    CDlgModifyTebure(QWidget* parent, Tell tell);
    // Reads the page; false (after the message) for a page not of 24 bits.
    bool SetImage(const document::PackedDib& dib);
    // Analyses the page, then runs the dialog; rejected at once when the
    // analysis fails or is stopped.
    int exec() override;

    enum Slider { kShake, kDirection, kDefocus, kStrength, kSliderCount };
    const document::ShakeValues& analysis() const { return m_analysis; }
    // The library's values of the current slider positions.
    document::ShakeValues libraryValues() const;
    int position(Slider slider) const { return m_current[slider]; }
    bool busy() const { return m_busy; }
    // The assessment shown under "手ぶれ・ピンぼけ情報".
    QString assessment() const;

protected:
    void resetValues() override;

private:
    void sliderMoved();
    void runCorrection(bool opening);
    void setSliders(const int (&positions)[kSliderCount]);
    void showDirection();

    QSlider* m_sliders[kSliderCount] = {};
    QLabel* m_direction = nullptr;
    QLabel* m_assessment = nullptr;
    int m_current[kSliderCount] = {};
    int m_previous[kSliderCount] = {};
    document::ShakeValues m_analysis;
    bool m_busy = false;
};

}  // namespace varnel
