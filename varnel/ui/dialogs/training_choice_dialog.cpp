#include "ui/dialogs/training_choice_dialog.h"

#include <QFont>
#include <QImage>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPalette>
#include <QWidget>

#include "res/program_resources.h"  // for kIddTrainingChoice
#include "ui/color_ref.h"           // for QColorOfColorRef

namespace varnel {
namespace {

// The dialog's height: this many eighths of the horizontal dialog base
// unit (pixels), whatever the template says.
constexpr int kHeightEighthsOfBaseUnit = 260;
// Half of that in horizontal dialog units, so that MapDialogRect rounds
// the height as the base-unit arithmetic does.
constexpr int kHeightDialogUnits = kHeightEighthsOfBaseUnit / 2;

// Text colours: the warning-like note on where to start the training
// later in orange-red, the note under the training choice in black, the
// rest in dark green.
constexpr COLORREF kStartNoteColour = RGB(255, 64, 0);
constexpr COLORREF kTrainingNoteColour = RGB(0, 0, 0);
constexpr COLORREF kLeadColour = RGB(0, 64, 0);

// The background: pale paper fading to a light green at the bottom, with a
// dark green band down the left edge.
constexpr int kBandWidth = 6;
QImage backgroundPicture() {
    QImage image(COcrTrainingDlg::kBackgroundSide, COcrTrainingDlg::kBackgroundSide, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient paper(0, 0, 0, COcrTrainingDlg::kBackgroundSide);
    paper.setColorAt(0, QColor(255, 255, 252));
    paper.setColorAt(1, QColor(220, 238, 222));
    painter.fillRect(image.rect(), paper);
    painter.fillRect(0, 0, kBandWidth, COcrTrainingDlg::kBackgroundSide, QColorOfColorRef(kLeadColour));
    return image;
}

}  // namespace

BEGIN_MESSAGE_MAP(COcrTrainingDlg, CDialog)
    ON_WM_PAINT()
    ON_BN_CLICKED(kIdcGuidedTraining, OnGuidedTraining)
    ON_BN_CLICKED(kIdcStartAtOnce, OnStartAtOnce)
END_MESSAGE_MAP()

COcrTrainingDlg::COcrTrainingDlg(CWnd* parent) : CDialog(kIddTrainingChoice, parent) {
    m_background.setImage(backgroundPicture());
}

BOOL COcrTrainingDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The height follows the base unit, keeping the place and the width.
    CRect height(0, 0, kHeightDialogUnits, 0);
    MapDialogRect(height);
    CRect client;
    GetClientRect(client);
    widget()->setFixedSize(client.Width(), height.Width());
    // All texts and both buttons in a bold copy of the lead text's font.
    if (CWnd* lead = GetDlgItem(kIdcTrainingLead)) {
        QFont bold = lead->widget()->font();
        bold.setWeight(QFont::Bold);
        for (const UINT id : {kIdcTrainingLead, kIdcTrainingNote, kIdcStartLead, kIdcStartNote, kIdcGuidedTraining,
                              kIdcStartAtOnce})
            if (CWnd* control = GetDlgItem(static_cast<int>(id))) control->widget()->setFont(bold);
    }
    colourStatic(kIdcStartNote, kStartNoteColour);
    colourStatic(kIdcTrainingNote, kTrainingNoteColour);
    colourStatic(kIdcTrainingLead, kLeadColour);
    colourStatic(kIdcStartLead, kLeadColour);
    // The first control holds the focus, so Return or Space at once takes
    // the training.
    if (CWnd* first = GetDlgItem(kIdcGuidedTraining)) first->SetFocus();
    return TRUE;
}

void COcrTrainingDlg::colourStatic(UINT id, COLORREF colour) {
    CWnd* control = GetDlgItem(static_cast<int>(id));
    auto* label = control != nullptr ? qobject_cast<QLabel*>(control->widget()) : nullptr;
    if (label == nullptr) return;
    // No background of its own: the picture shows through.
    label->setAutoFillBackground(false);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColorOfColorRef(colour));
    label->setPalette(palette);
}

void COcrTrainingDlg::OnPaint() {
    CPaintDC dc(this);
    CDC picture;
    picture.CreateCompatibleDC(&dc);
    picture.SelectObject(&m_background);
    dc.BitBlt(0, 0, kBackgroundSide, kBackgroundSide, &picture, 0, 0, SRCCOPY);
}

void COcrTrainingDlg::OnGuidedTraining() {
    m_choice = TrainingChoice::kGuidedTraining;
    EndDialog(IDOK);
}

void COcrTrainingDlg::OnStartAtOnce() {
    m_choice = TrainingChoice::kStartAtOnce;
    EndDialog(IDOK);
}

}  // namespace varnel
