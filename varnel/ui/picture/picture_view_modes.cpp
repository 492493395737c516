// The picture view's image-edit mode and the recognised text drawn over the
// picture: switching, what input and painting do in them, and the image
// the edit tool hands back.
#include "ui/picture/picture_view_modes.h"

#include <QFocusEvent>
#include <QFontDialog>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include "base/vocabulary.h"               // for kBusyCharKind
#include "document/dib_pict.h"             // for the page conversions of the operations
#include "fld.h"
#include "recognition/attribute_commands.h"  // for kKindManualRuledLines
#include "res/program_resources.h"           // for kIddCharClass
#include "ui/dialogs/char_class_dialog.h"
#include "ui/picture/area_engine.h"
#include "ui/picture/aux_line_dialog.h"
#include "ui/picture/aux_line_panel.h"
#include "ui/picture/dib_region.h"
#include "ui/picture/picture_view_host.h"

namespace varnel::picture {

namespace {

// The font dialog gives points; the overlay keeps pixels at the screen's 96 dpi.
constexpr int kScreenDpi = 96;
constexpr int kPointsPerInch = 72;
// Control codes for keys whose text would fail the isPrint test in modeKey, so they are sent by
// name.
constexpr char16_t kBackspace = 8;
constexpr char16_t kReturn = 13;

// The input method's window follows the overlay's caret while the view has
// the focus.
void caretMovedForInputMethod(const QWidget& view) {
    if (view.hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle);
}

}  // namespace

// Joins the edit tool and the text overlay to one view. The edit tool gets this object to report
// errors, set cursors and name the page source; the overlay gets only a scroll callback.
PictureModes::PictureModes(COcrDwView& owner)
    : view(owner), editTool(*this, owner.reduction()), overlay(owner.host().pictureTextFont()) {
    // The callback keeps this pointer, so a PictureModes object must not be copied or moved once
    // it is built.
    overlay.setScrollRequest([this](int x, int y) { view.ScrollClamped(x, y); });
}

void PictureModes::showError(const std::string& text) { view.host().showMessage(text); }

void PictureModes::setToolCursor(const QCursor& cursor) { view.viewport()->setCursor(cursor); }

std::string PictureModes::pageSourceName() const { return view.host().pageSourceName(); }

void PictureModes::setPageSourceName(const std::string& name) { view.host().setPageSourceName(name); }

// Tells the overlay the image size, scroll position and view size. Code here calls it before
// overlay work that depends on positions, since the page may have scrolled or the view been
// resized since. The zoom is not included; modesFollowReduction passes that on.
void PictureModes::syncOverlay() {
    overlay.SetImage(view.imageWidth(), view.imageHeight());
    overlay.SetScroll(view.scrollX(), view.scrollY());
    overlay.OnSize(view.clientWidth(), view.clientHeight());
}

// ---- Modes --------------------------------------------------------------------------

void COcrDwView::SetEditMode(int mode) {
    // The hand and zoom tools take the mouse ahead of the modes, so they are dropped or the new
    // mode would get no clicks.
    SetPointerMode(kPointerNone);
    const int old = m_modes->mode;
    m_modes->mode = mode == kModeImageEdit ? kModeImageEdit : kModeAreas;
    // EndEdit and BeginEdit run only on a real change, so choosing the current mode again does not
    // restart the editing. The new mode is already stored, so code they call back into sees it.
    if (old == kModeImageEdit && m_modes->mode != kModeImageEdit) m_modes->editTool.EndEdit();
    if (old != kModeImageEdit && m_modes->mode == kModeImageEdit) m_modes->editTool.BeginEdit();
    viewport()->unsetCursor();
    viewport()->update();
}

int COcrDwView::editMode() const { return m_modes->mode; }

CDrawEdit& COcrDwView::editTool() { return m_modes->editTool; }

CTextOnDraw& COcrDwView::overlay() { return m_modes->overlay; }

// Rotation and inversion act at once and return, which leaves the tool chosen earlier in place.
// The other codes become the current tool.
void COcrDwView::SelectEditTool(int code) {
    if (code == kToolManualRotation) {
        closePropBar();
        BeginManualRotation();
        return;
    }
    if (code == kToolInvert) {
        m_modes->editTool.InvertSelection();
        return;
    }
    m_modes->editTool.SelectTool(code);
}

bool COcrDwView::HasUndoImage() const { return m_modes->editTool.HasUndoImage(); }

RECT COcrDwView::GetEditSelectionRect() const {
    // Outside image editing the selection counts as empty: TrimToSelection then does nothing, and
    // RemoveNoise works on the whole page.
    if (m_modes->mode != kModeImageEdit) return {0, 0, 0, 0};
    return m_modes->editTool.GetSelectionRect();
}

bool COcrDwView::ReplacePageImage(document::PackedDib dib) {
    // The size has to be read first, because the next step moves the image away to the host.
    const QSize size = dibPixelSize(dib);
    if (size.isEmpty()) return false;
    // From here on the host owns the image. The view shows it through the returned pointer, which
    // must stay valid for as long as the page is displayed; null means that the host did not take
    // it.
    const document::PackedDib* kept = m_host.replacePageImage(std::move(dib));
    if (kept == nullptr) return false;
    // With this set, modesFollowImage leaves the undo image and the selection alone, because it is
    // the same page with changed pixels.
    m_modes->replacing = true;
    SetImage(kept, size.width(), size.height());
    m_modes->replacing = false;
    return true;
}

// An operation's new page image: the old one becomes the undo step, and
// the page goes at once to the layout library and the page store, without
// the areas made on the old image.
bool COcrDwView::replacePageByOperation(document::PackedDib dib) {
    // The copy must be made before the replacement, which puts the new image in the old one's
    // place.
    document::PackedDib before = pageDib();
    if (before.empty() || !ReplacePageImage(std::move(dib))) return false;
    // Handed over only after the replacement succeeded, so a failed operation does not overwrite
    // the earlier undo step.
    m_modes->editTool.TakeUndoImage(std::move(before));
    // The areas go before the layout is stored; in the other order the stored layout would still
    // hold areas measured on the old image.
    ResetAreas(0);
    m_host.storeCurrentLayout();
    m_host.pageImageEdited();
    // The page has just been handed on, so leaving the mark set would pass the same image on
    // again.
    m_modes->editTool.clearEdited();
    viewport()->update();
    return true;
}

// Returns 1 when the page was replaced and 0 otherwise. A page that already has one bit per pixel
// also gives 0, so it costs no undo step.
int COcrDwView::ConvertToBlackAndWhite() {
    if (m_dib == nullptr || dibBitCount(*m_dib) == 1) return 0;
    document::ScopedPict pict;
    // The conversion goes through the Pict form: page to Pict, Pict to binary, then back to a
    // packed image. The page is replaced only when all three have worked.
    if (document::ConvertDibToPict(*m_dib, &pict) != 1 || document::ConvertPictToBinary(&pict) != 1) return 0;
    document::PackedDib binary = document::CreateDibFromPict(&pict);
    return !binary.empty() && replacePageByOperation(std::move(binary)) ? 1 : 0;
}

int COcrDwView::TrimToSelection() {
    const RECT selection = GetEditSelectionRect();
    if (m_dib == nullptr || selection.right <= selection.left || selection.bottom <= selection.top) return 0;
    // The cut takes an inclusive rectangle.
    const RECT inclusive{selection.left, selection.top, selection.right - 1, selection.bottom - 1};
    // A selection from 100 to 300 is 200 pixels wide and is passed as 100 to 299. The test above
    // excludes empty selections, so the right edge cannot fall below the left.
    document::PackedDib cut = document::CropAndShrinkDib(*m_dib, inclusive, 1.0);
    if (cut.empty() || !replacePageByOperation(std::move(cut))) return 0;
    // ReplacePageImage kept the selection, but its coordinates belong to the uncropped page and
    // would now lie in the wrong place.
    m_modes->editTool.ClearSelection();
    // The cropped page is a source of its own.
    const std::string own = m_host.pageImagePath();
    if (!own.empty()) m_host.setPageSourceName(own);
    return 1;
}

// Works on one-bit pages only. Unlike the other operations it does not go through
// replacePageByOperation, because the host changes the image it already holds, and the areas stay.
int COcrDwView::RemoveNoise(int size) {
    if (m_dib == nullptr || dibBitCount(*m_dib) != 1) return 0;
    const RECT selection = GetEditSelectionRect();
    const bool inSelection = selection.right > selection.left && selection.bottom > selection.top;
    // The library cleans the image it holds: an edited page goes to it first.
    if (m_modes->editTool.edited()) {
        m_host.pageImageEdited();
        m_modes->editTool.clearEdited();
    }
    // The host cleans the page in place, so the undo copy must exist before the call. It comes
    // after the edited page was handed over and is stored only if the cleaning succeeds.
    document::PackedDib before = *m_dib;
    if (m_host.removeNoise(size, inSelection ? &selection : nullptr) != 1) return 0;
    m_modes->editTool.TakeUndoImage(std::move(before));
    m_modes->replacing = true;
    // The pointer and the size are unchanged but the pixels are not; setting the image again makes
    // the view take them up.
    SetImage(m_dib, m_imageWidth, m_imageHeight);
    m_modes->replacing = false;
    // The library holds the cleaned page; the page store gets it when editing ends.
    m_modes->editTool.markEdited();
    viewport()->update();
    return 1;
}

// Another page (or no page) drops what the edit tool kept of the last one;
// its own change keeps the undo image and the selection.
void COcrDwView::modesFollowImage() {
    if (m_modes == nullptr || m_modes->replacing) return;
    m_modes->editTool.DiscardUndoImage();
    m_modes->editTool.ClearSelection();
}

void COcrDwView::modesFollowReduction() {
    // The edit tool and the overlay each hold the reduction themselves, so both must be told or
    // their positions drift from the picture. SetZoom is separate because syncOverlay does not
    // cover it.
    if (m_modes == nullptr) return;
    m_modes->editTool.SetReduction(m_reduction);
    m_modes->syncOverlay();
    m_modes->overlay.SetZoom(m_reduction);
}

// ---- Text over the picture --------------------------------------------------------------

void COcrDwView::ShowTextOverlay(bool on, OverlayText* text) {
    if (on) {
        // The text is not copied here; only the pointer is kept, so the caller must keep it alive
        // until the overlay is switched off. A null text counts as off even when on is true.
        m_modes->overlayText = text;
        m_modes->overlayOn = text != nullptr;
        // The input method works only while there is overlay text to type into. The text is
        // attached later, by LoadOverlayText.
        setAttribute(Qt::WA_InputMethodEnabled, m_modes->overlayOn);
    } else {
        setAttribute(Qt::WA_InputMethodEnabled, false);
        m_modes->overlayOn = false;
        m_modes->overlayText = nullptr;
        // The overlay lets go of the page here, so the caller may free the text afterwards.
        // OnKillFocus follows because the view itself keeps the focus and no focusOutEvent will
        // come.
        m_modes->overlay.ReleasePage();
        if (hasFocus()) m_modes->overlay.OnKillFocus();
        viewport()->unsetCursor();
    }
    viewport()->update();
}

bool COcrDwView::isOverlayOn() const { return m_modes->overlayOn; }

// Expects ShowTextOverlay to have supplied the text first. The result is that of AttachPage, with
// 0 for nothing attached.
int COcrDwView::LoadOverlayText() {
    m_modes->syncOverlay();
    const int attached = m_modes->overlay.AttachPage(m_modes->overlayText);
    // When the view already has the focus no focusInEvent will follow, so the overlay is told
    // here.
    if (attached && hasFocus()) m_modes->overlay.OnSetFocus();
    viewport()->update();
    return attached;
}

void COcrDwView::ReloadOverlayText() {
    if (!m_modes->overlayOn) return;
    m_modes->syncOverlay();
    m_modes->overlay.ReloadPage();
    viewport()->update();
}

void COcrDwView::UpdateOverlayCaret() {
    if (!m_modes->overlayOn) return;
    m_modes->syncOverlay();
    // The layout comes before the input-method update below, which makes the system ask for the
    // caret rectangle and must find the new one.
    m_modes->overlay.UpdateLayout(hasFocus());
    viewport()->update();
    caretMovedForInputMethod(*this);
}

void COcrDwView::ShowOverlayCandidates() {
    // The focus moves to the picture even when the overlay is off, so this stands before the test.
    setFocus();
    if (!m_modes->overlayOn) return;
    m_modes->syncOverlay();
    // The caret point is relative to the viewport, while the menu is placed in screen coordinates.
    m_modes->overlay.ShowCandidateMenuAt(viewport()->mapToGlobal(m_modes->overlay.caretPoint()));
    viewport()->update();
}

// Returns false and leaves the font as it was when the dialog is cancelled.
bool COcrDwView::ChooseOverlayFont() {
    PictureTextFont font = m_modes->overlay.font();
    QFont current = m_modes->overlay.drawFont();
    bool chosen = false;
    const QFont picked = QFontDialog::getFont(&chosen, current, this, QString::fromUtf8("重ね合わせフォントの設定"));
    if (!chosen) return false;
    // Qt gives a pixel size of -1 for a font chosen in points, so points are converted: 12 * 96 /
    // 72 = 16 pixels, with 0.5 added to round to the nearest.
    const int pixels = picked.pixelSize() > 0 ? picked.pixelSize()
                                              : static_cast<int>(picked.pointSizeF() * kScreenDpi / kPointsPerInch + 0.5);
    font.face = picked.family().toStdString();
    // Sixteen pixels are kept as -16, so code that reads font.size must expect the minus sign.
    font.size = -pixels;
    font.weight = picked.weight();
    font.italic = picked.italic();
    // The chosen height is what the user saw at the current reduction.
    font.scale = m_reduction;
    // Set in two places: the overlay draws with the font at once, and the host keeps it for the
    // next PictureModes, whose constructor asks for it.
    m_modes->overlay.SetFont(font);
    m_host.setPictureTextFont(font);
    viewport()->update();
    return true;
}

void COcrDwView::OnVirtualKeyboardChar(char16_t character) {
    // As with a real key, the first character only ends auto-scroll and is not typed.
    if (m_autoScroll > kAutoScrollPressed) {
        endAutoScroll();
        return;
    }
    if (m_modes->mode != kModeAreas || !m_modes->overlayOn) return;
    m_modes->syncOverlay();
    m_modes->overlay.OnChar(character);
    viewport()->update();
    caretMovedForInputMethod(*this);
}

// The printed page carries the text too, in proportion to the page.
void COcrDwView::printOverlay(QPainter& painter, const QRect& placed) {
    // The size test also protects the divisions below from a page without an image.
    if (!m_modes->overlayOn || m_imageWidth <= 0 || m_imageHeight <= 0) return;
    painter.save();
    // Moving first and scaling second lets the overlay draw in image pixels. A page 2400 wide
    // placed on 600 gives 0.25, so image x 1200 lands 300 units right of the placed left edge.
    painter.translate(placed.topLeft());
    painter.scale(static_cast<double>(placed.width()) / m_imageWidth, static_cast<double>(placed.height()) / m_imageHeight);
    m_modes->overlay.DrawOnPage(painter);
    painter.restore();
}

// ---- Input ------------------------------------------------------------------------------

bool COcrDwView::modePress(QPoint p) {
    // True means that the press is used up and the areas must not see it. Guides come first, ahead
    // of the open panels and the edit tool.
    if (guidePress(p)) return true;
    // The auxiliary-line panel and the character-class dialog act on the
    // release; no area is drawn meanwhile.
    if (auxiliaryLinePanel() != nullptr || charClassDialog() != nullptr) return true;
    if (m_modes->mode == kModeImageEdit) {
        m_modes->editTool.OnLButtonDown(p.x(), p.y());
        return true;
    }
    // The overlay acts on the button's release.
    return m_modes->overlayOn;
}

bool COcrDwView::modeMove(QMouseEvent* event) {
    // Mirrors the order of modePress; if the two differed, one drag could begin in one handler and
    // continue in another.
    if (guideMove(event)) return true;
    if (auxiliaryLinePanel() != nullptr || charClassDialog() != nullptr) return true;
    const QPoint p = event->position().toPoint();
    if (m_modes->mode == kModeImageEdit) {
        // The tool is told whether the left button is held, because it needs moves without a
        // button as well as drags.
        m_modes->editTool.OnMouseMove((event->buttons() & Qt::LeftButton) != 0, p.x(), p.y());
        return true;
    }
    if (!m_modes->overlayOn) return false;
    const bool overImage = p.x() < m_imageWidth / m_reduction - m_scrollX && p.y() < m_imageHeight / m_reduction - m_scrollY;
    viewport()->setCursor(overImage ? Qt::IBeamCursor : Qt::ArrowCursor);
    return true;
}

// The panel, the character-class dialog and the overlay do their work here, on the release, after
// modePress has kept the press from the areas.
bool COcrDwView::modeRelease(QPoint p) {
    if (manualRotationDialog() != nullptr) return true;
    if (CHojyosenEx* panel = auxiliaryLinePanel()) {
        // The panel works in image pixels, so scroll and reduction are applied before the call.
        panel->click((p.x() + m_scrollX) * m_reduction, (p.y() + m_scrollY) * m_reduction, m_reduction);
        return true;
    }
    if (CAtrSetDlg* classes = charClassDialog()) {
        // This dialog takes the click in view pixels and converts it itself. It gets the current
        // scroll and reduction each time, since the user can scroll or zoom while it is open.
        classes->SetScrollX(m_scrollX);
        classes->SetScrollY(m_scrollY);
        classes->SetReduction(m_reduction);
        const CRecgArea::LabelMetrics labels = m_areas.labelMetrics();
        classes->OnPictureClick(m_areas.GetFieldList(), p.x(), p.y(), labels.height, labels.averageWidth);
        return true;
    }
    if (m_modes->mode == kModeImageEdit) {
        m_modes->editTool.OnLButtonUp(p.x(), p.y());
        return true;
    }
    if (!m_modes->overlayOn) return false;
    m_modes->syncOverlay();
    m_modes->overlay.OnLButtonUp(p.x(), p.y());
    viewport()->update();
    caretMovedForInputMethod(*this);
    return true;
}

bool COcrDwView::modeRightRelease(QPoint p) {
    // Image editing has no right-click action. The release is still used up, or the areas would
    // react to it.
    if (m_modes->mode == kModeImageEdit) return true;
    if (!m_modes->overlayOn) return false;
    m_modes->syncOverlay();
    // Two forms of one point: the view position finds the place in the text, and the screen
    // position is for anything that opens there.
    m_modes->overlay.OnRButtonUp(p.x(), p.y(), viewport()->mapToGlobal(p));
    viewport()->update();
    return true;
}

// Image editing takes every key that gets here, including Delete, so the areas cannot lose an area
// while the user edits pixels.
bool COcrDwView::modeKey(QKeyEvent* event) {
    if (m_modes->mode == kModeImageEdit) {
        CDrawEdit& tool = m_modes->editTool;
        if (event->modifiers() & Qt::ControlModifier) {
            switch (event->key()) {
            case Qt::Key_Z: tool.Undo(); return true;
            case Qt::Key_X: tool.Cut(); return true;
            case Qt::Key_C: tool.Copy(); return true;
            case Qt::Key_V: tool.Paste(); return true;
            default: break;
            }
        }
        // Ctrl with any other letter also ends up here; the tool is told about Shift but not about
        // Ctrl.
        tool.OnKeyDown(event->key(), (event->modifiers() & Qt::ShiftModifier) != 0);
        return true;
    }
    if (!m_modes->overlayOn) return false;
    m_modes->syncOverlay();
    CTextOnDraw& overlay = m_modes->overlay;
    // OnKeyDown has the first say, and false means that the key is not one of its commands. Only
    // then is it treated as typing.
    if (!overlay.OnKeyDown(event->key())) {
        switch (event->key()) {
        case Qt::Key_Backspace: overlay.OnChar(kBackspace); break;
        case Qt::Key_Return:
        case Qt::Key_Enter: overlay.OnChar(kReturn); break;
        default:
            // One key event can carry several characters. Unprintable ones are dropped, such as
            // the control codes that Ctrl with a letter produces.
            for (const QChar c : event->text()) {
                if (c.isPrint()) overlay.OnChar(c.unicode());
            }
            break;
        }
    }
    viewport()->update();
    caretMovedForInputMethod(*this);
    return true;
}

bool COcrDwView::modeKeyUp(QKeyEvent* event) {
    if (m_modes->mode != kModeImageEdit) return false;
    // Qt sends release and press pairs while a held key repeats. Passing those on would end a held
    // key's action several times before the finger lifts.
    if (!event->isAutoRepeat()) m_modes->editTool.OnKeyUp(event->key());
    return true;
}

void COcrDwView::followPointer(QPoint p) {
    if (m_modes->mode == kModeImageEdit) {
        // Called only during a drag with the left button, so the button is reported as held
        // without asking.
        m_modes->editTool.OnMouseMove(true, p.x(), p.y());
    } else if (!m_modes->overlayOn) {
        // No event is at hand to read Shift or Ctrl from, so 0 is passed. With the overlay on
        // there is no frame to pull along, and nothing happens.
        m_areas.OnMouseMove(0, p.x(), p.y());
    }
}

void COcrDwView::inputMethodEvent(QInputMethodEvent* event) {
    if (m_modes->mode == kModeAreas && m_modes->overlayOn) {
        m_modes->syncOverlay();
        // Only committed text is entered; a composition still in progress leaves the overlay
        // unchanged.
        for (const QChar c : event->commitString()) m_modes->overlay.OnChar(c.unicode());
        viewport()->update();
        caretMovedForInputMethod(*this);
    }
    event->accept();
}

QVariant COcrDwView::inputMethodQuery(Qt::InputMethodQuery query) const {
    // Outside overlay typing the base class answers, so the input method sees an ordinary view.
    if (m_modes->mode != kModeAreas || !m_modes->overlayOn) return QAbstractScrollArea::inputMethodQuery(query);
    switch (query) {
    case Qt::ImEnabled: return true;
    case Qt::ImCursorRectangle: {
        // The caret is drawn on the viewport; the question is the view's.
        const QRect caret = m_modes->overlay.caretRect();
        // An empty rectangle stands for no caret. Otherwise the viewport's offset is added: a
        // caret at x 50 in a viewport that starts at 2 is reported at 52.
        return caret.isEmpty() ? QVariant(QRect()) : QVariant(caret.translated(viewport()->pos()));
    }
    case Qt::ImFont: return m_modes->overlay.drawFont();
    default: return QAbstractScrollArea::inputMethodQuery(query);
    }
}

void COcrDwView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    if (m_modes->mode != kModeAreas || !m_modes->overlayOn) return;
    m_modes->syncOverlay();
    m_modes->overlay.OnSetFocus();
    viewport()->update();
}

void COcrDwView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    // The overlay need not be on here, unlike in focusInEvent, so OnKillFocus has to cope with no
    // text being attached.
    if (m_modes->mode != kModeAreas) return;
    m_modes->overlay.OnKillFocus();
    viewport()->update();
}

// ---- Painting ---------------------------------------------------------------------------

bool COcrDwView::paintModes(QPainter& painter) {
    // Text is drawn first and the edit tool's marks over it. The caret appears only while the view
    // has the focus. True means that image editing or the overlay is active.
    if (m_modes->overlayOn) {
        m_modes->syncOverlay();
        m_modes->overlay.Draw(painter);
        if (hasFocus()) m_modes->overlay.DrawCaret(painter);
    }
    if (m_modes->mode == kModeImageEdit) {
        m_modes->editTool.Draw(painter, true);
        return true;
    }
    return m_modes->overlayOn;
}

// ---- Auxiliary ruled lines -----------------------------------------------------------

namespace {

// The main window's busy mode while the auxiliary-line panel is open.
constexpr int kBusyAuxiliaryLines = 64;

}  // namespace

bool COcrDwView::BeginAuxiliaryLines() {
    // An open panel keeps its target and counts as success; a second call does not move it to
    // another area.
    if (auxiliaryLinePanel() != nullptr) return true;
    const Fld* area = m_areas.GetCurrentField();
    if (area == nullptr || !m_areas.HasSelection()) return false;
    // Made on first use and then reused, so the target must be set anew on each opening. The
    // callbacks hold the view, which therefore has to outlive the panel.
    if (m_auxLinePanel == nullptr) {
        m_auxLinePanel = new CHojyosenEx(
            this, m_engine, [this] { viewport()->update(); },
            [this](bool ok, bool changed) { endAuxiliaryLines(ok, changed); });
    }
    FldAttr attributes{};
    m_areas.GetAreaAttributes(attributes);
    m_auxLinePanel->SetTarget({area->left, area->top, area->right, area->bottom}, attributes);
    closePropBar();
    m_host.setBusyMode(kBusyAuxiliaryLines);
    // The busy mode of the lines leaves the tool buttons as they are: the
    // panel closes them itself, keeping zoom and move to find the places.
    if (m_toolButtonsGate) m_toolButtonsGate(true);
    // Shown before it is placed, since a widget that was never shown may not have its final width.
    // In a view 1000 wide a panel of 300 starts at x 700.
    m_auxLinePanel->show();
    // Beside the picture, in the top right corner of the view.
    m_auxLinePanel->move(mapToGlobal(QPoint(width() - m_auxLinePanel->width(), 0)));
    viewport()->update();
    return true;
}

bool COcrDwView::OpenCharClassDialog(CWnd* parent, const std::string& specFile, const std::string& title) {
    // A second request brings the open dialog forward and returns false, so false does not always
    // mean failure.
    if (CAtrSetDlg* open = charClassDialog()) {
        open->widget()->activateWindow();
        return false;
    }
    Fld* area = m_areas.GetCurrentField();
    // Needs a current area, and figure areas are refused.
    if (area == nullptr || area->attr.areaType == kAreaFigure) return false;
    m_classDialog = std::make_unique<CAtrSetDlg>(parent);
    m_classDialog->m_specFile = specFile;
    m_classDialog->m_title = title;
    CAtrSetDlg::PictureTarget target;
    // A bare pointer into the area list: the area must not be deleted while the dialog is open.
    // keyPressEvent blocks Delete for this reason.
    target.area = area;
    target.layout = [this] { return m_engine.layoutFields(); };
    target.repaint = [this] { viewport()->update(); };
    target.closed = [this] { endCharClassDialog(); };
    m_classDialog->SetTarget(std::move(target), m_scrollX, m_scrollY, m_reduction);
    closePropBar();
    // Busy mode and button gate are set before the window is created, so a failed Create has to
    // undo them. It does so through endCharClassDialog, after dropping the dialog.
    m_host.setBusyMode(kBusyCharKind);
    if (m_toolButtonsGate) m_toolButtonsGate(true);
    if (!m_classDialog->Create(kIddCharClass, parent)) {
        m_classDialog.reset();
        endCharClassDialog();
        return false;
    }
    m_classDialog->widget()->show();
    viewport()->update();
    return true;
}

// Open means created and visible. A dialog that is closed but still waiting to be destroyed counts
// as absent, so input goes back to the areas at once.
CAtrSetDlg* COcrDwView::charClassDialog() const {
    return m_classDialog != nullptr && m_classDialog->widget() != nullptr && m_classDialog->widget()->isVisible()
               ? m_classDialog.get()
               : nullptr;
}

void COcrDwView::endCharClassDialog() {
    // Cleared only if it is still this dialog's own, so a busy mode set by something else in the
    // meantime survives.
    if (m_host.busyMode() == kBusyCharKind) m_host.setBusyMode(0);
    if (m_toolButtonsGate) m_toolButtonsGate(false);
    viewport()->update();
    // The dialog is inside its own handler: it goes once that has returned.
    QTimer::singleShot(0, this, [this] {
        // A new dialog may have been opened before the timer fires; it is visible and is kept.
        // With the view as context, the call is dropped if the view is gone.
        if (m_classDialog != nullptr && charClassDialog() == nullptr) m_classDialog.reset();
    });
}

// The modal counterpart of the panel. It needs no busy mode or button gate, because DoModal
// returns only when the dialog is closed. True means that the user accepted.
bool COcrDwView::EditAuxiliaryLinesInDialog(QWidget* parent, const std::function<void()>& linesChanged) {
    const Fld* area = m_areas.GetCurrentField();
    if (area == nullptr || !m_areas.HasSelection() || m_dib == nullptr) return false;
    FldAttr attributes{};
    m_areas.GetAreaAttributes(attributes);
    CHojyosen dialog(parent, m_engine);
    dialog.SetTarget({area->left, area->top, area->right, area->bottom}, m_imageWidth, m_imageHeight, *m_dib,
                     attributes);
    dialog.setLinesChanged(linesChanged);
    return dialog.DoModal() == QDialog::Accepted;
}

CHojyosenEx* COcrDwView::auxiliaryLinePanel() const {
    return m_auxLinePanel != nullptr && m_auxLinePanel->isVisible() ? m_auxLinePanel.data() : nullptr;
}

// The clean-up runs whatever the outcome. Only accepted lines that really changed lead to a new
// layout, so cancelling costs no analysis.
void COcrDwView::endAuxiliaryLines(bool ok, bool changed) {
    if (m_host.busyMode() == kBusyAuxiliaryLines) m_host.setBusyMode(0);
    if (m_toolButtonsGate) m_toolButtonsGate(false);
    viewport()->update();
    if (!ok || !changed) return;
    // The area is laid out again over the lines it now has.
    if (m_host.isLayoutMode()) {
        SetAreaAttribute(recognition::kKindManualRuledLines, m_host.defaultAttributes().layoutChoice1, nullptr);
    } else {
        // The area's old layout is dropped first, then the analysis runs; the order matters, or
        // the reset would throw away the fresh result.
        m_areas.ResetCurrentFieldLayout();
        m_host.analyzeLayout();
    }
}

}  // namespace varnel::picture
