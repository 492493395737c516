// The picture view's image-edit mode and its text over the picture: the
// edit tool and the overlay box the view holds, and what the edit tool asks
// of the view.
#pragma once

#include <utility>

#include "ui/picture/draw_edit.h"
#include "ui/picture/picture_view.h"
#include "ui/picture/text_on_draw.h"

namespace varnel::picture {

struct PictureModes : DrawEditHost {
    explicit PictureModes(COcrDwView& owner);

    // DrawEditHost.
    const document::PackedDib& pageDib() const override { return view.pageDib(); }
    QSize imageSize() const override { return {view.imageWidth(), view.imageHeight()}; }
    QPoint scrollOrigin() const override { return {view.scrollX(), view.scrollY()}; }
    QSize clientSize() const override { return {view.clientWidth(), view.clientHeight()}; }
    bool replacePageImage(document::PackedDib dib) override { return view.ReplacePageImage(std::move(dib)); }
    void showError(const std::string& text) override;
    void repaint() override { view.repaint(); }
    void setToolCursor(const QCursor& cursor) override;
    std::string pageSourceName() const override;
    void setPageSourceName(const std::string& name) override;

    // The overlay takes the view's geometry before each use.
    void syncOverlay();

    COcrDwView& view;
    int mode = kModeAreas;
    bool overlayOn = false;
    bool replacing = false;  // the edit tool's own image is going in
    OverlayText* overlayText = nullptr;
    CDrawEdit editTool;
    CTextOnDraw overlay;
};

}  // namespace varnel::picture
