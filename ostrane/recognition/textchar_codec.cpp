/*
 * Packs recognised characters and rectangles into bytes field by field, so struct padding never
 * reaches the stored form. The order of calls in the character writer is the layout, and the
 * character reader must follow it exactly. Writing appends to the caller's buffer, while reading
 * fills a new vector.
 */
#include "recognition/textchar_codec.h"

#include "records/le_bytes.h"  // for ByteWriter, ByteReader
#include "textchar.h"

namespace ostrane {

void writeTextChars(std::span<const TextChar> records, std::vector<std::uint8_t>& out) {
    ByteWriter writer(out);
    for (const TextChar& record : records) {
        writer.u8(record.leadByte);
        writer.u8(record.codeByte);
        writer.i16(record.rectIndex);
        writer.u8(record.userByte);
        writer.u8(record.markByte);
        writer.i16(record.areaNo);
        writer.i16(record.typeface);
        // Starts at byte 10 of the record, so the layout has no gap that would align the four-byte
        // value.
        writer.i32(record.letterColor);
        writer.i16(record.charClass);
        writer.i16(record.charSize);
    }
}

void writeTextRects(std::span<const TextRect> rects, std::vector<std::uint8_t>& out) {
    ByteWriter writer(out);
    for (const TextRect& rect : rects) {
        writer.i32(rect.left);
        writer.i32(rect.top);
        writer.i32(rect.right);
        writer.i32(rect.bottom);
    }
}

std::vector<TextChar> readTextChars(std::span<const std::uint8_t> bytes) {
    std::vector<TextChar> records;
    ByteReader reader(bytes);
    // Needs a whole record before reading any field: 40 bytes give two records and leave 4 unread.
    while (reader.has(kTextCharBytes)) {
        TextChar record{};
        record.leadByte = reader.u8();
        record.codeByte = reader.u8();
        record.rectIndex = reader.i16();
        record.userByte = reader.u8();
        record.markByte = reader.u8();
        record.areaNo = reader.i16();
        record.typeface = reader.i16();
        record.letterColor = reader.i32();
        record.charClass = reader.i16();
        record.charSize = reader.i16();
        records.push_back(record);
    }
    return records;
}

}  // namespace ostrane
