// What the picture document asks of the main window, the picture view, the
// settings and the outside image-correction libraries, and of a progress
// window. The program answers through its frame and view; tests script it.
#pragma once

#include <string>
#include <vector>

#include "cpict_info.h"              // for CPICT_INFO
#include "document/document_host.h"  // for DocumentHost
#include "document/packed_dib.h"

struct Fld;

namespace varnel::document {

// Image-preparation settings for one source kind (the settings of the
// "AutoProc" and "Settings" sections).
struct PreparationSettings {
    int extractInverted = 0;    // "FileReadAutoReverse" / "ScanReadAutoReverse"
    int extractPhoto = 0;       // "FileReadExPhoto" / "ScanReadExPhoto"
    bool blurCorrection = false;  // "FileReadTebureCrrect"
    int rotation = 1;           // 0 off, 1 automatic orientation, 2..4 a fixed turn
    int straightening = 1;      // 0 off, 1 or 2
    int noiseRemoval = 0;       // 0 off, 1..4 strength
    bool extendedHandOver = false;
    bool enhanceScannedColour = false;  // "ScannerSCColor"
    bool enhanceCameraColour = false;   // bit 0 of "ImageDCScanClipProc"
};

// Answers of PictureHost::checkDistortion.
inline constexpr int kDistortionEngineLow = 100, kDistortionEngineHigh = 199;
inline constexpr int kDistortionHereLow = 200, kDistortionHereHigh = 299;

// Operations of PictureHost::transformPageImage: turns by 270, 90 and 180
// degrees, and the two ways of straightening.
enum PageTransform : int {
    kOperationRotate270 = 2,
    kOperationRotate90 = 3,
    kOperationRotate180 = 4,
    kOperationStraighten = 5,
    kOperationStraightenOther = 9,
};

// Answers of CheckDuplicateImageFile.
enum DuplicateAnswer : int { kDuplicateGoOn = 0, kDuplicateStop = 1, kDuplicateSkip = 2 };

// Answers of the numbered-file overwrite question.
enum OverwriteAnswer : int { kOverwriteYes, kOverwriteAll, kOverwriteNo, kOverwriteCancel };

class ImageProgress {
public:
    virtual ~ImageProgress() = default;
    virtual void setText(const std::string& text) = 0;
    virtual void setRange(int low, int high) = 0;
    virtual void setPosition(int position) = 0;
    virtual void step() = 0;
    virtual bool cancelled() const = 0;
    virtual void setCancelled() = 0;
    virtual void enableCancel(bool enable) = 0;
    // Lets the user interface process pending messages.
    virtual void pump() = 0;
};

// A progress without a window: it only keeps the cancel flag.
class SilentProgress : public ImageProgress {
public:
    void setText(const std::string&) override {}
    void setRange(int, int) override {}
    void setPosition(int) override {}
    void step() override {}
    bool cancelled() const override { return cancelled_; }
    void setCancelled() override { cancelled_ = true; }
    void enableCancel(bool) override {}
    void pump() override {}

private:
    bool cancelled_ = false;
};

// The image PDFs' pictures: grey and colour pages at resolution (dots per
// inch), JPEG at quality; 1-bit pages reduced by the quality.
struct ImagePdfSettings {
    int resolution = 192;  // "ColorImageOutputDpi"
    int quality = 30;      // "ImageSaveQuality"
};

class PictureHost : public DocumentHost {
public:
    // Settings.
    virtual PreparationSettings preparationSettings(int sourceKind) = 0;
    virtual int maxColorNum() = 0;          // "MaxColorNum": 0 two colours, 1 256 colours, 2 full colour
    virtual int standardResolution() = 0;   // third number of "画像ﾀｲﾌﾟ"
    // Messages of the image readers are left out while folder watching or
    // automatic processing runs.
    virtual bool quietImageMessages() = 0;
    virtual ImagePdfSettings imagePdfSettings() = 0;

    // Main window.
    virtual void storeCurrentPage() = 0;  // its field file, and its image when edited
    virtual int checkDuplicateImageFile(const std::string& name, bool ask) = 0;  // DuplicateAnswer
    virtual bool enoughDiskSpace() = 0;   // 50 MB free on the work folder's drive
    // The pages (from 1) of a multi-page file to read; false when cancelled.
    virtual bool askPageRange(const std::string& path, int pageCount, std::vector<int>& chosen) = 0;
    // A new page joined the store: the page list and the operation's list of added pages follow.
    virtual void pageRegistered(int pageId) = 0;
    virtual bool askColourReduction() = 0;  // OK to reduce colour images to 1 bit
    virtual bool askOverwrite(const std::string& path) = 0;
    virtual OverwriteAnswer askOverwriteNumbered(const std::string& path) = 0;

    // Files the image library cannot read: another reader, when there is one.
    virtual bool isCameraJpeg(const std::string& path) = 0;
    virtual bool loadWithFallbackReader(const std::string& path, int page, CPICT_INFO* picture) = 0;

    // Picture view.
    virtual void showImage(const PackedDib& dib, int width, int height, Fld* fields) = 0;
    // Rotation operations 2 (270 degrees), 3 (90), 4 (180) and straightening
    // 5 and 9 on the picture; the angle turned.
    virtual int transformPageImage(int operation, CPICT_INFO* picture) = 0;
    virtual int extractRuledLines() = 0;
    // The layout engine's page for the multilingual server while it reads
    // Asian languages (engine mode 2).
    virtual void setMultilingualImage(CPICT_INFO* layoutPage) = 0;

    // Outside correction libraries and layout services of the preparation.
    // The distortion check answers kDistortionEngineLow..High (distorted,
    // corrected by the layout engine) or kDistortionHereLow..High
    // (corrected here into corrected); anything else leaves the picture.
    virtual int checkDistortion(CPICT_INFO* picture, CPICT_INFO* corrected) = 0;
    virtual void enhanceColour(CPICT_INFO* picture, CPICT_INFO* enhanced, int mode) = 0;
    virtual int pageOrientation(CPICT_INFO* picture) = 0;  // 0, 90, 180 or 270
    virtual void removeNoise(PackedDib& dib, int strength) = 0;
};

}  // namespace varnel::document
