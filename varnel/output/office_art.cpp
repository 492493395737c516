/*
 * Writes Office drawing records into one growing byte buffer. Each writer opens a record with
 * begin, appends its payload and closes it with end, which goes back to fill in the length; the
 * offset returned by begin ties the two calls together, so an inner record must be ended before
 * the outer one. A store entry and its blip must agree on kind and size, so both derive them from
 * the same picture bytes.
 */
#include "output/office_art.h"

#include <cstdio>

namespace varnel::writers::art {

namespace {

constexpr std::uint16_t kJpegBlipInstance = 0x46A, kPngBlipInstance = 0x6E0;
constexpr std::uint16_t kFbseVersion = 2, kFspVersion = 2, kFspgrVersion = 1, kOptVersion = 3;
constexpr std::uint16_t kStoreTag = 0x00FF;
constexpr std::size_t kRecordHeaderBytes = 8, kBlipIdentifierBytes = 16, kBlipTagBytes = 1;
constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1A\n";

}  // namespace

std::size_t Records::begin(std::uint16_t type, std::uint16_t version, std::uint16_t instance) {
    // Version takes the low 4 bits and instance the upper 12: version 3 with instance 2 gives
    // 0x0023.
    w.u16(static_cast<std::uint16_t>(version | instance << 4));
    w.u16(type);
    const std::size_t at = bytes.size();
    w.i32(0);
    return at;
}

void Records::end(std::size_t at) {
    // The 4 bytes of the length field itself do not count: a field at offset 4 in a buffer of 16
    // bytes gets 8.
    const auto length = static_cast<std::uint32_t>(bytes.size() - at - 4);
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(length >> (8 * i));
}

void WriteOpt(Records& r, std::initializer_list<Property> properties, std::string_view complex) {
    // The instance holds the number of table entries; the complex bytes add to the length but not
    // to this count.
    const std::size_t at = r.begin(kOpt, kOptVersion, static_cast<std::uint16_t>(properties.size()));
    for (const Property& p : properties) {
        r.w.u16(p.id);
        r.u32(p.value);
    }
    r.w.bytes(complex.data(), complex.size());
    r.end(at);
}

void WriteFsp(Records& r, std::uint16_t type, std::uint32_t id, std::uint32_t flags) {
    const std::size_t at = r.begin(kFsp, kFspVersion, type);
    r.u32(id);
    r.u32(flags);
    r.end(at);
}

void WriteGroupShape(Records& r, std::uint32_t id) {
    const std::size_t shape = r.begin(kSpContainer);
    const std::size_t group = r.begin(kFspgr, kFspgrVersion);
    for (int i = 0; i < 4; ++i) r.u32(0);
    r.end(group);
    WriteFsp(r, kShapeGroup, id, kGroupPatriarch);
    r.end(shape);
}

// Whatever lacks the PNG signature counts as JPEG, an empty picture too.
BlipType BlipTypeOf(std::string_view picture) { return picture.starts_with(kPngSignature) ? kBlipPng : kBlipJpeg; }

std::uint32_t BlipSize(std::string_view picture) {
    // 25 bytes more than the picture; keep this in step with WriteBlip, because an entry without
    // an embedded blip still states this size.
    return static_cast<std::uint32_t>(kRecordHeaderBytes + kBlipIdentifierBytes + kBlipTagBytes + picture.size());
}

void WriteBlip(Records& r, std::string_view picture) {
    const bool png = BlipTypeOf(picture) == kBlipPng;
    const std::size_t at = r.begin(png ? kBlipPngRecord : kBlipJpegRecord, 0, png ? kPngBlipInstance : kJpegBlipInstance);
    r.w.zeros(kBlipIdentifierBytes + kBlipTagBytes);
    r.w.bytes(picture.data(), picture.size());
    r.end(at);
}

void WriteFbse(Records& r, std::string_view picture, const std::uint8_t (&identifier)[16], std::uint32_t delayOffset,
               bool embed) {
    const BlipType type = BlipTypeOf(picture);
    const std::size_t at = r.begin(kFbse, kFbseVersion, type);
    r.w.u8(type);  // for Windows
    r.w.u8(type);  // and for the Macintosh
    r.w.bytes(identifier, sizeof identifier);
    r.w.u16(kStoreTag);
    r.u32(BlipSize(picture));
    r.u32(1);  // references
    r.u32(delayOffset);
    r.w.zeros(4);  // unused, no name
    // Written before end, so the entry's length covers the embedded blip.
    if (embed) WriteBlip(r, picture);
    r.end(at);
}

std::string PictureName(int image, bool terminated) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%5.5d", image);
    std::string out;
    // A zero after each ASCII character makes little-endian UTF-16: image 7 gives KesImage00007 in
    // 26 bytes, or 28 with the terminator.
    for (const char c : std::string("KesImage") + digits) out += {c, '\0'};
    if (terminated) out += std::string(2, '\0');
    return out;
}

}  // namespace varnel::writers::art
