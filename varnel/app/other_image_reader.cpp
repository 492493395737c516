#include "app/other_image_reader.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryFile>
#include <cstdint>

#include "document/dib_pict.h"  // for ScopedPict
#include "idrava_file.h"         // for LookImageInfo, LoadImageFileProc
#include "idrava_result.h"       // for kIdravaOk, kIdravaUnsupported

namespace varnel {

namespace {

// Only a variant the image library knows it does not read goes to another
// reader; a damaged file stays refused rather than read in part.
bool unsupportedByLibrary(const std::string& path) {
    document::ScopedPict info;
    std::string name = path;
    info.fileName = name.data();
    return LookImageInfo(&info) == kIdravaUnsupported;
}

QImageReader readerOf(const std::string& path) { return QImageReader(QFile::decodeName(path.c_str())); }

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
    const QImage image = readerOf(path).read();
    if (image.isNull()) return false;
    info->width = image.width();
    info->height = image.height();
    info->xDpi = static_cast<std::int16_t>(image.dotsPerMeterX() * kInchesPerMetre + 0.5);
    info->yDpi = static_cast<std::int16_t>(image.dotsPerMeterY() * kInchesPerMetre + 0.5);
    return true;
}

bool loadWithOtherReader(const std::string& path, int page, CPICT_INFO* picture) {
    if (!unsupportedByLibrary(path)) return false;
    QImageReader reader = readerOf(path);
    if (page > 1 && !reader.jumpToImage(page - 1)) return false;
    const QImage image = reader.read();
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
    return loaded;
}

}  // namespace varnel
