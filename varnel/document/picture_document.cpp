/*
 * Holds one page image with its geometry and moves it between the page store, the layout engine
 * and the host's view. Stored pages come in through ShowPageImage, which takes over the record's
 * image and hands it to the engine as a page already known. New images are set first with setImage
 * and then go through PreparePageImage, which corrects, turns and cleans the image before the
 * store registers it as a page. Both paths work on the same image, size and rotation members, so
 * each step sees the result of the one before.
 */
#include "document/picture_document.h"

#include <cstring>
#include <utility>

#include "base/vocabulary.h"  // for engine modes
#include "document/dib_pict.h"       // for the DIB conversions
#include "document/layout_engine.h"  // for LayoutEngine
#include "document/page_paths.h"     // for fileStem
#include "document/page_store.h"     // for CDrawListDlg
#include "document/picture_host.h"   // for PictureHost, ImageProgress

namespace varnel::document {

namespace {

constexpr int kFullTurn = 360;
// Layout hand-over operations: a page new to the engine, and the same page
// again (shown again, or after an edit).
constexpr int kHandOverNewPage = 1;
constexpr int kHandOverSamePage = 2;
constexpr int kHandOverTaken = 0;  // the engine's answer when it took the image
constexpr int kConversionFlag = 1;
// Blur correction code handed to the layout engine when it is on.
constexpr int kBlurCorrection = 2;
// Distortion codes: 1 the layout engine corrects, 2 corrected (or none found) here.
constexpr int kDistortionByEngine = 1;
constexpr int kDistortionHandled = 2;
// Colour enhancement modes of camera and scanned pages.
constexpr int kEnhanceCamera = 1;
constexpr int kEnhanceScanner = 4;
// Noise removal sizes for the strengths 1..4.
constexpr int kNoiseSizes[] = {-1, 12, 25, 50};

}  // namespace

COcrDwDoc::COcrDwDoc(CDrawListDlg& pages, LayoutEngine& engine, PictureHost& host)
    : pages_(pages), engine_(engine), host_(host) {}

COcrDwDoc::~COcrDwDoc() { DeleteContents(); }

// Returns to the state of a document without image: 1 bit, default resolution, no rotation. The
// path name is kept.
int COcrDwDoc::DeleteContents() {
    image_ = {};
    width_ = height_ = 0;
    colorDepth_ = 1;
    resolution_ = kDefaultResolution;
    rotation_ = 0;
    return 1;
}

int COcrDwDoc::GetPageImageRecord(PageRecord& record) const {
    record.dib = image_;
    record.width = static_cast<std::int16_t>(width_);
    record.height = static_cast<std::int16_t>(height_);
    record.resolution = static_cast<std::int16_t>(resolution_);
    record.rotation = rotation_;
    record.fields = pages_.currentFields();
    return 1;
}

// An empty DIB is ignored, so the current image survives a failed conversion. The colour depth is
// not updated here; setImage and ShowPageImage set it themselves before the call.
void COcrDwDoc::ReplaceDib(PackedDib dib) {
    if (dib.empty()) return;
    image_ = std::move(dib);
    width_ = image_.width();
    height_ = image_.height();
}

// Adds to the turn already recorded and keeps the remainder of a full turn: 270 + 180 = 450 gives
// 90. The remainder keeps its sign, so a negative sum stays negative.
void COcrDwDoc::AddRotation(int angle) {
    rotation_ = static_cast<std::int16_t>(static_cast<std::int16_t>(rotation_ + angle) % kFullTurn);
}

void COcrDwDoc::setImage(PackedDib dib, int width, int height, int resolution) {
    // The depth has to be read before the next line moves the DIB away.
    if (!dib.empty()) colorDepth_ = dib.bitCount();
    ReplaceDib(std::move(dib));
    // The caller's size replaces the one ReplaceDib just took from the DIB.
    width_ = width;
    height_ = height;
    resolution_ = resolution;
    rotation_ = 0;
}

int COcrDwDoc::SaveImageToCurrentPage() {
    PageRecord record;
    GetPageImageRecord(record);
    return pages_.SaveCurrentPageImage(record);
}

int COcrDwDoc::ShowPageImage(const PageRecord& record, int engineMode) {
    if (!record.dib.empty()) {
        colorDepth_ = record.dib.bitCount();
        ReplaceDib(record.dib);
    }
    const int taken = HandImageToLayoutEngine();
    // The engine's layout image belongs to this page only after a successful hand-over, hence the
    // test of taken.
    if (taken && engineMode == kAsianEngineMode) host_.setMultilingualImage(engine_.layoutImage());
    width_ = record.width;
    height_ = record.height;
    resolution_ = record.resolution;
    rotation_ = record.rotation;
    host_.showImage(image_, width_, height_, record.fields);
    pathName_ = record.name ? fileStem(record.name) : "";
    return taken;
}

// The settings are looked up under the store's current page id, so the page must be selected in
// the store before this runs. Ruled lines are looked for only once the engine has the image.
int COcrDwDoc::HandImageToLayoutEngine() {
    if (image_.empty()) return 0;
    const int page = pages_.GetCurrentPageId();
    if (engine_.setLayoutImage(image_, kHandOverSamePage, pages_.GetPageBinarizeMode(page), kConversionFlag, 0,
                               pages_.GetPageExtractInverted(page), pages_.GetPageExtractPhoto(page),
                               0) != kHandOverTaken)
        return 0;
    host_.extractRuledLines();
    return 1;
}

int COcrDwDoc::CheckPageRoom() const { return pages_.entryCount() < kMaxPages ? 1 : 0; }

// Returns 1 when the image became a page, and 0 when name is empty or the store gave no positive
// id. The corrections change the document's own image, so they remain in it even when 0 is
// returned.
int COcrDwDoc::PreparePageImage(const std::string& name, int kind, ImageProgress* progress,
                                ResolutionSource resolutionSource) {
    SilentProgress none;
    ImageProgress& shown = progress ? *progress : none;
    const PreparationSettings settings = host_.preparationSettings(kind);
    // Cancelling stays disabled until the engine hand-over and the colour enhancement are through.
    shown.enableCancel(false);

    int distortion = 0;
    if (kind == kSourceCamera && colorDepth_ > 1) {
        ScopedPict picture, corrected;
        if (ConvertDibToPict(image_, &picture)) {
            // The answer selects who corrects: 250 takes the corrected picture and passes code 2,
            // 150 leaves the work to the engine with code 1, and an answer outside both ranges
            // passes code 2 with the image unchanged.
            const int answer = host_.checkDistortion(&picture, &corrected);
            if (answer >= kDistortionHereLow && answer <= kDistortionHereHigh) {
                if (PackedDib dib = CreateDibFromPict(&corrected); !dib.empty()) {
                    ReplaceDib(std::move(dib));
                    width_ = corrected.width;
                    height_ = corrected.height;
                }
                distortion = kDistortionHandled;
            } else {
                distortion =
                    answer >= kDistortionEngineLow && answer <= kDistortionEngineHigh ? kDistortionByEngine : kDistortionHandled;
            }
        }
    }

    const int blur = settings.blurCorrection ? kBlurCorrection : 0;
    // An assumed resolution says nothing of the page: its text decides.
    const bool fromText = kind == kSourceImageFile && resolutionSource == ResolutionSource::kFromText;
    if ((kind == kSourceImageFile || kind == kSourceCamera) && (settings.extendedHandOver || fromText)) {
        // The engine gets pointers to these copies, and whatever it leaves in them becomes the
        // document's geometry below.
        int resolution = resolution_, width = width_, height = height_;
        const bool camera = kind == kSourceCamera;
        engine_.setLayoutImageEx(image_, &resolution, &width, &height, kHandOverNewPage, kBinarizeOrdinary,
                                 kConversionFlag, 1, camera ? distortion : 0, settings.extractInverted,
                                 settings.extractPhoto, camera ? blur : 0);
        resolution_ = resolution, width_ = width, height_ = height;
    } else if (kind == kSourceCamera) {
        engine_.setLayoutImage(image_, kHandOverNewPage, kBinarizeOrdinary, kConversionFlag, distortion,
                               settings.extractInverted, settings.extractPhoto, blur);
    } else {
        engine_.setLayoutImage(image_, kHandOverNewPage, kBinarizeOrdinary, kConversionFlag, 0,
                               settings.extractInverted, settings.extractPhoto, 0);
    }

    const bool enhance = (kind == kSourceCamera && settings.enhanceCameraColour) ||
                         (kind == kSourceScanner && settings.enhanceScannedColour);
    if (colorDepth_ > 1 && enhance) {
        ScopedPict picture, enhanced;
        if (ConvertDibToPict(image_, &picture)) {
            host_.enhanceColour(&picture, &enhanced, kind == kSourceCamera ? kEnhanceCamera : kEnhanceScanner);
            if (PackedDib dib = CreateDibFromPict(&enhanced); !dib.empty()) {
                ReplaceDib(std::move(dib));
                width_ = enhanced.width;
                height_ = enhanced.height;
            }
        }
    }
    shown.enableCancel(true);
    shown.pump();

    // Turning and straightening share one picture, so the image is converted only once each way.
    // Camera pages may be turned but are not straightened.
    const int rotation = settings.rotation;
    const int straightening = kind == kSourceCamera ? 0 : settings.straightening;
    if (rotation != 0 || straightening != 0) {
        ScopedPict picture;
        if (ConvertDibToPict(image_, &picture)) {
            int turned = 0;
            if (rotation == 1) {
                switch (host_.pageOrientation(&picture)) {
                // The turn completes the full circle: a page found at 90 degrees is turned by 270,
                // one at 270 by 90.
                case 90: turned = host_.transformPageImage(kOperationRotate270, &picture); break;
                case 180: turned = host_.transformPageImage(kOperationRotate180, &picture); break;
                case 270: turned = host_.transformPageImage(kOperationRotate90, &picture); break;
                default: break;
                }
            } else if (rotation > 1) {
                // The fixed settings 2 to 4 have the same numbers as the turn operations, so 3
                // turns by 90 degrees.
                turned = host_.transformPageImage(rotation, &picture);
            }
            if (straightening != 0)
                host_.transformPageImage(straightening == 1 ? kOperationStraighten : kOperationStraightenOther, &picture);
            if (PackedDib dib = CreateDibFromPict(&picture); !dib.empty()) {
                ReplaceDib(std::move(dib));
                width_ = picture.width;
                height_ = picture.height;
            }
            if (turned > 0) AddRotation(turned);
        }
        shown.pump();
    }

    const int noise = kind == kSourceCamera ? 0 : settings.noiseRemoval;
    // The range test also guards the table index: strength 2 reads entry 1, size 12. Only 1-bit
    // images are treated.
    if (noise >= 1 && noise <= 4 && colorDepth_ == 1) host_.removeNoise(image_, kNoiseSizes[noise - 1]);
    host_.extractRuledLines();
    shown.pump();

    if (name.empty()) return 0;
    // The rotation passed on includes the turn made above, and the multi-level flag is 1 for more
    // than 1 bit per pixel.
    const int id = pages_.AddPage(image_, width_, height_, resolution_, name, colorDepth_ > 1 ? 1 : 0, kind, rotation_);
    if (id <= 0) return 0;
    shown.pump();
    host_.pageRegistered(id);
    // Stored under the new id because HandImageToLayoutEngine reads these values back when the
    // page is handed over again.
    pages_.SetPageBinarizeMode(id, kind == kSourceCamera ? kBinarizeCamera : kBinarizeOrdinary);
    pages_.SetPageExtractInverted(id, settings.extractInverted);
    host_.showImage(image_, width_, height_, nullptr);
    shown.pump();
    pages_.SetCurrentLayout(PageRecord{});  // the view starts the new page without areas
    pages_.SaveCurrentPageFields();
    pathName_ = fileStem(name);
    return 1;
}

}  // namespace varnel::document
