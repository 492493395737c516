// PCX pictures and DCX files: the page count from the head of the file, then
// every page the table names. Each page is held to the image limits; one
// that is read must be within them.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <cstdint>
#include <cstdlib>

#include "app/pcx_reader.h"
#include "document/image_limits.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer file(&bytes);
    if (!file.open(QIODevice::ReadOnly)) return 0;
    const int pages = varnel::PcxPageCount(file);
    for (int page = 1; page <= pages; ++page) {
        const QImage image = varnel::ReadPcxPage(file, page);
        if (!image.isNull() && !varnel::document::WithinImageLimits(static_cast<std::uint64_t>(image.width()),
                                                                    static_cast<std::uint64_t>(image.height())))
            std::abort();
    }
    return 0;
}
