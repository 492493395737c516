/*
 * Converts a page's text between memory and the byte layout of its page text file. Encoding writes
 * a reserved block, then zones, rectangles and values, each behind a 16-bit count, and last the
 * header and the text records that it counts. Decoding walks the same order and checks each count
 * before it sizes a list, so a damaged file ends in an error code instead of a huge allocation or
 * a read past the end. The writing and reading halves must change together, because the layout
 * carries no field tags. The remaining helpers turn errors into messages and sort zones by the
 * sign of their right edge.
 */
#include "document/text_page_file.h"

#include <cstring>
#include <limits>

#include "codepage.h"                    // for win::sjisToUtf8
#include "recognition/textchar_codec.h"  // for the 18-byte TextChar form

namespace varnel::document {

// The length is bounded by the array, so a face name that fills it without a terminating zero is
// still read correctly.
std::string FontFaceUtf8(const TextPageFont& font) {
    return win::sjisToUtf8(std::string_view(font.face, strnlen(font.face, sizeof font.face)));
}

namespace {

void writeRect(ByteWriter& out, const TextRect& r) {
    out.i32(r.left);
    out.i32(r.top);
    out.i32(r.right);
    out.i32(r.bottom);
}

TextRect readRect(ByteReader& in) {
    TextRect r{};
    r.left = in.i32();
    r.top = in.i32();
    r.right = in.i32();
    r.bottom = in.i32();
    return r;
}

// A count read from the file: not negative, within capacity, and its records
// inside the file.
TextPageError checkCount(const ByteReader& in, int count, int capacity, std::size_t recordBytes) {
    // Tested first because a count read past the end of the file means nothing.
    if (in.failed()) return TextPageError::kTruncated;
    if (count < 0 || count > capacity) return TextPageError::kBadCount;
    // Dividing avoids a product that could overflow. With 35 bytes left and 16-byte records, 35 /
    // 16 gives 2, so a count of 2 passes and 3 is truncated.
    if (in.remaining() / recordBytes < static_cast<std::size_t>(count)) return TextPageError::kTruncated;
    return TextPageError::kNone;
}

}  // namespace

void writeTextPageHeader(ByteWriter& out, const TextPageHeader& h) {
    out.i16(h.recordCount);
    // These bytes carry no field; the reader skips the same eight, which keeps every later offset
    // in step.
    out.zeros(8);
    out.u16(h.displayLines);
    out.u16(h.caret);
    out.u16(h.selectionStart);
    out.u16(h.selectionEnd);
    for (std::int32_t v : h.viewValues) out.i32(v);
    out.i16(h.firstVisibleLine);
    for (std::int16_t v : h.viewWords) out.i16(v);
    out.i16(h.lineHeight);
    // A font's fields are not stored together: all faces come first, then all character sets, then
    // weight and italic in pairs.
    for (const TextPageFont& f : h.fonts) out.bytes(f.face, kFaceNameBytes);
    out.i16(h.font1Height);
    for (const TextPageFont& f : h.fonts) out.i16(f.charset);
    out.i32(h.pointSize);
    for (const TextPageFont& f : h.fonts) {
        out.i32(f.weight);
        out.u8(f.italic);
    }
    out.i16(h.inputMode);
    out.u8(h.reserved175);
    out.i16(h.viewIndex);
    out.i16(h.reserved178);
    out.u16(h.pageId);
    out.i16(h.engineNumber);
}

void readTextPageHeader(ByteReader& in, TextPageHeader& h) {
    h.recordCount = in.i16();
    in.skip(8);
    h.displayLines = in.u16();
    h.caret = in.u16();
    h.selectionStart = in.u16();
    h.selectionEnd = in.u16();
    for (std::int32_t& v : h.viewValues) v = in.i32();
    h.firstVisibleLine = in.i16();
    for (std::int16_t& v : h.viewWords) v = in.i16();
    h.lineHeight = in.i16();
    for (TextPageFont& f : h.fonts) {
        in.bytes(f.face, kFaceNameBytes);
        // A name that fills the whole field loses its last byte here, so the face is terminated
        // whatever the file holds.
        f.face[kFaceNameBytes - 1] = '\0';
    }
    h.font1Height = in.i16();
    for (TextPageFont& f : h.fonts) f.charset = in.i16();
    h.pointSize = in.i32();
    for (TextPageFont& f : h.fonts) {
        f.weight = in.i32();
        f.italic = in.u8();
    }
    h.inputMode = in.i16();
    h.reserved175 = in.u8();
    h.viewIndex = in.i16();
    h.reserved178 = in.i16();
    h.pageId = in.u16();
    h.engineNumber = in.i16();
}

// Counts are stored in 16 bits, and the decoder refuses lists beyond its capacities, so the caller
// must keep the lists within them.
Bytes encodeTextPage(const TextPageContent& page) {
    Bytes out;
    ByteWriter w(out);
    w.zeros(kTextPageReservedBytes);
    w.i16(static_cast<std::int16_t>(page.zones.size()));
    for (const ZoneRectRecord& z : page.zones) {
        w.i16(z.zoneNumber);
        w.i32(z.left);
        w.i32(z.top);
        w.i32(z.right);
        w.i32(z.bottom);
    }
    w.i16(static_cast<std::int16_t>(page.rects.size()));
    for (const TextRect& r : page.rects) writeRect(w, r);
    w.i16(static_cast<std::int16_t>(page.values.size()));
    for (std::int16_t v : page.values) w.i16(v);
    TextPageHeader header = page.header;
    // The count comes from the records themselves, since the decoder uses it to find how many
    // bytes of records follow; the caller's header stays unchanged.
    header.recordCount = static_cast<std::int16_t>(page.records.size());
    writeTextPageHeader(w, header);
    ostrane::writeTextChars(page.records, out);
    return out;
}

// On an error the zones, rectangles and values may already be replaced, while the header and
// records still hold their old contents. Use the page only after kNone.
TextPageError decodeTextPage(std::span<const std::uint8_t> file, TextPageContent& page) {
    ByteReader in(file);
    in.skip(kTextPageReservedBytes);
    const int zones = in.i16();
    if (TextPageError e = checkCount(in, zones, kMaxZonesPerPage, kZoneRecordBytes); e != TextPageError::kNone)
        return e;
    page.zones.resize(static_cast<std::size_t>(zones));
    for (ZoneRectRecord& z : page.zones) {
        z.zoneNumber = in.i16();
        z.left = in.i32();
        z.top = in.i32();
        z.right = in.i32();
        z.bottom = in.i32();
    }
    const int rects = in.i16();
    if (TextPageError e = checkCount(in, rects, kMaxTextRecords, sizeof(std::int32_t) * 4); e != TextPageError::kNone)
        return e;
    page.rects.resize(static_cast<std::size_t>(rects));
    for (TextRect& r : page.rects) r = readRect(in);
    const int values = in.i16();
    if (TextPageError e = checkCount(in, values, kMaxTextRecords, sizeof(std::int16_t)); e != TextPageError::kNone)
        return e;
    page.values.resize(static_cast<std::size_t>(values));
    for (std::int16_t& v : page.values) v = in.i16();
    // One check covers the fixed-size header, so its fields need no tests of their own.
    if (!in.has(kTextPageHeaderBytes)) return TextPageError::kTruncated;
    // Read into a copy, so that a bad record count leaves the page's header untouched.
    TextPageHeader header = page.header;
    readTextPageHeader(in, header);
    if (TextPageError e = checkCount(in, header.recordCount, kMaxTextRecords, ostrane::kTextCharBytes);
        e != TextPageError::kNone)
        return e;
    const std::size_t recordBytes = static_cast<std::size_t>(header.recordCount) * ostrane::kTextCharBytes;
    // The count check above guarantees that this range lies inside the file; 3 records of 18 bytes
    // take 54. Bytes behind the records are ignored.
    page.records = ostrane::readTextChars(file.subspan(in.position(), recordBytes));
    page.header = header;
    return TextPageError::kNone;
}

const char* textPageErrorText(TextPageError error) {
    switch (error) {
    case TextPageError::kNone: return "no error";
    case TextPageError::kTruncated: return "the page text file is shorter than its counts say";
    case TextPageError::kBadCount: return "the page text file holds an impossible count";
    }
    // Reached only by a value outside the enumerators.
    return "unknown error";
}

std::string unreadableTextPageText(const std::string& path, TextPageError error) {
    return path + " は読めません。(" + textPageErrorText(error) + ")";
}

// A positive right edge marks a figure zone and a negative one an automatic zone; a zone with 0
// there appears in neither list.
std::vector<ZoneRectRecord> FigureZones(std::span<const ZoneRectRecord> zones) {
    std::vector<ZoneRectRecord> out;
    for (const ZoneRectRecord& z : zones)
        if (z.right > 0) out.push_back(z);
    return out;
}

// Restores the real edge by negating it: a stored right of -640 comes back as 640. The zone number
// is dropped.
std::vector<TextRect> AutomaticZones(std::span<const ZoneRectRecord> zones) {
    std::vector<TextRect> out;
    // The one value with no positive counterpart can only come from a
    // damaged file.
    for (const ZoneRectRecord& z : zones)
        if (z.right < 0 && z.right != std::numeric_limits<std::int32_t>::min())
            out.push_back({z.left, z.top, -z.right, z.bottom});
    return out;
}

}  // namespace varnel::document
