// The picture window's document and what it asks: the page the window
// shows (its image, size, resolution and turn, handed to the layout library
// and the picture view), saved by an image saver that asks its questions
// with message boxes and shows its progress in a box with a Cancel button.
#pragma once

#include <functional>
#include <string>

#include "document/picture_host.h"  // for PictureHost

struct Fld;

namespace varnel::document {
class COcrDwDoc;
}  // namespace varnel::document

namespace varnel::writers {
class PageImageSaver;
}

namespace varnel {

class CMainFrame;

// What the picture window's document asks of the window: the saves'
// questions and messages, and the page shown in the view. The document reads
// no image files and prepares no pages (they come in through the page
// intake): should such a step ever be asked of it, the user is told it is
// not built here and the step declines.
class PictureWindowHost : public document::PictureHost {
public:
    // The picture view's part.
    struct View {
        // The document's page with its size and areas, to be shown.
        std::function<void(const document::PackedDib& dib, int width, int height, Fld* fields)> show;
        // The layout library's page for the multilingual library (Asian mode).
        std::function<void(CPICT_INFO* layoutPage)> multilingualImage;
        // The ruled lines of the layout library's page found.
        std::function<int()> findRuledLines;
    };
    PictureWindowHost(CMainFrame& frame, View view) : frame_(frame), view_(std::move(view)) {}

    void showMessage(const std::string& text, document::MessageIcon icon) override;
    document::ImagePdfSettings imagePdfSettings() override;
    bool askColourReduction() override;
    bool askOverwrite(const std::string& path) override;
    document::OverwriteAnswer askOverwriteNumbered(const std::string& path) override;
    void showImage(const document::PackedDib& dib, int width, int height, Fld* fields) override;
    void setMultilingualImage(CPICT_INFO* layoutPage) override;
    int extractRuledLines() override;

    void addPageResult(int) override;
    void removePageResult(int) override;
    document::PreparationSettings preparationSettings(int) override;
    int maxColorNum() override;
    int standardResolution() override;
    bool quietImageMessages() override;
    void storeCurrentPage() override;
    int checkDuplicateImageFile(const std::string&, bool) override;
    bool enoughDiskSpace() override;
    bool askPageRange(const std::string&, int, std::vector<int>&) override;
    void pageRegistered(int) override;
    bool isCameraJpeg(const std::string&) override;
    bool loadWithFallbackReader(const std::string&, int, CPICT_INFO*) override;
    int transformPageImage(int, CPICT_INFO*) override;
    int checkDistortion(CPICT_INFO*, CPICT_INFO*) override;
    void enhanceColour(CPICT_INFO*, CPICT_INFO*, int) override;
    int pageOrientation(CPICT_INFO*) override;
    void removeNoise(document::PackedDib&, int) override;

    // A save starts: no question declined yet, nothing said.
    void beginSave() { declined = reported = false; }
    // During a save: a question answered No or Cancel, and a failure the
    // document said itself.
    bool declined = false;
    bool reported = false;

private:
    void notBuilt();
    bool ask(const char* text);

    CMainFrame& frame_;
    View view_;
};

// Runs save (of path) with the saver of the picture window's document (its
// host the document's); its result. A save that fails without a question
// declined and without saying why itself is reported in a message naming
// path.
int RunPictureDocumentSave(CMainFrame& frame, document::COcrDwDoc& picture, PictureWindowHost& host,
                           const std::string& path,
                           const std::function<int(writers::PageImageSaver&, document::ImageProgress&)>& save);

}  // namespace varnel
