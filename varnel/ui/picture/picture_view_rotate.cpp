// The picture view's turns and straightenings of the page: the layout
// library transforms its own page and the view's copy together, and the
// view takes the result as the page's new image. Also the manual rotation,
// in which the user draws a guide line that is to become level or upright.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>

#include <QMouseEvent>
#include <QPainter>

#include "base/settings_keys.h"
#include "base/vocabulary.h"               // for kBusyManualRotation
#include "document/dib_pict.h"            // for ConvertDibToPict, CreateDibFromPict
#include "ui/dialogs/rotation_dialogs.h"  // for CManulRotDlg, CSkewDlg
#include "ui/picture/picture_view.h"
#include "ui/picture/picture_view_host.h"
#include "ui/picture/picture_view_modes.h"
#include "ui/picture/wait_cursor.h"

namespace varnel::picture {

namespace {

constexpr int kLibraryOutOfMemory = -111;
// A guide steeper than this many degrees is taken for a mistake, not a skew.
constexpr double kSteepestGuide = 20.0;
constexpr char kTextNoSkew[] = "傾きがありません。";
constexpr char kTextSkewTooLarge[] = "傾きが大きすぎます。";
constexpr char kTextNoMemory[] = "メモリが不足しています。";

enum GuideState : int { kGuideNone = 0, kGuideStarted = 1, kGuideDrawn = 2 };

bool isTurn(int op) { return op == kOpTurnLeft || op == kOpTurnRight || op == kOpTurnHalf; }

int turnedDegrees(int op) {
    switch (op) {
    case kOpTurnLeft: return 270;
    case kOpTurnRight: return 90;
    case kOpTurnHalf: return 180;
    default: return 0;
    }
}

}  // namespace

int COcrDwView::TransformPageImage(int op, CPICT_INFO* picture, int value) {
    if (op < kOpTurnLeft || op > kOpStraightenSpread) return -1;
    int angle = 0;
    if (op == kOpRotateByLine) {
        double degrees = 0;
        if (!angleOfGuideLine(degrees)) return -1;
        // The library turns by whole degrees.
        angle = static_cast<int>(std::lround(degrees));
    }
    // The edit selection is exclusive at its right and bottom; the library's
    // rectangle is inclusive.
    const RECT selection = GetEditSelectionRect();
    const RECT inclusive{selection.left, selection.top, selection.right - 1, selection.bottom - 1};
    const bool hasSelection = selection.right > selection.left && selection.bottom > selection.top;
    if (op == kOpStraightenSelection && !hasSelection) return -1;
    // Without a column the user places it on a preview of the page.
    if (op == kOpStraightenSpreadAt && value <= 0) {
        CSkewDlg dialog(this);
        dialog.SetImage(*m_dib, m_imageWidth, m_imageHeight);
        if (dialog.exec() != QDialog::Accepted) return -1;
        value = dialog.pageColumn();
    }
    WaitCursor wait;
    const int result = m_host.rotatePageImage(op, picture, op == kOpStraightenSelection ? &inclusive : nullptr,
                                              op == kOpStraightenSpreadAt ? value : 0, &angle);
    if (result >= 0) return turnedDegrees(op);
    // A straightening that found nothing to measure says so; anything else
    // is the library running out of memory.
    m_host.showMessage(result == kLibraryOutOfMemory || isTurn(op) ? kTextNoMemory : kTextNoSkew);
    return -1;
}

int COcrDwView::ApplyImageOperation(int op, int value) {
    closePropBar();
    if (m_dib == nullptr || m_dib->empty()) return 0;
    document::ScopedPict picture;
    if (document::ConvertDibToPict(*m_dib, &picture) != 1) return 0;
    const int turned = TransformPageImage(op, &picture, value);
    if (turned < 0) return 0;
    document::PackedDib dib = document::CreateDibFromPict(&picture);
    if (dib.empty()) return 0;
    document::PackedDib before = pageDib();
    // A straightening that found the page straight left it as it was: the
    // user is told, and the page keeps its image and areas.
    if (turned == 0 && std::ranges::equal(std::span(dib.data(), dib.byteSize()), std::span(before.data(), before.byteSize()))) {
        m_host.showMessage(kTextNoSkew);
        return 0;
    }
    if (!ReplacePageImage(std::move(dib))) return 0;
    // A turn is undone by turning back; a straightening by the old image.
    if (turned != 0) {
        m_modes->editTool.DiscardUndoImage();
    } else {
        m_modes->editTool.TakeUndoImage(std::move(before));
    }
    // The selection and the areas were placed on the old image.
    m_modes->editTool.ClearSelection();
    ResetAreas(0);
    m_host.storeCurrentLayout();
    m_host.pageImageTransformed();
    m_modes->editTool.clearEdited();
    viewport()->update();
    return 1;
}

int COcrDwView::AutoRotatePage() {
    if (m_dib == nullptr || m_dib->empty()) return -1;
    const int turn = m_host.pageOrientation();
    // The library's turn by 90 counter-clockwise is the right turn's
    // operation (its rotation by 90), by 270 the left turn's.
    int operation = 0;
    switch (turn) {
        case 0: return 0;
        case 90: operation = kOpTurnRight; break;
        case 180: operation = kOpTurnHalf; break;
        case 270: operation = kOpTurnLeft; break;
        default: return -1;
    }
    return ApplyImageOperation(operation) == 1 ? turn : -1;
}

// ---- Manual rotation --------------------------------------------------------------------

void COcrDwView::BeginManualRotation() {
    if (m_rotationDialog != nullptr && m_rotationDialog->isVisible()) return;
    if (m_rotationDialog == nullptr) {
        m_rotationDialog = new CManulRotDlg(
            this, [this] { return ApplyImageOperation(kOpRotateByLine) == 1; }, [this] { EndManualRotation(); });
    }
    m_rotationDialog->SetDirection(m_host.setting(keys::kRotationBaseline, 0));
    m_lineState = kGuideNone;
    m_lineStart = m_lineEnd = QPoint();
    m_host.setBusyMode(kBusyManualRotation);
    m_rotationDialog->show();
}

void COcrDwView::EndManualRotation() {
    m_lineState = kGuideNone;
    if (m_host.busyMode() == kBusyManualRotation) m_host.setBusyMode(0);
    SetPointerMode(kPointerNone);
    viewport()->update();
}

CManulRotDlg* COcrDwView::manualRotationDialog() const {
    return m_rotationDialog != nullptr && m_rotationDialog->isVisible() ? m_rotationDialog.data() : nullptr;
}

bool COcrDwView::angleOfGuideLine(double& degrees) {
    const bool vertical = manualRotationDialog() != nullptr && manualRotationDialog()->IsVertical();
    // Differences as the stored guide keeps them: 16-bit.
    const auto difference = [](int a, int b) { return static_cast<std::int16_t>(a - b); };
    int across = 0;
    int along = 0;
    if (vertical) {
        across = difference(m_lineEnd.x(), m_lineStart.x());
        along = difference(m_lineStart.y(), m_lineEnd.y());
    } else {
        across = difference(m_lineEnd.y(), m_lineStart.y());
        along = difference(m_lineEnd.x(), m_lineStart.x());
    }
    m_host.writeSetting(keys::kRotationBaseline, vertical ? 1 : 0);
    if (m_lineState < kGuideDrawn || across == 0) {
        m_host.showMessage(kTextNoSkew);
        return false;
    }
    if (along == 0) {
        m_host.showMessage(kTextSkewTooLarge);
        return false;
    }
    degrees = std::atan(static_cast<double>(across) / along) * 180.0 / std::numbers::pi;
    if (degrees > kSteepestGuide || degrees < -kSteepestGuide) {
        m_host.showMessage(kTextSkewTooLarge);
        return false;
    }
    return true;
}

bool COcrDwView::guidePress(QPoint p) {
    if (manualRotationDialog() == nullptr) return false;
    m_lineStart = m_lineEnd = p + QPoint(m_scrollX, m_scrollY);
    m_lineState = kGuideStarted;
    viewport()->update();
    return true;
}

bool COcrDwView::guideMove(QMouseEvent* event) {
    if (manualRotationDialog() == nullptr) return false;
    if ((event->buttons() & Qt::LeftButton) != 0 && m_lineState != kGuideNone) {
        m_lineEnd = event->position().toPoint() + QPoint(m_scrollX, m_scrollY);
        m_lineState = kGuideDrawn;
        viewport()->update();
    }
    return true;
}

void COcrDwView::paintGuideLine(QPainter& painter) {
    if (manualRotationDialog() == nullptr || m_lineState != kGuideDrawn) return;
    painter.save();
    // Inverted, so that the guide shows on black and white alike.
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    painter.setPen(QPen(Qt::black, 1));
    const QPoint scroll(m_scrollX, m_scrollY);
    painter.drawLine(m_lineStart - scroll, m_lineEnd - scroll);
    painter.restore();
}

}  // namespace varnel::picture
