/*
 * Turns an image file into a 1-bit page and runs the layout drivers over it as a single area. The
 * process-wide parameters have to be initialised before the first layout. load() then reads,
 * binarises and optionally straightens the page, or adopt() hands one over directly, and layout()
 * works on whichever page is held. Each layout() call drops the previous result and makes a new
 * working copy of the page, so a page can be laid out again with other options.
 */
#include "layout_page.h"

#include <string>
#include <vector>

#include "layout/pictures/area_classifier.h"  // for classifyArea
#include "layout/binarise/binarise.h"         // for binarizeGrayAuto
#include "layout/image/bitimage.h"         // for convertToGrayImage, duplicateImage, releaseImageBuffer
#include "layout/driver/driver_layout.h"    // for layoutUserFlds
#include "layout/ruled_lines/ruled_lines.h"  // for extractPageRuledLines
#include "layout/driver/driver_services.h"  // for recognitionServices
#include "records/field_create.h"
#include "records/ruled_line.h"
#include "records/layout_lists.h"
#include "records/status.h"  // for kOutOfMemory
#include "fld_attr.h"
#include "idrava_file.h"   // for LoadImageFileProc
#include "idrava_image.h"  // for ClearCPictInfo
#include "layout/layout_thresholds.h"
#include "layout/skew/skew.h"  // for deskewWholeImage
#include "layout/ruled_line_params.h"
#include "recognition/horz_seg_params.h"
#include "layout/lines/strings_area_classifier.h"  // for setStringAreaClassifier
#include "layout/vert_pass_params.h"
#include "layout/vert_seg_params.h"

namespace probe_layout {

namespace {

// Resolution assumed for a file that states none.
constexpr std::int16_t kDefaultDpi = 300;

}  // namespace

void initLayoutParameters() {
    ostrane::writeLayoutThresholdDefaults();
    ostrane::initRuledLineParams();
    ostrane::setStringAreaClassifier(ostrane::classifyArea);
    ostrane::initLayPassParams();
    ostrane::initHorzSegParams();
    ostrane::initVertSegParams();
    ostrane::writeSlopeThresholdDefaults();
    // Layout alone: the small-field filter would need the engines.
    ostrane::recognitionServices = {ostrane::resetHorzSegParams, nullptr};
}

// The members start out zeroed, so a page that was never loaded passes only empty structures here.
LaidOutPage::~LaidOutPage() {
    ostrane::freeLayoutResult(result_);
    ClearCPictInfo(&image_);
    ostrane::releaseImageBuffer(lineFree_.bits);
    ClearCPictInfo(&reduced_);
}

bool LaidOutPage::load(const std::string& path, const PageOptions& options) {
    std::vector<char> name(path.begin(), path.end());
    name.push_back('\0');
    CPICT_INFO loaded{};
    loaded.fileName = name.data();
    if (LoadImageFileProc(&loaded, 0, 0) <= 0) {
        error_ = "cannot load " + path;
        return false;
    }
    // The name lives in the local vector, so the pointer must not travel on with the image into
    // image_.
    loaded.fileName = nullptr;
    if (loaded.bitsPerPixel == 1) {
        adopt(loaded);
    } else {
        CPICT_INFO gray{};
        // Only 8-bit images without a palette hold gray values directly; with a palette the bytes
        // are indexes and need converting first.
        const bool isGray = loaded.bitsPerPixel == 8 && loaded.paletteCount == 0;
        if (!isGray && ostrane::convertToGrayImage(&loaded, &gray) <= 0) {
            ClearCPictInfo(&loaded);
            error_ = "cannot make a gray page of " + path;
            return false;
        }
        CPICT_INFO binary{};
        // A gray file is binarised straight from loaded, and gray then stays empty.
        const int binarised = ostrane::binarizeGrayAuto(isGray ? &loaded : &gray, &binary, 0, 1);
        ClearCPictInfo(&gray);
        ClearCPictInfo(&loaded);
        if (binarised != 1) {
            ClearCPictInfo(&binary);
            error_ = "cannot binarise " + path;
            return false;
        }
        adopt(binary);
    }
    // An override replaces the file's resolution on both axes; without one, 300 is filled in only
    // where the file gives 0.
    if (options.dpiOverride != 0 || image_.yDpi == 0) {
        const std::int16_t dpi = options.dpiOverride != 0 ? options.dpiOverride : kDefaultDpi;
        image_.xDpi = image_.yDpi = dpi;
    }
    // Set after the scan resolution is settled, because it falls back on it: a 300 dpi scan with
    // typeDpi 200 gets 200, with typeDpi 0 it gets 300.
    image_.effectiveDpi = options.typeDpi != 0 ? options.typeDpi : image_.yDpi;
    double angle = 0;
    // Only a negative result is a failure, and the page stays held even then.
    if (options.straighten &&
        ostrane::deskewWholeImage(&angle, &image_, ostrane::kSkewTextPage, ostrane::kSkewHorizontal, true) < 0) {
        error_ = "cannot straighten " + path;
        return false;
    }
    return true;
}

void LaidOutPage::adopt(const CPICT_INFO& image) {
    ClearCPictInfo(&image_);
    // Copies the structure, not the pixels: the bits now belong to this object, and the caller
    // must not release them.
    image_ = image;
    if (image_.effectiveDpi == 0) image_.effectiveDpi = image_.yDpi;
}

int LaidOutPage::layout(const PageOptions& options) {
    ostrane::freeLayoutResult(result_);
    ostrane::releaseImageBuffer(lineFree_.bits);
    // Cleared so that no pointer to the released bits remains if the copy below fails.
    lineFree_ = CPICT_INFO{};
    // The drivers get this second copy next to the page itself, so both have to exist before the
    // images are gathered.
    if (ostrane::duplicateImage(&image_, &lineFree_) != 1) return ostrane::kOutOfMemory;
    FldAttr attr{};
    attr.areaType = options.areaType;
    attr.direction = options.direction;
    attr.language = options.language;
    attr.splitAtIndentation = attr.splitAtLineSize = options.splitParagraphs ? 1 : 0;
    attr.classCode = kClassText;
    attr.removeUnderlines = options.removeUnderlines ? 1 : 0;
    const std::uint8_t dotted = options.dottedLines ? 1 : 0;
    attr.hDottedLines = attr.vDottedLines = attr.hDottedCellLines = attr.vDottedCellLines = dotted;
    // Makes the page-sized input field that the drivers start from, carrying the attributes set
    // above.
    if (ostrane::setPageFld(&result_.inputFlds, attr, &image_) != 1) return ostrane::kOutOfMemory;
    const ostrane::LayoutImages images{&image_, &lineFree_, nullptr, &reduced_};
    RuledLineSet rules{};
    // Without ruled lines the step counts as successful and the layout gets an empty set.
    int result = options.ruledLines ? ostrane::extractPageRuledLines(rules, &image_, ostrane::kRuledLinesForLayout)
                                    : ostrane::kSuccess;
    if (result == ostrane::kSuccess) result = ostrane::layoutUserFlds(result_, images, &rules, ostrane::kLayoutFull);
    // Both lists are freed whether or not the extraction or the layout succeeded.
    ostrane::freeRuledLineList(&rules.horizontal);
    ostrane::freeRuledLineList(&rules.vertical);
    return result;
}

}  // namespace probe_layout
