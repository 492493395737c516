// Image files: round trips through every format, multi-page TIFF, files
// checked by independent readers, real pages, and damaged files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "bitmap.h"
#include "idrava_file.h"
#include "idrava_image.h"
#include "idrava_result.h"
#include "image_buffer.h"
#include "test_images.h"

using namespace idrava_test;

namespace {

// A smooth image that JPEG keeps close: gradients instead of noise.
void makeSmooth(Kind kind, int width, int height, Image& out) {
    // Called for its buffer and geometry; the loops below then replace the pixels it wrote.
    makeSample(kind, width, height, out);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Scales the column to a ramp that stays below 255: with a width of 61, the last
            // column gives 60 * 255 / 61 = 250.
            const std::uint32_t v = static_cast<std::uint32_t>(x * 255 / width);
            const std::uint32_t w = static_cast<std::uint32_t>(y * 255 / height);
            // In colour the column ramp goes to blue (low byte), the row ramp to green, and red
            // stays at 128. Gray takes the column ramp alone.
            idrava::setPixel(idrava::rowOf(out.info, y), x, out->bitsPerPixel, kind == Kind::kGray8 ? v : v | (w << 8) | (128u << 16));
        }
}

// Puts the whole request into the descriptor and saves it. fileName only borrows the characters of
// path and stays set after the return, so it holds only as long as the caller's string does.
// Compression 0 leaves the choice to the library: the case table expects Group 4 for 1-bit TIFF
// and LZW for deeper ones.
int save(Image& image, const std::string& path, CPictSaveType type, std::uint16_t compression = 0) {
    image->fileName = const_cast<char*>(path.c_str());
    image->saveType = type;
    image->compression = compression;
    image->quality = 100;
    return SaveImageFileProc(image.get());
}

// Loads into a descriptor that may already hold an image; the tests for damaged files rely on that
// to see whether a failure leaves it alone. Pages count from 0, and fileName borrows path just as
// in save.
int load(const std::string& path, Image& out, int pageIndex = 0) {
    out->fileName = const_cast<char*>(path.c_str());
    out->pageIndex = static_cast<std::int16_t>(pageIndex);
    return LoadImageFileProc(out.get(), 0, 0);
}

// A file that cannot be opened gives an empty string, not an error, so callers compare the
// contents or check the save first.
std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces any existing file. The stream is a temporary, so it is flushed and closed at the end of
// the statement and the bytes can be read back at once.
void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The shell's "command -v" prints where a command is found and nothing when it is absent, so empty
// output means the tool is missing. Callers then skip the test or only its outside check.
bool haveTool(const char* name) { return !commandOutput(std::string("command -v ") + name).empty(); }

// One save setting and how closely the image must come back. The tolerance also picks the test
// picture: 0 uses the plain sample and an exact comparison, anything else the smooth gradients.
struct FormatCase {
    const char* name;
    CPictSaveType type;
    Kind kind;
    std::uint16_t compression;  // TIFF
    int tolerance;              // largest channel difference allowed; 0 exact
    bool interlaced = false;    // PNG: Adam7
};

// Compression holds TIFF's own code numbers, with 0 for the library's default at that depth. Only
// the JPEG rows have a tolerance, since the other formats must give back identical pixels.
const FormatCase kFormatCases[] = {
    {"BMP 1-bit", kSaveBmp, Kind::kBilevel, 0, 0, false},
    {"BMP 4-bit", kSaveBmp, Kind::kPalette4, 0, 0, false},
    {"BMP 8-bit gray", kSaveBmp, Kind::kGray8, 0, 0, false},
    {"BMP 8-bit palette", kSaveBmp, Kind::kPalette8, 0, 0, false},
    {"BMP 24-bit", kSaveBmp, Kind::kColour24, 0, 0, false},
    {"TIFF 1-bit Group 4", kSaveTiff, Kind::kBilevel, 0, 0, false},
    {"TIFF 1-bit none", kSaveTiff, Kind::kBilevel, 1, 0, false},
    {"TIFF 1-bit CCITT RLE", kSaveTiff, Kind::kBilevel, 2, 0, false},
    {"TIFF 1-bit Group 3", kSaveTiff, Kind::kBilevel, 3, 0, false},
    {"TIFF 1-bit PackBits", kSaveTiff, Kind::kBilevel, 32773, 0, false},
    {"TIFF 4-bit LZW", kSaveTiff, Kind::kPalette4, 0, 0, false},
    {"TIFF 8-bit gray LZW", kSaveTiff, Kind::kGray8, 0, 0, false},
    {"TIFF 8-bit gray Deflate", kSaveTiff, Kind::kGray8, 8, 0, false},
    {"TIFF 8-bit palette", kSaveTiff, Kind::kPalette8, 5, 0, false},
    {"TIFF 24-bit LZW", kSaveTiff, Kind::kColour24, 0, 0, false},
    {"TIFF 24-bit Deflate", kSaveTiff, Kind::kColour24, 8, 0, false},
    {"PNG 1-bit", kSavePng, Kind::kBilevel, 0, 0, false},
    {"PNG 4-bit", kSavePng, Kind::kPalette4, 0, 0, false},
    {"PNG 8-bit gray", kSavePng, Kind::kGray8, 0, 0, false},
    {"PNG 8-bit palette", kSavePng, Kind::kPalette8, 0, 0, false},
    {"PNG 24-bit", kSavePng, Kind::kColour24, 0, 0, false},
    {"PNG 1-bit interlaced", kSavePng, Kind::kBilevel, 0, 0, true},
    {"PNG 8-bit gray interlaced", kSavePng, Kind::kGray8, 0, 0, true},
    {"PNG 24-bit interlaced", kSavePng, Kind::kColour24, 0, 0, true},
    {"JPEG 8-bit gray", kSaveJpeg, Kind::kGray8, 0, 6, false},
    {"JPEG 24-bit", kSaveJpeg, Kind::kColour24, 0, 12, false},
};

// Needs no set-up of its own; it only carries the FormatCase to the parameterised test.
class IdravaFormatRoundTrip : public testing::TestWithParam<FormatCase> {};

}  // namespace

// Written, looked at, read back: the same pixels (JPEG: close) and resolution.
TEST_P(IdravaFormatRoundTrip, GivesBackTheImage) {
    // Runs once for each row of kFormatCases. The file is called "page" with no extension, so
    // reading it back cannot depend on the name.
    const FormatCase& row = GetParam();
    ScratchFolder folder;
    const std::string path = folder.file("page");
    Image original, back, look;
    if (row.tolerance) makeSmooth(row.kind, 61, 37, original);
    else makeSample(row.kind, 61, 37, original, 300, 200);
    // makeSmooth takes no resolution, so it is set here for both kinds of picture. The two values
    // differ so that swapped axes are noticed.
    original->xDpi = 300;
    original->yDpi = 200;
    // Set in all cases, though only the PNG rows of the table ever ask for interlacing.
    original->pngOptions[0] = row.interlaced ? 1 : 0;
    ASSERT_EQ(save(original, path, row.type, row.compression), kIdravaOk);

    look->fileName = const_cast<char*>(path.c_str());
    // Looking must report size and depth without making a pixel buffer, hence the null bits
    // expected below.
    ASSERT_EQ(LookImageInfo(look.get()), kIdravaOk);
    EXPECT_EQ(look->width, 61);
    EXPECT_EQ(look->height, 37);
    EXPECT_EQ(look->bitsPerPixel, original->bitsPerPixel);
    EXPECT_EQ(look->bits, nullptr);

    ASSERT_EQ(load(path, back), kIdravaOk);
    EXPECT_EQ(back->xDpi, 300);
    EXPECT_EQ(back->yDpi, 200);
    EXPECT_EQ(back->pageCount, 1);
    if (row.tolerance == 0) {
        EXPECT_EQ(differences(original.info, back.info), "");
    } else {
        // Stops here on a wrong depth, because the channel comparison that follows only means
        // something between images of the same depth.
        ASSERT_EQ(back->bitsPerPixel, original->bitsPerPixel);
        EXPECT_LE(largestChannelDifference(original.info, back.info), row.tolerance);
    }
}

// Makes one named test per table row, so a failure or a filter names the format directly.
INSTANTIATE_TEST_SUITE_P(IdravaEveryFormatAndDepth, IdravaFormatRoundTrip, testing::ValuesIn(kFormatCases),
                         [](const testing::TestParamInfo<FormatCase>& info) {
                             // GoogleTest does not accept spaces or hyphens in test names, so "BMP
                             // 1-bit" becomes "BMP_1_bit". Names in the table must stay distinct
                             // after this change, because duplicates are rejected.
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// JPEG has neither 1-bit nor palette images, so the saver has to widen them. A black and white
// page comes back as 8-bit gray, and a palette image as 24-bit colour.
TEST(IdravaImageFiles, JpegTakesOneBitAndPaletteImagesAsGrayAndColour) {
    ScratchFolder folder;
    for (Kind kind : {Kind::kBilevel, Kind::kPalette8}) {
        SCOPED_TRACE(kindName(kind));
        Image original, back;
        makeSample(kind, 16, 16, original);
        ASSERT_EQ(save(original, folder.file("page.jpg"), kSaveJpeg), kIdravaOk);
        ASSERT_EQ(load(folder.file("page.jpg"), back), kIdravaOk);
        EXPECT_EQ(back->bitsPerPixel, kind == Kind::kBilevel ? 8 : 24);
    }
}

// The pages differ in depth and size, so a page returned for the wrong index cannot pass for the
// right one.
TEST(IdravaImageFiles, MultiPageTiffGivesItsPageCountAndEveryPage) {
    ScratchFolder folder;
    const std::string path = folder.file("pages.tif");
    Image pages[3];
    makeSample(Kind::kBilevel, 101, 53, pages[0]);
    makeSample(Kind::kGray8, 20, 30, pages[1]);
    makeSample(Kind::kColour24, 7, 5, pages[2]);
    // Pages are appended through one open handle, and the file is read only after MTIFFClose has
    // returned success.
    HMTIFF file = MTIFFOpen(path.c_str());
    ASSERT_NE(file, nullptr);
    for (Image& page : pages) EXPECT_EQ(AppendToMultiPageTiffFileFromCPict(file, page.get()), kIdravaOk);
    pages[1]->compression = 4;  // Group 4 for a gray page is refused and the file stays whole
    // The refused page must leave no trace: the loop below still expects a count of 3 and
    // unchanged pixels on each page.
    EXPECT_EQ(AppendToMultiPageTiffFileFromCPict(file, pages[1].get()), kIdravaBadDepth);
    ASSERT_EQ(MTIFFClose(file), kIdravaOk);

    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        Image look, back;
        look->fileName = const_cast<char*>(path.c_str());
        look->pageIndex = static_cast<std::int16_t>(i);
        ASSERT_EQ(LookImageInfo(look.get()), kIdravaOk);
        EXPECT_EQ(look->pageCount, 3);
        EXPECT_EQ(look->width, pages[i]->width);
        ASSERT_EQ(load(path, back, i), kIdravaOk);
        EXPECT_EQ(differences(pages[i].info, back.info), "");
    }
    // Pages count from 0, so index 3 is the first one past the end of a three-page file.
    Image beyond;
    EXPECT_EQ(load(path, beyond, 3), kIdravaNoSuchPage);
    if (haveTool("tiffinfo")) {
        const std::string info = commandOutput("tiffinfo '" + path + "' 2>/dev/null");
        std::size_t directories = 0;
        // Counts the headings that tiffinfo prints, one per directory. The ++at steps past each
        // match; without it find would return the same place for ever.
        for (std::size_t at = 0; (at = info.find("TIFF Directory", at)) != std::string::npos; ++at) ++directories;
        EXPECT_EQ(directories, 3u);
    }
}

// A page read from a TIFF whose Orientation tag says it is turned is saved
// with Orientation 1 (top-left): the pixels are written as they stand, so no
// other reader turns the saved page again. Checked by libtiff's own tools.
TEST(IdravaImageFiles, ASavedTiffSaysTopLeftWhateverOrientationItWasReadWith) {
    // Both tools are essential here: tiffset makes the turned file and tiffinfo reads the tag, so
    // the test is skipped if either is absent.
    if (!haveTool("tiffset") || !haveTool("tiffinfo")) GTEST_SKIP() << "libtiff tools missing";
    ScratchFolder folder;
    const struct {
        const char* name;
        Kind kind;
        std::uint16_t compression;
    } kCases[] = {
        {"1-bit Group 4", Kind::kBilevel, 0},
        {"8-bit gray LZW", Kind::kGray8, 0},
        {"24-bit Deflate", Kind::kColour24, 8},
    };
    const std::string topLeft = "Orientation: row 0 top, col 0 lhs";
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        Image original;
        makeSample(c.kind, 41, 23, original);
        const std::string turned = folder.file("turned.tif"), saved = folder.file("saved.tif");
        ASSERT_EQ(save(original, turned, kSaveTiff, c.compression), kIdravaOk);
        // Tag 274 is Orientation, and value 6 means that row 0 is the right side and column 0 the
        // top. Only the tag is rewritten; the stored pixels stay as they were saved.
        ASSERT_EQ(std::system(("tiffset -s 274 6 '" + turned + "'").c_str()), 0);
        // Confirms that the tag really changed. Otherwise the file would still say top-left and
        // the check on the saved copy would prove nothing.
        ASSERT_NE(commandOutput("tiffinfo '" + turned + "' 2>&1").find("Orientation: row 0 rhs, col 0 top"),
                  std::string::npos);
        Image read;
        ASSERT_EQ(load(turned, read), kIdravaOk);
        ASSERT_EQ(save(read, saved, kSaveTiff, c.compression), kIdravaOk);
        EXPECT_NE(commandOutput("tiffinfo '" + saved + "' 2>&1").find(topLeft), std::string::npos);
        Image back;
        ASSERT_EQ(load(saved, back), kIdravaOk);
        // Compares with the image as loaded, not with original, so the test sets no rule on
        // whether loading turns the pixels. It only asks that saving and loading again change
        // nothing.
        EXPECT_EQ(differences(read.info, back.info), "") << "the pixels as they were read";
    }
}

// A reader and writer that share the same mistake would still pass a round trip, so here outside
// programs judge the files.
TEST(IdravaImageFiles, IndependentReadersAcceptWhatIsWritten) {
    if (!haveTool("tiffinfo") || !haveTool("identify")) GTEST_SKIP() << "tiffinfo or identify missing";
    ScratchFolder folder;
    Image bilevel, colour;
    makeSample(Kind::kBilevel, 61, 37, bilevel, 300, 200);  // pixel (0, 0) is black
    makeSample(Kind::kColour24, 61, 37, colour, 300, 200);
    // bits serves as the row pointer because the top row comes first. Three different channel
    // values make a swap visible: the readers must report (18, 52, 86), and exchanged red and blue
    // would give (86, 52, 18).
    idrava::setPixel(colour->bits, 0, 24, 0x123456);  // red 0x12, green 0x34, blue 0x56

    ASSERT_EQ(save(bilevel, folder.file("g4.tif"), kSaveTiff), kIdravaOk);
    // Error output is captured as well, so warnings from libtiff appear in the failure message.
    const std::string info = commandOutput("tiffinfo '" + folder.file("g4.tif") + "' 2>&1");
    EXPECT_NE(info.find("CCITT Group 4"), std::string::npos) << info;
    EXPECT_NE(info.find("Resolution: 300, 200 pixels/inch"), std::string::npos) << info;
    EXPECT_NE(info.find("Rows/Strip: 37"), std::string::npos) << info;  // one strip of coded data

    // identify gives bits per channel, so a 24-bit image is listed as 8. The JPEG row has no
    // expected pixel because lossy coding may shift its exact value.
    struct Row {
        const char* file;
        Image* image;
        CPictSaveType type;
        const char* identified;  // width, height, bits per sample
        const char* firstPixel;  // as python's imaging library reads it
    } rows[] = {
        {"a.bmp", &bilevel, kSaveBmp, "61 37 1", "(0, 0, 0)"},
        {"a.png", &bilevel, kSavePng, "61 37 1", "(0, 0, 0)"},
        {"a.tif", &bilevel, kSaveTiff, "61 37 1", "(0, 0, 0)"},
        {"b.bmp", &colour, kSaveBmp, "61 37 8", "(18, 52, 86)"},
        {"b.png", &colour, kSavePng, "61 37 8", "(18, 52, 86)"},
        {"b.tif", &colour, kSaveTiff, "61 37 8", "(18, 52, 86)"},
        {"b.jpg", &colour, kSaveJpeg, "61 37 8", nullptr},
    };
    // Exit status 0 means that the imaging library can be imported. Without it only the pixel
    // checks drop out; those made with identify still run.
    const bool havePython = std::system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") == 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        const std::string path = folder.file(row.file);
        ASSERT_EQ(save(*row.image, path, row.type), kIdravaOk);
        EXPECT_EQ(commandOutput("identify -format '%w %h %[bit-depth]' '" + path + "' 2>&1"), row.identified);
        if (havePython && row.firstPixel) {
            // The path goes in as an argument, not as part of the script, and end="" leaves out
            // the newline so that the text can be compared exactly.
            const std::string pixel = commandOutput(
                "/usr/bin/python3 -c 'import sys; from PIL import Image; "
                "print(Image.open(sys.argv[1]).convert(\"RGB\").getpixel((0, 0)), end=\"\")' '" +
                path + "'");
            EXPECT_EQ(pixel, row.firstPixel);
        }
    }
}

// Runs on scanned pages from the shared data folder and is skipped where the environment variable
// does not point to one.
TEST(IdravaImageFiles, RealPagesLoadWithTheirSizesAndResolutions) {
    const char* shared = std::getenv("VARNEL_SHARED_DIR");
    if (!shared) GTEST_SKIP() << "VARNEL_SHARED_DIR not set";
    const std::filesystem::path pages = std::filesystem::path(shared) / "data" / "pages";
    struct Row {
        const char* file;
        int bitsPerPixel;
    } rows[] = {
        {"8071_093.3B.tif", 1}, {"eurotext.tif", 1},         {"phototest.tif", 1},
        {"1029114_5.jpg", 24},  {"doclaynet_page_01.jpg", 24},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        const std::string path = (pages / row.file).string();
        Image image;
        ASSERT_EQ(load(path, image), kIdravaOk);
        EXPECT_EQ(image->bitsPerPixel, row.bitsPerPixel);
        EXPECT_EQ(CheckCPictParameter(image.get()), kIdravaOk);
        // Without identify there are no reference figures, so only the depth and the descriptor
        // check are tested for this file.
        if (!haveTool("identify")) continue;
        // identify reports 72 dpi for files that state none; the library reports 0.
        std::istringstream facts(commandOutput("identify -format '%w %h %x %y %U' '" + path + "' 2>/dev/null"));
        int width = 0, height = 0;
        double xDpi = 0, yDpi = 0;
        std::string units;
        // The fields are read in the order of the format string above. If identify prints nothing
        // they stay zero and the size comparison fails.
        facts >> width >> height >> xDpi >> yDpi >> units;
        EXPECT_EQ(image->width, width);
        EXPECT_EQ(image->height, height);
        // identify may print fractions, so a value such as 299.999 is rounded to 300 before
        // comparing. With units other than pixels per inch, the library is expected to report 0.
        EXPECT_EQ(image->xDpi, units == "PixelsPerInch" ? std::lround(xDpi) : 0);
        EXPECT_EQ(image->yDpi, units == "PixelsPerInch" ? std::lround(yDpi) : 0);
    }
}

// Every cut of a good file fails with a code and leaves the descriptor as it
// was. The last cut drops 12 bytes: PNG's end chunk, JPEG's last data, a TIFF
// directory entry. (A TIFF that lacks only the last bytes of its final
// next-directory pointer still holds the whole page, and libtiff reads it.)
TEST(IdravaImageFiles, TruncatedAndForeignFilesGiveErrorsAndLoseNothing) {
    ScratchFolder folder;
    Image sample;
    makeSample(Kind::kColour24, 64, 48, sample);
    Image bilevel;
    makeSample(Kind::kBilevel, 64, 48, bilevel);
    const struct {
        const char* name;
        Image* image;
        CPictSaveType type;
    } formats[] = {{"bmp", &sample, kSaveBmp}, {"tif", &bilevel, kSaveTiff}, {"png", &sample, kSavePng}, {"jpg", &sample, kSaveJpeg}};
    for (const auto& format : formats) {
        const std::string good = folder.file(std::string("good.") + format.name);
        ASSERT_EQ(save(*format.image, good, format.type), kIdravaOk);
        const std::string bytes = fileBytes(good);
        // The cuts run from an empty file, through a broken signature and header, to a nearly
        // complete one. The 24-bit BMP has 54 header bytes and 48 rows of 192, 9270 in all, so the
        // cut at 60 leaves just 6 bytes of pixels.
        for (std::size_t cut : {std::size_t{0}, std::size_t{5}, std::size_t{60}, bytes.size() / 2, bytes.size() * 9 / 10, bytes.size() - 12}) {
            SCOPED_TRACE(testing::Message() << format.name << " cut at " << cut << " of " << bytes.size());
            const std::string path = folder.file(std::string("cut.") + format.name);
            writeBytes(path, bytes.substr(0, cut));
            Image kept;
            // A small image is loaded over on purpose. Its buffer address and width show
            // afterwards whether the failed load touched the descriptor.
            makeSample(Kind::kGray8, 3, 3, kept);
            std::uint8_t* keptBits = kept->bits;
            // Failure codes are negative. Only the sign is checked, since the code may vary with
            // the format and the place of the cut.
            EXPECT_LT(load(path, kept), 0);
            EXPECT_EQ(kept->bits, keptBits);
            EXPECT_EQ(kept->width, 3);
        }
    }
    const std::string foreign = folder.file("foreign.tif");
    // The name says TIFF but the contents begin like a GIF, so the expected code shows that the
    // bytes decide the format and not the extension.
    writeBytes(foreign, "GIF89a this is not an image the library reads");
    Image image;
    EXPECT_EQ(load(foreign, image), kIdravaUnknownFormat);
    EXPECT_EQ(load(folder.file("missing.png"), image), kIdravaCannotOpen);
    image->fileName = const_cast<char*>(foreign.c_str());
    EXPECT_EQ(LookImageInfo(image.get()), kIdravaUnknownFormat);
}

// Hand-made BMP headers that lie about the image: each gets its code.
TEST(IdravaImageFiles, LyingBmpHeadersGiveTheirCodes) {
    // Each row fills in only the header fields that matter to its case; the loop builds the rest.
    // An offBits of 54 is the two headers (14 + 40), and 1078 adds a gray table of 256 entries at
    // 4 bytes each.
    struct Row {
        const char* name;
        std::int32_t width, height;
        std::uint16_t bitCount;
        std::uint32_t compression, coloursUsed, offBits;
        int result;
    } rows[] = {
        {"width beyond 65535", 1 << 30, 1, 8, BI_RGB, 0, 1078, kIdravaTooLarge},
        {"height of the lowest int", 4, INT32_MIN, 8, BI_RGB, 0, 1078, kIdravaTooLarge},
        {"zero width", 0, 4, 8, BI_RGB, 0, 1078, kIdravaDamagedFile},
        {"rows beyond the file", 1000, 1000, 24, BI_RGB, 0, 54, kIdravaDamagedFile},
        {"pixels before the header", 4, 4, 24, BI_RGB, 0, 10, kIdravaDamagedFile},
        {"colour table past 256", 4, 4, 8, BI_RGB, 5000, 1078, kIdravaDamagedFile},
        {"run-length coded", 4, 4, 8, BI_RLE8, 0, 1078, kIdravaUnsupported},
        {"16 bits", 4, 4, 16, BI_RGB, 0, 54, kIdravaUnsupported},
    };
    ScratchFolder folder;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BITMAPFILEHEADER file{kBitmapFileType, 0, 0, 0, row.offBits};
        BITMAPINFOHEADER info{40, row.width, row.height, 1, row.bitCount, row.compression, 0, 0, 0, row.coloursUsed, 0};
        std::string bytes(reinterpret_cast<const char*>(&file), sizeof file);
        bytes.append(reinterpret_cast<const char*>(&info), sizeof info);
        // Brings the file to 54 + 1024 + 64 = 1142 bytes. That is far less than the 3,000,000 that
        // the 1000 x 1000 row claims, so that case fails for want of pixels.
        bytes.append(1024 + 64, '\0');  // a gray table and a few rows' worth
        const std::string path = folder.file("lie.bmp");
        writeBytes(path, bytes);
        Image image;
        EXPECT_EQ(load(path, image), row.result);
        EXPECT_EQ(image->bits, nullptr);
    }
}

// Covers refusal by depth, refusal by file type and a stop by the callback. After all three the
// old bytes must still be there and the folder must hold just the one file.
TEST(IdravaImageFiles, FailedOrStoppedSavesKeepTheOldFile) {
    ScratchFolder folder;
    const std::string path = folder.file("page.tif");
    writeBytes(path, "old contents");
    Image gray;
    makeSample(Kind::kGray8, 40, 40, gray);
    EXPECT_EQ(save(gray, path, kSaveTiff, 4), kIdravaBadDepth);  // Group 4 takes 1-bit only
    // The value 9 stands for a save type that the library does not know, so it has to be refused
    // before the file is touched.
    EXPECT_EQ(save(gray, path, static_cast<CPictSaveType>(9)), kIdravaBadParameter);
    gray->fileName = const_cast<char*>(path.c_str());
    gray->saveType = kSavePng;
    // A callback that returns 0 stops the work and any other value lets it go on. This one lets
    // phase 0 pass and stops at the first call from a later phase, so the work has begun when it
    // ends.
    const IdravaProgressProc stopAtOnce = [](int phase, int, int, HWND, void*) { return phase == 0 ? 1 : 0; };
    EXPECT_EQ(SaveImageFileProcEx(gray.get(), stopAtOnce, nullptr, nullptr), kIdravaStopped);
    EXPECT_EQ(fileBytes(path), "old contents");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.file("")), {}), 1);  // no temporary left

    int calls = 0;
    // The last parameter is the pointer given to SaveImageFileProcEx, which is how a lambda
    // without captures reaches the outer counter. It returns 1 so that the save runs to its end.
    const IdravaProgressProc count = [](int, int, int, HWND, void* calls) {
        ++*static_cast<int*>(calls);
        return 1;
    };
    gray->saveType = kSaveBmp;
    // Now the old contents are replaced, by a BMP under the name page.tif. The stopped load below
    // reads that file and must leave the empty descriptor without pixels.
    ASSERT_EQ(SaveImageFileProcEx(gray.get(), count, nullptr, &calls), kIdravaOk);
    EXPECT_GT(calls, 1);
    Image back;
    back->fileName = const_cast<char*>(path.c_str());
    EXPECT_EQ(LoadImageFileProcEx(back.get(), 0, 0, stopAtOnce, nullptr, nullptr), kIdravaStopped);
    EXPECT_EQ(back->bits, nullptr);
}

namespace {

// What a hostile file must give: its code, and for a file that loads, what it holds.
struct HostileImage {
    // Found in the hostile folder by hostilePath. The geometry and resolution fields are compared
    // only when load is kIdravaOk, so failing rows fill them with zeros.
    const char* file;
    int look;   // LookImageInfo
    int load;   // LoadImageFileProc
    int width, height, bitsPerPixel, xDpi, yDpi;  // after a load with kIdravaOk
};

// look and load can differ: looking needs only the header, so missing rows or a cut scan come to
// light on loading. For the clamp, 20000 dots per centimetre are 20000 * 2.54 = 50800 per inch,
// which is held as 32767.
const HostileImage kHostileImages[] = {
    // Resolutions beyond what a descriptor holds are clamped, never wrapped.
    {"bmp_huge_pels_per_metre.bmp", kIdravaOk, kIdravaOk, 1, 1, 24, 32767, 72},
    {"bmp_resolution_out_of_range.bmp", kIdravaOk, kIdravaDamagedFile, 0, 0, 0, 0, 0},  // its rows are missing
    {"jpeg_density_20000_per_cm.jpg", kIdravaOk, kIdravaOk, 8, 8, 8, 32767, 32767},
    {"jpeg_density_40000_per_inch.jpg", kIdravaOk, kIdravaOk, 8, 8, 8, 32767, 32767},
    {"jpeg_resolution_out_of_range.jpg", kIdravaOk, kIdravaDamagedFile, 0, 0, 0, 0, 0},  // its scan is cut
    // Valid, and read like every other PNG.
    {"png_interlaced_gray8.png", kIdravaOk, kIdravaOk, 13, 9, 8, 0, 0},
    // A scan cut short is damage, with or without the end marker after it.
    {"jpeg_scan_cut_with_eoi.jpg", kIdravaOk, kIdravaDamagedFile, 0, 0, 0, 0, 0},
    {"jpeg_scan_cut_no_eoi.jpg", kIdravaOk, kIdravaDamagedFile, 0, 0, 0, 0, 0},
    // A few hundred bytes cannot hold the pixels the header claims: refused
    // before a buffer of that size is made.
    {"jpeg_base_claims_65500x32767.jpg", kIdravaDamagedFile, kIdravaDamagedFile, 0, 0, 0, 0, 0},
    {"jpeg_prog_claims_65500x32767.jpg", kIdravaDamagedFile, kIdravaDamagedFile, 0, 0, 0, 0, 0},
    {"tiff_claims_26754x26754_16bit.tif", kIdravaDamagedFile, kIdravaDamagedFile, 0, 0, 0, 0, 0},
    {"tiff_claims_65535x32767_1bit.tif", kIdravaDamagedFile, kIdravaDamagedFile, 0, 0, 0, 0, 0},
    {"png_claims_65535x32767.png", kIdravaDamagedFile, kIdravaDamagedFile, 0, 0, 0, 0, 0},
    {"bmp_claims_46340x46340.bmp", kIdravaOk, kIdravaDamagedFile, 0, 0, 0, 0, 0},
    // Millions of rows in a few strips: refused before libtiff lays out
    // tables for them, which took seconds.
    {"tiff_claims_4194316_rows.tif", kIdravaTooLarge, kIdravaTooLarge, 0, 0, 0, 0, 0},
    {"tiff_claims_2868903941_rows.tif", kIdravaTooLarge, kIdravaTooLarge, 0, 0, 0, 0, 0},
    // A text chunk claiming 600 MB is refused before it is allocated.
    {"png_chunk_claims_600_mb.png", kIdravaDamagedFile, kIdravaDamagedFile, 0, 0, 0, 0, 0},
};

// Falls back to the current directory when the variable is not set, so the tests then have to be
// started from the source root.
std::string hostilePath(const char* file) {
    const char* source = std::getenv("VARNEL_SOURCE_DIR");
    return std::string(source ? source : ".") + "/fuzz/hostile/" + file;
}

// A TIFF whose one directory holds only a width and a height.
std::string tiffClaiming(bool bigEndian, bool bigTiff, std::uint64_t width, std::uint64_t height) {
    // Built byte by byte through put, so the result does not depend on the byte order of the
    // machine running the test.
    std::string bytes;
    auto put = [&](std::uint64_t value, int size) {
        // Appends the low size bytes of value in the chosen order: 42 in two bytes becomes 2A 00
        // for little-endian and 00 2A for big-endian.
        for (int i = 0; i < size; ++i) bytes += static_cast<char>(value >> (8 * (bigEndian ? size - 1 - i : i)) & 0xFF);
    };
    bytes = bigEndian ? "MM" : "II";
    // Width of offsets, counts and values: 4 bytes in classic TIFF, 8 in BigTIFF.
    const int field = bigTiff ? 8 : 4;
    put(bigTiff ? 43 : 42, 2);
    // Only BigTIFF has these two words after its version number: the size of its offsets, then a
    // zero.
    if (bigTiff) put(8, 2), put(0, 2);
    // Offset of the directory, which starts right after this field. The size is taken before the
    // field is appended, so classic TIFF gets 4 + 4 = 8 and BigTIFF 8 + 8 = 16.
    put(bytes.size() + field, field);
    // Number of directory entries, itself wider in BigTIFF.
    put(2, bigTiff ? 8 : 2);
    // Tag 256 is the width and 257 the height. TIFF wants entries in ascending tag order, so the
    // pairs must not be exchanged.
    for (const auto& [tag, value] : {std::pair{256, width}, std::pair{257, height}}) {
        put(tag, 2);
        put(bigTiff ? 16 : 4, 2);  // LONG8 or LONG
        put(1, field);
        // A single value fills the field exactly, so it is stored in the entry itself and not at
        // an offset elsewhere.
        put(value, field);
    }
    // A next-directory offset of zero ends the chain, so the file has one page. A classic file
    // comes to 8 + 2 + 2 * 12 + 4 = 38 bytes.
    put(0, field);
    return bytes;
}

// Sizes beyond the largest image are refused from the header in every byte
// order and in BigTIFF; sizes within it go on to libtiff, which finds the
// rest of the page missing.
TEST(IdravaImageFiles, TiffSizesBeyondTheLargestImageAreRefusedFromTheHeader) {
    // The last row is the counterpart to the others: 5 x 5 passes the size limit and fails only
    // because the directory names no pixel data. Its different code shows that the limit itself
    // refused the other rows.
    struct Row {
        const char* name;
        bool bigEndian, bigTiff;
        std::uint64_t width, height;
        int result;
    } rows[] = {
        {"little-endian, millions of rows", false, false, 5, 4194316, kIdravaTooLarge},
        {"big-endian, too wide", true, false, 70000, 5, kIdravaTooLarge},
        {"BigTIFF, millions of rows", false, true, 5, 4194316, kIdravaTooLarge},
        {"within the limits", false, false, 5, 5, kIdravaDamagedFile},
    };
    ScratchFolder folder;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = folder.file("claims.tif");
        writeBytes(path, tiffClaiming(row.bigEndian, row.bigTiff, row.width, row.height));
        Image image;
        EXPECT_EQ(load(path, image), row.result);
    }
}

}  // namespace

// Files that crashed, wrapped a resolution, took gigabytes or passed damage
// off as success: each gives its code at once, and a failed load keeps the
// caller's image.
TEST(IdravaImageFiles, HostileFilesGiveTheirCodes) {
    for (const HostileImage& row : kHostileImages) {
        SCOPED_TRACE(row.file);
        const std::string path = hostilePath(row.file);
        // Stops if the file is not there, so a wrong folder is reported as such and not as an
        // unexpected code from the library.
        ASSERT_TRUE(std::filesystem::exists(path));
        Image look;
        look->fileName = const_cast<char*>(path.c_str());
        EXPECT_EQ(LookImageInfo(look.get()), row.look);
        Image image;
        // Gives the descriptor an image beforehand; a failed load has to leave that same buffer in
        // place.
        makeSample(Kind::kGray8, 3, 3, image);
        std::uint8_t* keptBits = image->bits;
        // An unexpected result ends the test here, because the checks below depend on whether the
        // load succeeded.
        ASSERT_EQ(load(path, image), row.load);
        if (row.load != kIdravaOk) {
            EXPECT_EQ(image->bits, keptBits);
            continue;
        }
        EXPECT_EQ(image->width, row.width);
        EXPECT_EQ(image->height, row.height);
        EXPECT_EQ(image->bitsPerPixel, row.bitsPerPixel);
        EXPECT_EQ(image->xDpi, row.xDpi);
        EXPECT_EQ(image->yDpi, row.yDpi);
    }
}

// The interlaced page holds the pixels an independent reader finds in it.
TEST(IdravaImageFiles, InterlacedPngMatchesAnIndependentReader) {
    if (!haveTool("convert")) GTEST_SKIP() << "ImageMagick missing";
    const std::string path = hostilePath("png_interlaced_gray8.png");
    Image image;
    ASSERT_EQ(load(path, image), kIdravaOk);
    ASSERT_EQ(image->bitsPerPixel, 8);
    // "gray:-" writes bare samples to standard output, one byte per pixel with no header or row
    // padding, so a 13 x 9 page gives 117 bytes.
    const std::string gray = commandOutput("convert '" + path + "' -depth 8 gray:-");
    // Guards the indexing below: with fewer bytes, for instance after a failed conversion, the
    // loop would read past the end of the string.
    ASSERT_EQ(gray.size(), static_cast<std::size_t>(image->width * image->height));
    // The two layouts differ in row length: the descriptor pads 13 pixels to 16 bytes, while the
    // converted data stays at 13. So one side goes through rowOf and the other through y * width.
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x)
            ASSERT_EQ(idrava::rowOf(image.info, y)[x], static_cast<std::uint8_t>(gray[y * image->width + x])) << x << "," << y;
}

