// Shared pieces of the picture document's tests (the document, its image
// reader and its image saver): a scripted host, image files written by the
// image library, and a document over a scratch page store.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "document/page_store.h"
#include "document/picture_document.h"
#include "document/picture_host.h"
#include "document/tests/document_fixture.h"
#include "idrava.h"

namespace varnel::document::testing {

// A main window, picture view and correction libraries that answer as the
// test says and remember what they were asked.
class ScriptedPictureHost : public PictureHost {
public:
    void showMessage(const std::string& text, MessageIcon) override { messages.push_back(text); }
    void addPageResult(int) override {}
    void removePageResult(int) override {}
    PreparationSettings preparationSettings(int kind) override {
        askedKinds.push_back(kind);
        return settings;
    }
    int maxColorNum() override { return colourMode; }
    int standardResolution() override { return 400; }
    bool quietImageMessages() override { return quiet; }
    void storeCurrentPage() override { ++storedCurrentPage; }
    int checkDuplicateImageFile(const std::string& name, bool ask) override {
        duplicateQuestions.push_back(name);
        duplicateAsks.push_back(ask);
        return duplicateAnswer;
    }
    bool enoughDiskSpace() override { return true; }
    bool askPageRange(const std::string&, int pageCount, std::vector<int>& chosen) override {
        chosen = pagesToRead;
        if (chosen.empty())
            for (int p = 1; p <= pageCount; ++p) chosen.push_back(p);
        return true;
    }
    void pageRegistered(int id) override { registered.push_back(id); }
    bool askColourReduction() override {
        ++colourQuestions;
        return reduceColours;
    }
    bool askOverwrite(const std::string&) override { return overwrite; }
    OverwriteAnswer askOverwriteNumbered(const std::string& path) override {
        overwriteQuestions.push_back(std::filesystem::path(path).filename().string());
        return overwriteAnswer;
    }
    bool isCameraJpeg(const std::string&) override { return camera; }
    ImagePdfSettings imagePdfSettings() override { return pdfSettings; }
    bool loadWithFallbackReader(const std::string&, int, CPICT_INFO*) override { return false; }
    void setMultilingualImage(CPICT_INFO*) override { ++multilingualImages; }
    void showImage(const PackedDib&, int, int, Fld*) override { ++shown; }
    int transformPageImage(int operation, CPICT_INFO*) override {
        operations.push_back(operation);
        switch (operation) {
        case 2: return 270;
        case 3: return 90;
        case 4: return 180;
        default: return 0;
        }
    }
    int extractRuledLines() override { return 1; }
    int checkDistortion(CPICT_INFO* picture, CPICT_INFO* corrected) override {
        if (distortionAnswer >= 200) {
            const RECT inner{10, 10, picture->width - 11, picture->height - 11};
            MakeSubPictImageFromPict(picture, &inner, corrected);
        }
        return distortionAnswer;
    }
    void enhanceColour(CPICT_INFO* picture, CPICT_INFO* enhanced, int mode) override {
        enhanceModes.push_back(mode);
        MICopyCPictToCPict(picture, enhanced);
    }
    int pageOrientation(CPICT_INFO*) override { return orientation; }
    void removeNoise(PackedDib&, int strength) override { noiseStrengths.push_back(strength); }

    PreparationSettings settings;
    int colourMode = 2;
    bool quiet = false, camera = false, reduceColours = true, overwrite = true;
    ImagePdfSettings pdfSettings{300, 50};  // every page keeps its resolution
    int distortionAnswer = 0, orientation = 0;
    int multilingualImages = 0;
    OverwriteAnswer overwriteAnswer = kOverwriteYes;
    std::vector<int> pagesToRead;
    int duplicateAnswer = kDuplicateGoOn;
    std::vector<std::string> duplicateQuestions;
    std::vector<bool> duplicateAsks;
    std::vector<std::string> messages, overwriteQuestions;
    std::vector<int> askedKinds, registered, operations, enhanceModes, noiseStrengths;
    int storedCurrentPage = 0, colourQuestions = 0, shown = 0;
};

// Writes an image file of the given kind through the image library.
void writeImage(const std::string& path, int width, int height, int bits, int xDpi, int yDpi, CPictSaveType type,
                std::uint16_t compression = 0);

// What a command prints on its standard output (an outside reader of the files written).
std::string runTool(const std::string& command);

// A picture document over an empty page store in a scratch folder, without
// automatic orientation or straightening.
class PictureFixture : public ::testing::Test {
protected:
    void SetUp() override { host.settings.rotation = host.settings.straightening = 0; }
    // Fills the store with pages that have no image, up to count entries.
    void fillStore(int count);

    ScratchFolder folder;
    RecordingLayoutEngine engine;
    CDrawListDlg pages{folder.path(), engine};
    ScriptedPictureHost host;
    COcrDwDoc document{pages, engine, host};
};

}  // namespace varnel::document::testing
