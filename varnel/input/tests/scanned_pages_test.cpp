// Scanned pages from SANE's test backend (a scratch configuration folder,
// no system file changes): the page files against `scanimage`, read back
// through ImageMagick, and two-sided documents scanned in two passes.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "document/page_store.h"
#include "document/picture_document.h"
#include "document/tests/document_fixture.h"
#include "document/tests/picture_fixture.h"  // for ScriptedPictureHost
#include "input/image_reader.h"
#include "input/scanned_pages.h"
#include "skelvane.h"

namespace varnel::input {
namespace {

using document::testing::RecordingLayoutEngine;
using document::testing::ScratchFolder;

// The number of pixels whose colours differ (images of one size).
int differingPixels(const QImage& a, const QImage& b) {
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) differing += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return differing;
}


// SANE reads the folder of its configuration once per process: one folder
// serves every test, removed when the tests end.
struct SaneConfiguration {
    SaneConfiguration() {
        std::filesystem::create_directories(folder.path());
        std::ofstream(folder.file("dll.conf")) << "test\n";
        // A colour pattern, so that a page read wrong differs in its pixels.
        std::ofstream(folder.file("test.conf")) << "number_of_devices 1\ntest-picture \"Color pattern\"\n";
        ::setenv("SANE_CONFIG_DIR", folder.path().c_str(), 1);
    }
    ScratchFolder folder;
};

class ScannedPagesTest : public ::testing::Test {
protected:
    ScannedPagesTest() {
        static const SaneConfiguration configuration;
        settings.device = "test:0";
        host.settings.rotation = host.settings.straightening = 0;
    }

    QImage readWithImageMagick(const std::string& file) {
        const std::string png = file + ".png";
        EXPECT_EQ(std::system(("convert " + file + " -depth 8 PNG24:" + png).c_str()), 0);
        return QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_RGB888);
    }

    // One pass of the feeder that stops after sheets pages, each stored
    // under the duplex numbering; the names stored.
    std::vector<std::string> duplexPass(DuplexNumbering& numbering, int sheets) {
        std::vector<std::string> names;
        skelvane::ScanSettings feeder = settings;
        feeder.dpi = 20;
        feeder.source = skelvane::PaperSource::kFeeder;
        skelvane::Acquire(feeder, [&](skelvane::Page&& page) {
            const std::string name = numbering.nextName();
            if (!name.empty()) {
                const std::string path = work.file(name);
                EXPECT_TRUE(WriteScannedPage(page, path));
                EXPECT_EQ(reader.OpenImageFile(path, document::kSourceImageFile, nullptr), kOpenDone);
                numbering.step();
                names.push_back(name);
            }
            return static_cast<int>(names.size()) < sheets && !name.empty();
        }, {});
        return names;
    }
    std::vector<std::string> storedOrder() const {
        std::vector<document::PageSelectItem> items;
        store.GetAllPageNameList(items);
        std::vector<std::string> names;
        for (const auto& item : items) names.emplace_back(item.name);
        return names;
    }

    ScratchFolder work;
    RecordingLayoutEngine engine;
    document::CDrawListDlg store{work.path(), engine};
    // The page files join the store the way an opened file does.
    document::testing::ScriptedPictureHost host;
    document::COcrDwDoc picture{store, engine, host};
    PageImageReader reader{picture};
    skelvane::ScanSettings settings;
};

TEST_F(ScannedPagesTest, APageFileHoldsWhatScanimageReadsAt300Dpi) {
    const std::string reference = work.file("reference.ppm");
    ASSERT_EQ(std::system(("scanimage -d test:0 --format=pnm --mode Color --resolution 300 -x 40 -y 30 > " +
                           reference).c_str()),
              0);
    settings.dpi = 300;
    settings.colour = skelvane::ColourMode::kColour;
    settings.width = 40;
    settings.height = 30;
    const std::string page = work.file("scan001.tif");
    EXPECT_EQ(skelvane::Acquire(settings, [&page](skelvane::Page&& scanned) {
        EXPECT_TRUE(WriteScannedPage(scanned, page));
        return true;
    }, {}), skelvane::ScanResult::kDone);
    const QImage ours = readWithImageMagick(page);
    const QImage theirs = readWithImageMagick(reference);
    ASSERT_FALSE(theirs.isNull());
    EXPECT_EQ(ours.size(), theirs.size());
    EXPECT_EQ(differingPixels(ours, theirs), 0);
    // The resolution travels with the page.
    EXPECT_NEAR(ours.dotsPerMeterX() * 0.0254, 300, 1);
}

TEST_F(ScannedPagesTest, TwoPassesOfThreeSheetsGiveTheSixPagesInOrder) {
    DuplexNumbering numbering{0, "minutes"};
    DuplexNumbering::Proposal proposal = numbering.propose();
    EXPECT_EQ(proposal.start, 1);
    EXPECT_FALSE(proposal.backs);
    numbering.next = proposal.start;
    EXPECT_EQ(duplexPass(numbering, 3),
              (std::vector<std::string>{"minutes00001.tif", "minutes00003.tif", "minutes00005.tif"}));
    EXPECT_EQ(numbering.next, 7);
    proposal = numbering.propose();
    EXPECT_EQ(proposal.start, 6);
    EXPECT_TRUE(proposal.backs);
    numbering.next = proposal.start;
    EXPECT_EQ(duplexPass(numbering, 3),
              (std::vector<std::string>{"minutes00006.tif", "minutes00004.tif", "minutes00002.tif"}));
    EXPECT_EQ(numbering.next, 0);
    EXPECT_EQ(numbering.propose().start, 1);
    store.SortPagesBySourceName();
    EXPECT_EQ(storedOrder(), (std::vector<std::string>{"minutes00001.tif", "minutes00002.tif", "minutes00003.tif",
                                                       "minutes00004.tif", "minutes00005.tif", "minutes00006.tif"}));
}

TEST_F(ScannedPagesTest, BacksStartedAtTwoStopAfterOnePage) {
    DuplexNumbering numbering{2, "memo"};
    EXPECT_EQ(duplexPass(numbering, 3), std::vector<std::string>{"memo00002.tif"});
    EXPECT_EQ(numbering.nextName(), "");
    // A name too long for the store is refused as well.
    DuplexNumbering longName{1, std::string(kDuplexNameLimit - 9, 'n')};
    EXPECT_EQ(longName.nextName(), "");
    longName.name.pop_back();
    EXPECT_FALSE(longName.nextName().empty());
}

TEST(DuplexProposal, FollowsTheParityOfTheStoredNumber) {
    const struct {
        int stored;
        int start;
        bool backs;
    } cases[] = {{0, 1, false}, {1, 1, false}, {4, 1, false}, {7, 6, true}, {3, 2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        const DuplexNumbering::Proposal p = DuplexNumbering{c.stored, "x"}.propose();
        EXPECT_EQ(p.start, c.start);
        EXPECT_EQ(p.backs, c.backs);
    }
}

}  // namespace
}  // namespace varnel::input
