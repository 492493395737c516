// The recognition image: the line-free image with every text line of the
// result copied back from the layout image, except where ruled lines were
// cut out of text.
#include "layout/image/bitimage.h"  // for copyImageRect, duplicateImage, clampRectToImage
#include "cpict_info.h"
#include "layout/driver/driver_layout.h"
#include "records/status.h"
#include "fld.h"
#include "fld_line.h"
#include "idrava_image.h"  // for MakeSubPictImageFromPict, CreateBlendImage, ClearCPictInfo
#include "layout_result.h"

namespace ostrane {

namespace {

void copyLines(const Fld& field, const CPICT_INFO* image, CPICT_INFO* lineFreeImage) {
    if (field.lines == nullptr) return;
    for (const FldLine* line = field.lines->next; line != field.lines; line = line->next) {
        copyImageRect(image, LayoutRect{line->left, line->top, line->right, line->bottom}, lineFreeImage);
    }
}

// Cells whose touching ruled lines were removed keep the line-free pixels.
bool keepsLineFreePixels(const Fld& f) { return f.attr.removeTouchingLines == 1; }

void copyTextLines(const Fld* blocks, const CPICT_INFO* image, CPICT_INFO* lineFreeImage) {
    for (const Fld* f = blocks->next; f != blocks; f = f->next) {
        const std::uint8_t kind = f->attr.classCode;
        if (kind == kClassText) copyLines(*f, image, lineFreeImage);
        if (kind != kClassGroup || f->cells == nullptr) continue;
        for (const Fld* cell = f->cells->next; cell != f->cells; cell = cell->next) {
            if (cell->attr.classCode == kClassLineOrCell && !keepsLineFreePixels(*cell)) {
                copyLines(*cell, image, lineFreeImage);
            }
        }
    }
}

// Puts the snapshot's pixels back inside every erased-line rectangle.
int restoreErasedLines(Fld* erased, const CPICT_INFO& snapshot, CPICT_INFO* lineFreeImage) {
    for (Fld* r = erased->next; r != erased; r = r->next) {
        LayoutRect rect{r->left, r->top, r->right, r->bottom};
        clampRectToImage(rect, *lineFreeImage);
        r->left = rect.left;
        r->top = rect.top;
        r->right = rect.right;
        r->bottom = rect.bottom;
        const RECT cut{rect.left, rect.top, rect.right, rect.bottom};
        CPICT_INFO piece{};
        const int made = MakeSubPictImageFromPict(&snapshot, &cut, &piece);
        if (made != kSuccess) return made;
        const POINT at{rect.left, rect.top};
        const int blended = CreateBlendImage(lineFreeImage, &at, &piece, 0, 0);
        ClearCPictInfo(&piece);
        if (blended != made) return blended;
    }
    return kSuccess;
}

}  // namespace

int composeRecognitionImage(LayoutResult& result, const CPICT_INFO* image, CPICT_INFO* lineFreeImage) {
    const bool erased = result.erasedLines != nullptr && result.erasedLines->next != result.erasedLines;
    CPICT_INFO snapshot{};
    if (erased && duplicateImage(lineFreeImage, &snapshot) != kSuccess) return kOutOfMemory;
    int status = kSuccess;
    if (result.blockFlds != nullptr) {
        copyTextLines(result.blockFlds, image, lineFreeImage);
        if (erased) status = restoreErasedLines(result.erasedLines, snapshot, lineFreeImage);
    }
    if (erased) releaseImageBuffer(snapshot.bits);
    return status;
}

}  // namespace ostrane
