/*
 * Repacks a scanned page into the image library's row layout and saves it as TIFF; separately,
 * keeps the running number of a duplex scan. The two parts share no state. For each page nextName
 * is asked first and step called after storing; propose changes nothing, so its start counts only
 * once the caller puts it in next.
 */
#include "input/scanned_pages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "cpict_info.h"
#include "idrava_file.h"  // for idrava::saveImageAs
#include "skelvane.h"

namespace varnel::input {

namespace {

// Rows of the image library are padded to whole 32-bit words.
int paddedRowBytes(int width, int bits) { return (width * bits + 31) / 32 * 4; }

// Characters a duplex name takes beyond the document name: five digits and ".tif".
constexpr std::size_t kDuplexSuffixBytes = 9;

}  // namespace

bool WriteScannedPage(const skelvane::Page& page, const std::string& path) {
    // The buffer must hold all the rows it claims, since the copy below walks it by bytesPerRow.
    if (page.width <= 0 || page.height <= 0 ||
        page.rows.size() < static_cast<std::size_t>(page.bytesPerRow) * static_cast<std::size_t>(page.height))
        return false;
    CPICT_INFO picture{};
    picture.width = page.width;
    picture.height = page.height;
    picture.bitsPerPixel = static_cast<std::int16_t>(page.bitsPerPixel);
    picture.bytesPerRow = paddedRowBytes(page.width, page.bitsPerPixel);
    picture.xDpi = picture.yDpi = static_cast<std::int16_t>(page.dpi);
    const std::size_t size = static_cast<std::size_t>(picture.bytesPerRow) * static_cast<std::size_t>(page.height);
    std::unique_ptr<std::uint8_t, decltype(&std::free)> bits(static_cast<std::uint8_t*>(std::calloc(size, 1)),
                                                             &std::free);
    if (!bits) return false;
    // Bytes that carry pixels, without padding: 100 one-bit pixels pack into 13 bytes while the
    // library's row takes 16. The 3 left over stay zero from calloc.
    const std::size_t packed = static_cast<std::size_t>((page.width * page.bitsPerPixel + 7) / 8);
    for (int y = 0; y < page.height; ++y) {
        const std::uint8_t* from = page.rows.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(page.bytesPerRow);
        std::uint8_t* to = bits.get() + static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.bytesPerRow);
        if (page.bitsPerPixel != 24) {
            std::memcpy(to, from, packed);
            continue;
        }
        // The scanner's red, green, blue become the library's blue, green, red.
        for (int x = 0; x < page.width; ++x) {
            to[3 * x] = from[3 * x + 2];
            to[3 * x + 1] = from[3 * x + 1];
            to[3 * x + 2] = from[3 * x];
        }
    }
    picture.bits = bits.get();
    const int saved = idrava::saveImageAs(picture, path, kSaveTiff);
    // The picture only borrows the buffer for the save; the unique_ptr frees it.
    picture.bits = nullptr;
    return saved > 0;
}

DuplexNumbering::Proposal DuplexNumbering::propose() const {
    // After fronts 1, 3 and 5, next is 7 and the backs start at 6.
    if (next % 2 == 1 && next != 1) return {next - 1, true};
    return {1, false};
}

std::string DuplexNumbering::nextName() const {
    // The longest name accepted is 246 bytes, as 246 + 9 stays below 256.
    if (next < 1 || name.size() + kDuplexSuffixBytes >= kDuplexNameLimit) return {};
    char digits[16];
    std::snprintf(digits, sizeof digits, "%05d", next);
    return name + digits + ".tif";
}

// Parity alone tells the pass. Backs go from 2 to 0, which nextName refuses.
void DuplexNumbering::step() { next += next % 2 == 1 ? 2 : -2; }

}  // namespace varnel::input
