// The picture window's two working modes (area setting and image
// correction), the image-edit tool choice, line widths and edit commands,
// and the font of the text over the picture.
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QMimeData>
#include <QToolBar>
#include <QToolButton>

#include "ui/picture/draw_edit.h"
#include "ui/picture/picture_frame.h"
#include "ui/picture/picture_view.h"
#include "ui/picture/picture_view_host.h"
#include "ui/picture/text_on_draw.h"

namespace varnel::picture {

namespace {

struct EditButton {
    int id;
    const char* text;
    const char* icon;
};
const EditButton kModeButtons[] = {
    {kCmdAreaMode, "範囲設定", "draw-rectangle"},
    {kCmdImageEditMode, "画像修正", "document-edit"},
};
const EditButton kEditButtons[] = {
    {kCmdRangeTool, "範囲選択", "edit-select"},
    {kCmdLineTool, "直線描画", "draw-line"},
    {kCmdEraserTool, "消しゴム", "draw-eraser"},
    {kCmdPencilTool, "鉛筆", "draw-freehand"},
    {kCmdInvertSelection, "反転表示", "edit-select-invert"},
    {kCmdUndoImageEdit, "取消", "edit-undo"},
    {kCmdEditCut, "切り取り(&T)", "edit-cut"},
    {kCmdEditCopy, "コピー(&C)", "edit-copy"},
    {kCmdEditPaste, "貼り付け(&P)", "edit-paste"},
    {kCmdBlackAndWhite, "白黒に減色", "color-mode-black-white"},
    {kCmdTrimToSelection, "トリミング", "transform-crop"},
    {kCmdRectangleCorrection, "長方形補整", "transform-shear-right"},
    {kCmdBarrelCorrection, "樽型歪補整", "zoom-fit-best"},
    {kCmdAutoImageCorrection, "色合い・手ぶれ自動補整", "color-management"},
    {kCmdManualColourCorrection, "色合い手動補整", "preferences-desktop-theme"},
    {kCmdShakeCorrection, "手ぶれ・ピンぼけ手動補整", "camera-photo"},
    {kCmdMergeImages, "画像結合", "object-merge"},
    {kCmdOverlayFont, "重ね合わせフォントの設定", "preferences-desktop-font"},
};
const char* const kNoiseTexts[] = {"ノイズ除去（自動）", "ノイズ除去（強）", "ノイズ除去（中）", "ノイズ除去（弱）"};
// Largest speck removed by each strength, image pixels; -1 lets the library choose.
constexpr int kNoiseSizes[] = {-1, 50, 25, 12};
const char* const kLineWidthTexts[] = {"1", "3", "5", "7", "15"};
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

void PictureFramePanel::addEditButtons() {
    m_toolBar->addSeparator();
    const auto add = [this](const EditButton& button, bool checkable) {
        QAction* action = m_toolBar->addAction(QIcon::fromTheme(button.icon), QString::fromUtf8(button.text));
        action->setData(button.id);
        action->setCheckable(checkable);
        connect(action, &QAction::triggered, this, [this, id = button.id] { OnCommand(id); });
    };
    for (const EditButton& button : kModeButtons) add(button, true);
    for (const EditButton& button : kEditButtons) {
        add(button, button.id >= kCmdRangeTool && button.id <= kCmdPencilTool);
    }
    auto* widths = new QMenu(this);
    for (int id = kCmdLineWidthFirst; id <= kCmdLineWidthLast; ++id) {
        QAction* action = widths->addAction(QString::fromUtf8(kLineWidthTexts[id - kCmdLineWidthFirst]));
        action->setData(id);
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    }
    connect(widths, &QMenu::aboutToShow, this, [this, widths] {
        for (QAction* action : widths->actions()) action->setChecked(action->data().toInt() == m_nLineWidthId);
    });
    auto* widthButton = new QToolButton(m_toolBar);
    widthButton->setText(QString::fromUtf8("線の太さ"));
    widthButton->setMenu(widths);
    widthButton->setPopupMode(QToolButton::InstantPopup);
    m_toolBar->addWidget(widthButton);
    auto* noise = new QMenu(this);
    for (int id = kCmdNoiseFirst; id <= kCmdNoiseLast; ++id) {
        QAction* action = noise->addAction(QString::fromUtf8(kNoiseTexts[id - kCmdNoiseFirst]));
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    }
    auto* noiseButton = new QToolButton(m_toolBar);
    noiseButton->setText(QString::fromUtf8("ノイズ除去"));
    noiseButton->setMenu(noise);
    noiseButton->setPopupMode(QToolButton::InstantPopup);
    m_toolBar->addWidget(noiseButton);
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
