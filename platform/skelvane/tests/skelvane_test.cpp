// Scans from SANE's test backend, set up in a scratch configuration folder
// (no system file changes), compared with what `scanimage` reads from the
// same device.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "skelvane.h"

namespace skelvane {
namespace {

// SANE reads the folder of its configuration once per process: one folder
// serves every test, removed when the tests end.
struct SaneConfiguration {
    SaneConfiguration() {
        folder = std::filesystem::temp_directory_path() / ("skelvane-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "dll.conf") << "test\n";
        // A colour pattern, so that a page read wrong differs in its pixels.
        std::ofstream(folder / "test.conf") << "number_of_devices 1\ntest-picture \"Color pattern\"\n";
        ::setenv("SANE_CONFIG_DIR", folder.c_str(), 1);
    }
    ~SaneConfiguration() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::filesystem::path folder;
};

class ScannerTest : public ::testing::Test {
protected:
    static const SaneConfiguration& configuration() {
        static const SaneConfiguration once;
        return once;
    }

    const std::filesystem::path folder = configuration().folder;

    // The pixel bytes of scanimage's PNM output.
    std::vector<std::uint8_t> scanimage(const std::string& options, int& width, int& height) {
        const std::string out = (folder / "reference.pnm").string();
        const std::string command = "scanimage -d test:0 --format=pnm " + options + " > " + out;
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        std::ifstream in(out, std::ios::binary);
        // The header's words, past comment lines ("# SANE data follows").
        const auto word = [&in]() {
            std::string w;
            while (in >> w && w[0] == '#') std::getline(in, w);
            return w;
        };
        const std::string magic = word();
        width = std::stoi(word());
        height = std::stoi(word());
        if (magic != "P4") word();
        in.get();
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

TEST_F(ScannerTest, TheTestDeviceIsListed) {
    const std::vector<Device> devices = ListDevices();
    ASSERT_EQ(devices.size(), 1U);
    EXPECT_EQ(devices[0].name, "test:0");
}

TEST_F(ScannerTest, APageEqualsScanimageAtTheSameSettings) {
    struct Case {
        const char* name;
        ColourMode colour;
        const char* mode;
        int bits;
    };
    const Case cases[] = {
        {"colour", ColourMode::kColour, "Color", 24},
        {"gray", ColourMode::kGray, "Gray", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int width = 0, height = 0;
        const std::vector<std::uint8_t> reference =
            scanimage(std::string("--mode ") + c.mode + " --resolution 300 -l 5 -t 10 -x 30 -y 20", width, height);
        ScanSettings settings;
        settings.device = "test:0";
        settings.dpi = 300;
        settings.colour = c.colour;
        settings.left = 5;
        settings.top = 10;
        settings.width = 30;
        settings.height = 20;
        std::vector<Page> pages;
        EXPECT_EQ(Acquire(settings, [&pages](Page&& page) { pages.push_back(std::move(page)); return true; }, {}),
                  ScanResult::kDone);
        ASSERT_EQ(pages.size(), 1U);
        EXPECT_EQ(pages[0].width, width);
        EXPECT_EQ(pages[0].height, height);
        EXPECT_EQ(pages[0].bitsPerPixel, c.bits);
        EXPECT_EQ(pages[0].dpi, 300);
        // 30 mm at 300 dpi.
        EXPECT_NEAR(width, 354, 1);
        EXPECT_TRUE(pages[0].rows == reference) << "the pixels differ";
    }
}

TEST_F(ScannerTest, TheFeederGivesEverySheetAndAStopKeepsThePagesBeforeIt) {
    ScanSettings settings;
    settings.dpi = 20;
    settings.source = PaperSource::kFeeder;
    int pages = 0;
    // The test device's feeder holds ten sheets.
    EXPECT_EQ(Acquire(settings, [&pages](Page&&) { return ++pages > 0; }, {}), ScanResult::kDone);
    EXPECT_EQ(pages, 10);
    pages = 0;
    EXPECT_EQ(Acquire(settings, [&pages](Page&&) { return ++pages < 2; }, {}), ScanResult::kStopped);
    EXPECT_EQ(pages, 2);
    // Stopped from the progress of the third page: two pages were kept.
    pages = 0;
    EXPECT_EQ(Acquire(settings, [&pages](Page&&) { ++pages; return true; },
                      [&pages](int) { return pages < 2; }),
              ScanResult::kStopped);
    EXPECT_EQ(pages, 2);
}

TEST_F(ScannerTest, MissingDevicesAndSourcesAreReported) {
    ScanSettings settings;
    settings.device = "test:7";
    EXPECT_EQ(Acquire(settings, [](Page&&) { return true; }, {}), ScanResult::kNoDevice);
    settings.device = "test:0";
    settings.source = PaperSource::kFeederDuplex;
    EXPECT_EQ(Acquire(settings, [](Page&&) { return true; }, {}), ScanResult::kFailed);
    EXPECT_FALSE(LastError().empty());
}

}  // namespace
}  // namespace skelvane
