// 1-bit test images drawn as text: '#' is a black pixel, anything else white.
// Rows are whole bytes, the leftmost pixel in the high bit; the usable width
// of a row is 8 x bytesPerRow.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "cpict_info.h"

class BitImage {
public:
    // An all-white image of width x height pixels; bytesPerRow 0 means as few bytes as hold the width.
    BitImage(int width, int height, int bytesPerRow = 0) {
        const int stride = bytesPerRow > 0 ? bytesPerRow : (width + 7) / 8;
        bits_.assign(static_cast<std::size_t>(stride) * height, 0);
        info_.bits = bits_.data();
        info_.width = width;
        info_.bytesPerRow = stride;
        info_.height = height;
        info_.bitsPerPixel = 1;
        info_.effectiveDpi = 400;
    }

    static BitImage fromRows(const std::vector<std::string>& rows, int bytesPerRow = 0) {
        BitImage image(rows.empty() ? 0 : static_cast<int>(rows[0].size()), static_cast<int>(rows.size()),
                       bytesPerRow);
        for (int y = 0; y < static_cast<int>(rows.size()); ++y) {
            for (int x = 0; x < static_cast<int>(rows[y].size()); ++x) image.set(x, y, rows[y][x] == '#');
        }
        return image;
    }

    BitImage(const BitImage& other) : bits_(other.bits_), info_(other.info_) { info_.bits = bits_.data(); }
    BitImage& operator=(const BitImage&) = delete;

    void set(int x, int y, bool black = true) {
        std::uint8_t& byte = bits_[static_cast<std::size_t>(y) * info_.bytesPerRow + x / 8];
        const auto bit = static_cast<std::uint8_t>(0x80u >> (x % 8));
        byte = black ? static_cast<std::uint8_t>(byte | bit) : static_cast<std::uint8_t>(byte & ~bit);
    }
    bool black(int x, int y) const {
        return (bits_[static_cast<std::size_t>(y) * info_.bytesPerRow + x / 8] & (0x80u >> (x % 8))) != 0;
    }
    void clear() { std::fill(bits_.begin(), bits_.end(), 0); }
    void fill(int left, int top, int right, int bottom) {
        for (int y = top; y <= bottom; ++y) {
            for (int x = left; x <= right; ++x) set(x, y);
        }
    }
    int blackCount() const {
        int n = 0;
        for (std::uint8_t b : bits_) n += __builtin_popcount(b);
        return n;
    }

    CPICT_INFO* info() { return &info_; }
    const CPICT_INFO* info() const { return &info_; }
    int width() const { return 8 * info_.bytesPerRow; }
    int height() const { return info_.height; }

private:
    std::vector<std::uint8_t> bits_;
    CPICT_INFO info_{};
};
