#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "document/page_store.h"
#include "document/tests/document_fixture.h"
#include "input/image_file_pages.h"
#include "msgbox.h"                           // for MB_ICONERROR, MB_ICONEXCLAMATION

namespace varnel::input {
namespace {

using document::testing::RecordingLayoutEngine;
using document::testing::ScratchFolder;

TEST(MultiPageName, PutsTheNumberBetweenStemAndExtension) {
    struct Case {
        const char* name;
        const char* path;
        int page;
        const char* expected;
    };
    const Case cases[] = {
        {"stem and extension", "/scans/book.tif", 2, "/scans/bookpage2.tif"},
        {"a dot in a folder name is not the extension", "/scans.old/book", 3, "/scans.old/bookpage3"},
        {"only the last extension", "/scans/book.v2.tiff", 10, "/scans/book.v2page10.tiff"},
        {"a bare name", "book.tif", 7, "bookpage7.tif"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(multiPageName(c.path, c.page), c.expected);
    }
}

// A page store in a scratch work folder, and what adding pages said.
class ImageFilePagesTest : public ::testing::Test {
protected:
    ImageFilePagesTest() {
        intake.tell = [this](const std::string& text, unsigned icon) { said.emplace_back(text, icon); };
        intake.registered = [this](int id) { registered.push_back(id); };
        intake.standardResolution = 300;
        std::filesystem::create_directories(sources);
    }

    std::string pngPage(const std::string& name, int dotsPerMetre) {
        QImage image(64, 32, QImage::Format_Grayscale8);
        image.fill(200);
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
        const std::string path = sources + "/" + name;
        EXPECT_TRUE(image.save(QString::fromStdString(path), "PNG"));
        return path;
    }
    std::string textFile(const std::string& name, const std::string& content) {
        const std::string path = sources + "/" + name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    ScratchFolder work;
    const std::string sources = work.file("sources");
    RecordingLayoutEngine engine;
    document::CDrawListDlg store{work.path(), engine};
    PageIntake intake;
    std::vector<std::pair<std::string, unsigned>> said;
    std::vector<int> registered;
};

TEST_F(ImageFilePagesTest, AReadablePageJoinsTheStoreAndIsTold) {
    const std::string path = pngPage("page.png", 11811);  // 300 dpi
    const int id = AddImageFilePages(store, path, intake);
    ASSERT_GT(id, 0);
    EXPECT_EQ(registered, std::vector<int>{id});
    EXPECT_TRUE(said.empty());
    std::string source;
    ASSERT_EQ(store.GetPageSourceName(id, source), 1);
    EXPECT_EQ(source, path);
}

// Files that give no page: each says so once, naming the file, and the store
// keeps the pages it had.
TEST_F(ImageFilePagesTest, AFileWithoutAReadablePageIsSaidAndAddsNothing) {
    const std::string kept = pngPage("kept.png", 11811);
    ASSERT_GT(AddImageFilePages(store, kept, intake), 0);
    said.clear();
    registered.clear();
    const std::string png(reinterpret_cast<const char*>(QByteArray::fromHex("89504e470d0a1a0a0000000d4948445200").data()), 17);
    const std::pair<const char*, std::string> cases[] = {
        {"empty.tif", ""},
        {"text.tif", "This is a letter, not a scan.\n"},
        {"truncated.png", png},
    };
    for (const auto& [name, content] : cases) {
        SCOPED_TRACE(name);
        said.clear();
        const std::string path = textFile(name, content);
        EXPECT_EQ(AddImageFilePages(store, path, intake), 0);
        ASSERT_EQ(said.size(), 1u);
        EXPECT_NE(said[0].first.find(path), std::string::npos) << said[0].first;
        EXPECT_EQ(said[0].second, static_cast<unsigned>(MB_ICONERROR));
    }
    EXPECT_TRUE(registered.empty());
    EXPECT_EQ(store.entryCount(), 1);
}

TEST_F(ImageFilePagesTest, APageRegisteredAlreadyIsSaidAndNotAddedTwice) {
    const std::string path = pngPage("twice.png", 11811);
    ASSERT_GT(AddImageFilePages(store, path, intake), 0);
    EXPECT_EQ(AddImageFilePages(store, path, intake), 0);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].first.find("すでに登録"), std::string::npos) << said[0].first;
    EXPECT_EQ(said[0].second, static_cast<unsigned>(MB_ICONEXCLAMATION));
    EXPECT_EQ(store.entryCount(), 1);
}

// A page whose resolution the store does not keep (above 600 dpi) takes the
// standard one.
TEST_F(ImageFilePagesTest, APageBeyondTheKeptResolutionTakesTheStandardOne) {
    const int id = AddImageFilePages(store, pngPage("fine.png", 47244), intake);  // 1200 dpi
    ASSERT_GT(id, 0);
    document::PageEntry entry{};
    ASSERT_TRUE(store.CopyPageEntry(id, entry));
    EXPECT_EQ(entry.resolution, 300);
}

}  // namespace
}  // namespace varnel::input
