// The picture window's two working modes (area setting and image
// correction), the image-edit tool choice, line widths and edit commands,
// and the font of the text over the picture.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "ui/picture/draw_edit.h"
#include "ui/picture/picture_frame.h"
#include "ui/picture/picture_view.h"
#include "ui/picture/picture_view_host.h"
#include "ui/picture/text_on_draw.h"

namespace varnel::picture {

namespace {

// Largest speck removed by each strength, image pixels; -1 lets the library choose.
constexpr int kNoiseSizes[] = {-1, 50, 25, 12};
constexpr int kLineWidths[] = {1, 3, 5, 7, 15};

int lineWidthOf(int id) { return kLineWidths[id - kCmdLineWidthFirst]; }

}  // namespace

const std::vector<int>& PictureFramePanel::editCommands() {
    // The edit commands shared with the text window (undo, cut, copy,
    // paste) reach this window only from its own tool bar and keys.
    static const std::vector<int> ids = [] {
        std::vector<int> all = {kCmdImageEditMode, kCmdRangeTool,       kCmdLineTool,      kCmdEraserTool,
                                kCmdPencilTool,    kCmdInvertSelection, kCmdUndoImageEdit, kCmdOverlayFont,
                                kCmdBlackAndWhite, kCmdTrimToSelection, kCmdRectangleCorrection,
                                kCmdBarrelCorrection, kCmdAutoImageCorrection, kCmdManualColourCorrection,
                                kCmdShakeCorrection, kCmdMergeImages};
        for (int id = kCmdLineWidthFirst; id <= kCmdLineWidthLast; ++id) all.push_back(id);
        for (int id = kCmdNoiseFirst; id <= kCmdNoiseLast; ++id) all.push_back(id);
        return all;
    }();
    return ids;
}

int PictureFramePanel::GetEditToolCode() const {
    switch (m_nEditTool) {
    case kCmdLineTool: return kToolLine;
    case kCmdEraserTool: return kToolEraser;
    case kCmdPencilTool: return kToolPencil;
    default: return kToolRange;
    }
}

std::optional<CommandState> PictureFramePanel::editCommandState(int id) const {
    const bool editing = m_nMode == kCmdImageEditMode;
    const bool idle = !busy() && isVisible();
    const bool hasSelection = editing && m_view->editTool().hasSelection();
    if (id >= kCmdLineWidthFirst && id <= kCmdLineWidthLast) return CommandState{true, m_nLineWidthId == id};
    const int bits = m_view->editTool().pageBitCount();
    if (id >= kCmdNoiseFirst && id <= kCmdNoiseLast) {
        // Several pages selected in the page list are cleaned even while this window is hidden.
        const bool several = m_host.selectedPages().size() >= 2;
        return CommandState{!busy() && (several || (isVisible() && bits == 1)), false};
    }
    switch (id) {
    case kCmdBlackAndWhite: return CommandState{idle && bits != 0 && bits != 1, false};
    case kCmdTrimToSelection: return CommandState{idle && hasSelection && !m_host.currentPageRecognised(), false};
    // A bilevel page is refused by the command itself, with a message.
    case kCmdRectangleCorrection:
    case kCmdBarrelCorrection: return CommandState{idle && editing, false};
    // Pages the corrections cannot take are refused by the commands, with a message.
    case kCmdAutoImageCorrection:
    case kCmdManualColourCorrection:
    case kCmdShakeCorrection: return CommandState{idle && editing && bits != 0, false};
    // Two pages to join, chosen in the page list.
    case kCmdMergeImages: return CommandState{idle && m_host.selectedPages().size() == 2, false};
    case kCmdAreaMode: return CommandState{!busy(), m_nMode == kCmdAreaMode && !m_view->areas().IsRenumberMode()};
    case kCmdImageEditMode: return CommandState{!busy(), editing};
    case kCmdRangeTool:
    case kCmdLineTool:
    case kCmdEraserTool:
    case kCmdPencilTool: return CommandState{idle && editing, editing && m_nEditTool == id && m_nPointerTool == 0};
    case kCmdInvertSelection: return CommandState{idle && hasSelection && bits == 1, false};
    case kCmdUndoImageEdit: return CommandState{idle && editing && m_view->HasUndoImage(), false};
    case kCmdEditUndo: return CommandState{(editing && m_view->HasUndoImage()) || layoutHistoryStep(0), false};
    case kCmdEditCut:
    case kCmdEditCopy: return CommandState{idle && hasSelection, false};
    case kCmdEditPaste: {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        return CommandState{idle && hasSelection && data != nullptr && data->hasImage(), false};
    }
    case kCmdEditDelete:
        if (!editing) return std::nullopt;
        return CommandState{idle && hasSelection, false};
    case kCmdOverlayFont: return CommandState{m_view->isOverlayOn(), false};
    default: return std::nullopt;
    }
}

bool PictureFramePanel::OnEditCommand(int id) {
    CDrawEdit& tool = m_view->editTool();
    if (id >= kCmdLineWidthFirst && id <= kCmdLineWidthLast) {
        m_nLineWidthId = id;
        tool.SetLineWidth(lineWidthOf(id));
        m_view->SelectEditTool(GetEditToolCode());
        return true;
    }
    if (id >= kCmdNoiseFirst && id <= kCmdNoiseLast) {
        removeNoiseOfSelectedPages(kNoiseSizes[id - kCmdNoiseFirst]);
        return true;
    }
    switch (id) {
    case kCmdAreaMode: OnAreaMode(); return true;
    case kCmdBlackAndWhite: m_view->ConvertToBlackAndWhite(); return true;
    case kCmdTrimToSelection: m_view->TrimToSelection(); return true;
    case kCmdRectangleCorrection: m_view->CorrectPerspective(); return true;
    case kCmdBarrelCorrection: m_view->CorrectBarrel(); return true;
    case kCmdAutoImageCorrection: m_view->AutoCorrectImage(); return true;
    case kCmdManualColourCorrection: m_view->CorrectColoursByHand(); return true;
    case kCmdShakeCorrection: m_view->CorrectShakeByHand(); return true;
    case kCmdMergeImages:
        // The merged page comes with its second image selected for the range tool.
        if (m_view->MergeImages()) {
            m_nEditTool = kCmdRangeTool;
            m_nPointerTool = 0;
            m_view->SetPointerMode(kPointerNone);
        }
        return true;
    case kCmdImageEditMode: OnImageEditMode(); return true;
    case kCmdRangeTool:
    case kCmdLineTool:
    case kCmdEraserTool:
    case kCmdPencilTool:
        m_nEditTool = id;
        m_view->SelectEditTool(GetEditToolCode());
        m_nPointerTool = 0;
        m_view->SetPointerMode(kPointerNone);
        return true;
    case kCmdInvertSelection: m_view->SelectEditTool(kToolInvert); return true;
    case kCmdUndoImageEdit: tool.Undo(); return true;
    case kCmdEditUndo:
        // The image edit's own undo first; otherwise the last change of the
        // areas (a deleted or drawn area) comes back from the layout history.
        if (m_nMode == kCmdImageEditMode && m_view->HasUndoImage()) {
            tool.Undo();
        } else if (layoutHistoryStep(0)) {
            m_view->UndoLayoutStep();
        }
        return true;
    case kCmdEditCut: tool.Cut(); return true;
    case kCmdEditCopy: tool.Copy(); return true;
    case kCmdEditPaste: tool.Paste(); return true;
    case kCmdEditDelete:
        if (m_nMode != kCmdImageEditMode) return false;
        tool.DeleteSelection();
        return true;
    case kCmdOverlayFont: m_view->ChooseOverlayFont(); return true;
    default: return false;
    }
}

// Back to drawing areas. A page changed by the edit tool loses its areas,
// which no longer fit it (freed while the layout library still holds the
// image they were made on), then goes to the library and the page store.
void PictureFramePanel::OnAreaMode() {
    if (m_nMode == kCmdImageEditMode && m_view->editTool().edited()) {
        m_view->ResetAreas(0);
        m_host.storeCurrentLayout();
        m_host.pageImageEdited();
        m_view->editTool().clearEdited();
    }
    m_view->SetEditMode(kModeAreas);
    m_nPointerTool = 0;
    m_nMode = kCmdAreaMode;
    m_host.areaModeEntered();
}

void PictureFramePanel::LeaveImageEditMode() {
    if (m_nMode != kCmdImageEditMode) return;
    m_view->editTool().clearEdited();
    m_view->SetEditMode(kModeAreas);
    m_nPointerTool = 0;
    m_nMode = kCmdAreaMode;
    showModeInCombo();
    RebuildPictToolBar(false);
}

void PictureFramePanel::OnImageEditMode() {
    if (m_nMode == kCmdImageEditMode) return;
    if (m_view->areas().IsRenumberMode()) m_view->EndRenumberMode();
    m_nMode = kCmdImageEditMode;
    m_view->SetEditMode(kModeImageEdit);
    m_nPointerTool = 0;
    // The text over the picture goes; the text window makes room.
    m_host.imageEditModeEntered();
    m_nEditTool = kCmdRangeTool;
    OnEditCommand(m_nLineWidthId);
}

}  // namespace varnel::picture
