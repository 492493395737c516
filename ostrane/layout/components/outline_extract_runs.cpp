/*
 * Turns one image row into a list of black runs by feeding its bytes, left to right, to a small
 * collector that remembers whether a run is open. That state carries over from byte to byte, so a
 * run may span many of them. The two edge bytes are masked first, and the bytes between are
 * skipped eight at a time while they cannot change the state.
 */
#include "layout/components/outline_extract_runs.h"

#include <bit>
#include <cstring>

#include "cpict_info.h"

namespace ostrane {

namespace {

// Mask of the pixels of byte `byte` that lie within columns left..right.
std::uint8_t columnMask(int byte, int left, int right) {
    // For columns 3..5 in byte 0 both edges apply: 0x1F & 0xFC leaves 0x1C. Bytes between the
    // edges keep 0xFF.
    std::uint8_t mask = 0xFF;
    if (byte == left >> 3) mask &= static_cast<std::uint8_t>(0xFFu >> (left & 7));
    if (byte == right >> 3) mask &= static_cast<std::uint8_t>(0xFFu << (7 - (right & 7)));
    return mask;
}

// memcpy allows any alignment. Byte order does not matter, since the word is only compared with
// all zeros or all ones.
std::uint64_t loadWord(const std::uint8_t* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Appends runs while walking the row; a run is open between begin and end.
class RunCollector {
public:
    explicit RunCollector(PixelRun* runs) : runs_(runs) {}

    void begin(int x) {
        open_ = true;
        start_ = x;
    }
    void end(int x) {
        runs_[count_++] = PixelRun{start_, x, kNoComponent};
        open_ = false;
    }
    bool open() const { return open_; }
    int count() const { return count_; }

    // One byte of pixels whose leftmost pixel is column x0.
    void byte(std::uint8_t v, int x0) {
        if (v == 0x00) {
            if (open_) end(x0 - 1);
            return;
        }
        if (v == 0xFF) {
            if (!open_) begin(x0);
            return;
        }
        // Each turn jumps to the next colour change. For 0x3C at x0 = 8 with no run open, two
        // zeros begin a run at 10, four ones end it at 13, and the zeros left push pos past 7. A
        // run reaching the last bit stays open for the next byte.
        for (int pos = 0; pos < 8;) {
            const auto rest = static_cast<std::uint8_t>(v << pos);
            if (open_) {
                pos += std::countl_one(rest);
                if (pos < 8) end(x0 + pos - 1);
            } else {
                pos += std::countl_zero(rest);
                if (pos < 8) begin(x0 + pos);
            }
        }
    }

private:
    PixelRun* runs_;
    int count_ = 0;
    bool open_ = false;
    int start_ = 0;
};

}  // namespace

LayoutRect reduceAndClampRect(LayoutRect rect, int factor, const CPICT_INFO& image) {
    rect.left /= factor;
    rect.top /= factor;
    rect.right /= factor;
    rect.bottom /= factor;
    return clampRectToImage(rect, image);
}

int collectRowRuns(const CPICT_INFO& image, int y, int left, int right, PixelRun* runs) {
    const std::uint8_t* row = image.bits + static_cast<std::ptrdiff_t>(y) * image.bytesPerRow;
    RunCollector collector(runs);
    const int firstByte = left >> 3;
    const int lastByte = right >> 3;
    collector.byte(row[firstByte] & columnMask(firstByte, left, right), firstByte * 8);
    for (int b = firstByte + 1; b < lastByte; ++b) {
        // Eight white bytes outside a run, or eight black ones inside, change nothing.
        const std::uint64_t same = collector.open() ? ~std::uint64_t{0} : 0;
        while (b + 8 <= lastByte && loadWord(row + b) == same) b += 8;
        if (b < lastByte) collector.byte(row[b], b * 8);
    }
    // When both edges share a byte, the first call has already applied both masks, and a second
    // would record its runs twice.
    if (lastByte > firstByte) collector.byte(row[lastByte] & columnMask(lastByte, left, right), lastByte * 8);
    // Needed when right is the last column of its byte; otherwise the masked zeros after right
    // have already closed the run there.
    if (collector.open()) collector.end(right);
    return collector.count();
}

}  // namespace ostrane
