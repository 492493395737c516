// The document builder: fixed objects first (Info 1, ProcSet 2, Catalog 3,
// Pages 4), then per page its page object, its content stream and its
// pictures, numbered in the order made. Saving writes every object in number
// order, then the cross-reference table and the trailer.
#include <unistd.h>
#include <zlib.h>

#include <QString>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "output/pdf_file.h"

namespace varnel::pdf {

namespace {

constexpr char kHeader[] = "%PDF-1.4\r\n";
constexpr int kInfoObject = 1, kProcSetObject = 2, kCatalogObject = 3, kPagesObject = 4;
constexpr int kFirstFreeObject = 5;
// Media boxes stay within what readers accept, in points.
constexpr int kMinPagePoints = 72, kMaxPagePoints = 3240;
// Document information texts are UTF-16BE after its byte-order mark. A
// language mark after it is not part of a PDF 1.4 text string: readers show
// it as a character.
constexpr char kTextPrefix[] = "FEFF";
constexpr char kStreamEnd[] = "\rendstream\r\nendobj\r\n";

std::string format(const char* pattern, auto... values) {
    const int size = std::snprintf(nullptr, 0, pattern, values...);
    std::string text(static_cast<std::size_t>(size), '\0');
    std::snprintf(text.data(), text.size() + 1, pattern, values...);
    return text;
}

std::string utf16Hex(const std::string& utf8) {
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    std::string hex;
    for (const QChar unit : text) hex += format("%04X", static_cast<unsigned>(unit.unicode()));
    return hex;
}

// "YYYYMMDDHHmmSS+HH'00'" in local time.
std::string creationDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const long offset = local.tm_gmtoff;
    return format("%04d%02d%02d%02d%02d%02d%c%02ld'%02ld'", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                  local.tm_hour, local.tm_min, local.tm_sec, offset < 0 ? '-' : '+', std::labs(offset) / 3600,
                  std::labs(offset) % 3600 / 60);
}

int mediaPoints(double points) {
    return std::clamp(static_cast<int>(points + 0.5), kMinPagePoints, kMaxPagePoints);
}

std::string deflate(const std::string& text) {
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
                  static_cast<uLong>(text.size()), Z_BEST_COMPRESSION) != Z_OK)
        return {};
    out.resize(size);
    return out;
}

std::string imageObject(int number, int nameIndex, const PdfImage& image) {
    std::string text = format("%d 0 obj\r\n<<\r\n/Type /XObject\r\n/Subtype /Image\r\n/Name /im%d\r\n", number, nameIndex);
    if (image.coding == PdfImage::Coding::kCcittG4) {
        text += format("/Width %u\r\n/Height %u\r\n/BitsPerComponent 1\r\n/ColorSpace /DeviceGray\r\n/Length %zu\r\n"
                       "/Filter /CCITTFaxDecode\r\n/DecodeParms\r\n<<\r\n/K -1\r\n/EndOfLine false\r\n"
                       "/EncodeByteAlign false\r\n/Columns %u\r\n/Rows %u\r\n/EndOfBlock false\r\n/BlackIs1 false\r\n"
                       "/DamagedRowsBeforeError -1\r\n>>\r\n>>\r\nstream\r\n",
                       image.pixelWidth, image.pixelHeight, image.data.size(), image.pixelWidth, image.pixelHeight);
    } else {
        text += format("/Filter /DCTDecode\r\n/Width %u\r\n/Height %u\r\n/BitsPerComponent 8\r\n/ColorSpace /%s\r\n"
                       "/Length %zu\r\n>>\r\nstream\r\n",
                       image.pixelWidth, image.pixelHeight, image.colour ? "DeviceRGB" : "DeviceGray",
                       image.data.size());
    }
    text.append(reinterpret_cast<const char*>(image.data.data()), image.data.size());
    return text + kStreamEnd;
}

}  // namespace

struct CPDFfile::Page {
    int number = 0;          // the page object; its content stream follows
    int firstImageName = 0;  // name index of its first picture
    int widthPoints = 0, heightPoints = 0;
    std::vector<PdfImage> images;  // numbered after the content stream, in order
};

CPDFfile::CPDFfile() = default;
CPDFfile::~CPDFfile() = default;

int CPDFfile::AddPage(const CPDFdata& model) {
    auto page = std::make_unique<Page>();
    const int before = pages_.empty() ? kFirstFreeObject
                                      : pages_.back()->number + 2 + static_cast<int>(pages_.back()->images.size());
    page->number = before;
    page->firstImageName = imageCount_;
    page->widthPoints = mediaPoints(model.widthPoints());
    page->heightPoints = mediaPoints(model.heightPoints());
    page->images = model.images();
    imageCount_ += static_cast<int>(page->images.size());
    pages_.push_back(std::move(page));
    return pageCount();
}

std::string CPDFfile::buildFile() const {
    std::string file = kHeader;
    std::vector<std::size_t> offsets(1, 0);
    auto add = [&](const std::string& object) {
        offsets.push_back(file.size());
        file += object;
    };
    add(format("%d 0 obj\r\n<<\n/Creator <%s%s>\r\n/CreationDate (D:%s)\r\n/Producer <%s%s>\r\n/Title <%s%s>\r\n>>\n"
               "endobj\r\n",
               kInfoObject, kTextPrefix, utf16Hex(creator_).c_str(), creationDate().c_str(), kTextPrefix,
               utf16Hex(producer_).c_str(), kTextPrefix, utf16Hex(title_).c_str()));
    add(format("%d 0 obj\r\n[ /PDF %s]\r\nendobj\r\n", kProcSetObject, imageCount_ > 0 ? "/ImageB /ImageC " : ""));
    add(format("%d 0 obj\r\n<<\r\n/Type /Catalog\r\n/Pages %d 0 R\r\n/OpenAction [ %d 0 R /Fit ]\r\n>>\r\nendobj\r\n",
               kCatalogObject, kPagesObject, pages_.front()->number));
    std::string kids;
    for (const auto& page : pages_) kids += format("%d 0 R ", page->number);
    add(format("%d 0 obj\r\n<<\r\n/Type /Pages\r\n/Kids [ %s]\r\n/Count %d\r\n>>\r\nendobj\r\n", kPagesObject,
               kids.c_str(), pageCount()));
    for (const auto& page : pages_) {
        std::string resources, operators;
        for (std::size_t i = 0; i < page->images.size(); ++i) {
            const PdfImage& image = page->images[i];
            const int name = page->firstImageName + static_cast<int>(i);
            resources += format("/im%d %d 0 R\r\n", name, page->number + 2 + static_cast<int>(i));
            operators += format("q\r%f 0 0 %f %f %f cm\r/im%d Do\rQ\r", image.width, image.height, image.x, image.y,
                                name);
        }
        add(format("%d 0 obj\r\n<<\r\n/Type /Page\r\n/Parent %d 0 R\r\n/Resources <<\r\n/XObject <<\r\n%s>>\r\n"
                   "/ProcSet %d 0 R\r\n>>\r\n/Contents [ %d 0 R ]\r\n/MediaBox [ 0 0 %d %d ]\r\n>>\r\nendobj\r\n",
                   page->number, kPagesObject, resources.c_str(), kProcSetObject, page->number + 1,
                   page->widthPoints, page->heightPoints));
        const std::string stream = deflate(operators);
        add(format("%d 0 obj\r\n<<\r\n/Length %zu\r\n/Filter /FlateDecode\r\n>>\r\nstream\r\n", page->number + 1,
                   stream.size()) +
            stream + kStreamEnd);
        for (std::size_t i = 0; i < page->images.size(); ++i)
            add(imageObject(page->number + 2 + static_cast<int>(i), page->firstImageName + static_cast<int>(i),
                            page->images[i]));
    }
    const std::size_t xref = file.size();
    file += format("xref\r\n0 %zu\r\n0000000000 65535 f\r\n", offsets.size());
    for (std::size_t i = 1; i < offsets.size(); ++i) file += format("%010zu 00000 n\r\n", offsets[i]);
    file += format("trailer\r\n<<\r\n/Size %zu\r\n/Root %d 0 R\r\n/Info %d 0 R\r\n>>\r\nstartxref\r\n%zu\r\n%%%%EOF\r\n",
                   offsets.size(), kCatalogObject, kInfoObject, xref);
    return file;
}

int CPDFfile::Save(const std::string& path) {
    error_.clear();
    if (pages_.empty()) return 0;
    const std::string file = buildFile();
    // Written beside the destination, which it replaces only when complete.
    const std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (out) out.write(file.data(), static_cast<std::streamsize>(file.size()));
        if (out) out.close();
        if (!out) {
            error_ = std::strerror(errno != 0 ? errno : EIO);
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return 0;
        }
    }
    std::error_code renamed;
    std::filesystem::rename(temporary, path, renamed);
    if (renamed) {
        error_ = renamed.message();
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return 0;
    }
    return 1;
}

}  // namespace varnel::pdf
