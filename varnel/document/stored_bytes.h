// Little-endian field-by-field writing and bounds-checked reading for the
// stored forms of the page and document model, plus whole-file reads and
// saves that replace the old file only when the new one is complete.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace varnel::document {

using Bytes = std::vector<std::uint8_t>;

class ByteWriter {
public:
    explicit ByteWriter(Bytes& out) : out_(out) {}

    void u8(std::uint8_t v) { out_.push_back(v); }
    void u16(std::uint16_t v) {
        u8(static_cast<std::uint8_t>(v));
        u8(static_cast<std::uint8_t>(v >> 8));
    }
    void i16(std::int16_t v) { u16(static_cast<std::uint16_t>(v)); }
    void i32(std::int32_t v) {
        const auto u = static_cast<std::uint32_t>(v);
        for (int shift = 0; shift < 32; shift += 8) u8(static_cast<std::uint8_t>(u >> shift));
    }
    void bytes(const void* data, std::size_t n) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        out_.insert(out_.end(), p, p + n);
    }
    // A NUL-terminated text in a fixed field: cut to size - 1 bytes, the rest zero.
    void text(const char* s, std::size_t size) {
        const std::size_t n = s ? strnlen(s, size - 1) : 0;
        bytes(s, n);
        zeros(size - n);
    }
    void zeros(std::size_t n) { out_.insert(out_.end(), n, 0); }

private:
    Bytes& out_;
};

// Reads from a span. Every read checks the room left: a short input sets the
// failed flag and yields zeros, so a reader checks once after a record.
class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> in, std::size_t start = 0) : in_(in), pos_(start) {
        if (start > in.size()) failed_ = true, pos_ = in.size();
    }

    bool has(std::size_t n) const { return in_.size() - pos_ >= n; }
    bool failed() const { return failed_; }
    std::size_t position() const { return pos_; }
    std::size_t remaining() const { return in_.size() - pos_; }

    std::uint8_t u8() {
        if (!has(1)) return fail(), 0;
        return in_[pos_++];
    }
    std::uint16_t u16() {
        const std::uint16_t lo = u8();
        return static_cast<std::uint16_t>(lo | (u8() << 8));
    }
    std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
    std::int32_t i32() {
        std::uint32_t v = 0;
        for (int shift = 0; shift < 32; shift += 8) v |= static_cast<std::uint32_t>(u8()) << shift;
        return static_cast<std::int32_t>(v);
    }
    void bytes(void* out, std::size_t n) {
        if (!has(n)) {
            std::memset(out, 0, n);
            fail();
            return;
        }
        std::memcpy(out, in_.data() + pos_, n);
        pos_ += n;
    }
    // A fixed text field into a buffer of the same size, always terminated.
    void text(char* out, std::size_t size) {
        bytes(out, size);
        out[size - 1] = '\0';
    }
    void skip(std::size_t n) {
        if (!has(n)) return fail();
        pos_ += n;
    }

private:
    void fail() {
        failed_ = true;
        pos_ = in_.size();
    }

    std::span<const std::uint8_t> in_;
    std::size_t pos_ = 0;
    bool failed_ = false;
};

// Result of the whole-file helpers.
enum class FileResult { kOk, kCannotOpen, kTooLarge, kWriteFailed };

// The whole file into out.
FileResult readWholeFile(const std::string& path, Bytes& out);
// Writes bytes to a temporary file beside path and renames it over path only
// when every byte went out, so a failure leaves the old file whole.
FileResult saveWholeFile(const std::string& path, std::span<const std::uint8_t> bytes);
bool fileExists(const std::string& path);

}  // namespace varnel::document
