#include "app/other_image_reader.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryFile>
#include <algorithm>
#include <cstdint>

#include "app/pcx_reader.h"      // for PcxPageCount, ReadPcxPage
#include "document/dib_pict.h"  // for ScopedPict
#include "idrava_file.h"         // for LookImageInfo, LoadImageFileProc
#include "idrava_result.h"       // for kIdravaOk, kIdravaUnsupported
#include "resolution.h"          // for idrava::dpiFromFile

namespace varnel {

namespace {

int pcxPageCount(const std::string& path) {
    QFile file(QFile::decodeName(path.c_str()));
    return file.open(QIODevice::ReadOnly) ? PcxPageCount(file) : 0;
}

// Only a variant the image library knows it does not read, or a PCX or
// DCX file, goes to another reader; a damaged file stays refused rather than
// read in part.
bool unsupportedByLibrary(const std::string& path) {
    document::ScopedPict info;
    std::string name = path;
    info.fileName = name.data();
    const int result = LookImageInfo(&info);
    return result == kIdravaUnsupported || (result == kIdravaUnknownFormat && pcxPageCount(path) > 0);
}

// Page (from 1) of the file as the PCX reader or Qt's readers find it.
QImage readPage(const std::string& path, int page) {
    QFile file(QFile::decodeName(path.c_str()));
    if (!file.open(QIODevice::ReadOnly)) return {};
    if (PcxPageCount(file) > 0) return ReadPcxPage(file, page);
    file.close();
    QImageReader reader(QFile::decodeName(path.c_str()));
    if (page > 1 && !reader.jumpToImage(page - 1)) return {};
    return reader.read();
}

// The image in a depth the image library keeps: 1-bit, 8-bit gray or
// 24-bit colour.
QImage inLibraryDepth(const QImage& image) {
    if (image.depth() == 1) return image.convertToFormat(QImage::Format_Mono);
    if (image.isGrayscale()) return image.convertToFormat(QImage::Format_Grayscale8);
    return image.convertToFormat(QImage::Format_RGB888);
}

}  // namespace

bool lookWithOtherReader(const std::string& path, CPICT_INFO* info) {
    constexpr double kInchesPerMetre = 0.0254;
    if (!unsupportedByLibrary(path)) return false;
    const QImage image = readPage(path, 1);
    if (image.isNull()) return false;
    info->width = image.width();
    info->height = image.height();
    // Clamped as the image library clamps a file's resolution.
    info->xDpi = idrava::dpiFromFile(image.dotsPerMeterX() * kInchesPerMetre);
    info->yDpi = idrava::dpiFromFile(image.dotsPerMeterY() * kInchesPerMetre);
    return true;
}

bool loadWithOtherReader(const std::string& path, int page, CPICT_INFO* picture) {
    if (!unsupportedByLibrary(path)) return false;
    const QImage image = readPage(path, page);
    if (image.isNull()) return false;
    // A name of its own in the temporary folder: no other file is overwritten.
    QTemporaryFile temporary(QDir::tempPath() + QStringLiteral("/varnel-other-XXXXXX.png"));
    if (!temporary.open() || !inLibraryDepth(image).save(&temporary, "PNG")) return false;
    temporary.close();
    std::string name = QFile::encodeName(temporary.fileName()).toStdString();
    char* const fileName = picture->fileName;
    const auto pageIndex = picture->pageIndex;
    picture->fileName = name.data();
    picture->pageIndex = 0;
    const bool loaded = LoadImageFileProc(picture, 0, 0) == kIdravaOk;
    picture->fileName = fileName;
    picture->pageIndex = pageIndex;
    // The pages of the file, not of the one-page stand-in.
    picture->pageCount = static_cast<std::int16_t>(std::max(1, pcxPageCount(path)));
    return loaded;
}

}  // namespace varnel
