// Drawing records shared by the binary Office writers: the 8-byte record
// header (version, instance, type, length), containers whose length is
// filled in when they end, shapes with their properties, and the picture
// store entries and blips that carry JPEG and PNG pictures.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "document/stored_bytes.h"  // for Bytes, ByteWriter

namespace varnel::writers::art {

enum ArtRecord : std::uint16_t {
    kDggContainer = 0xF000, kBStoreContainer = 0xF001, kDgContainer = 0xF002, kSpgrContainer = 0xF003,
    kSpContainer = 0xF004, kFdgg = 0xF006, kFbse = 0xF007, kFdg = 0xF008, kFspgr = 0xF009, kFsp = 0xF00A,
    kOpt = 0xF00B, kClientTextbox = 0xF00D, kClientAnchor = 0xF010, kClientData = 0xF011,
    kBlipJpegRecord = 0xF01D, kBlipPngRecord = 0xF01E, kSplitMenuColors = 0xF11E,
};

inline constexpr std::uint16_t kContainerVersion = 0xF;

// Picture kinds of the picture store.
enum BlipType : std::uint8_t { kBlipJpeg = 5, kBlipPng = 6 };

// Shape types and flags of FSP records.
inline constexpr std::uint16_t kShapeGroup = 0, kShapeRectangle = 1, kShapePictureFrame = 75, kShapeTextBox = 202;
inline constexpr std::uint32_t kGroupPatriarch = 0x0005, kHasAnchorAndType = 0x0A00;

// Property ids with the bit that makes the value an index into the
// picture store, and the bit that puts the value's bytes after the table.
inline constexpr std::uint16_t kPropertyBlipIndex = 0x4104, kPropertyBlipName = 0xC105;

// The record stream; containers get their length when they end.
class Records {
public:
    document::Bytes bytes;
    document::ByteWriter w{bytes};

    std::uint32_t position() const { return static_cast<std::uint32_t>(bytes.size()); }
    std::size_t begin(std::uint16_t type, std::uint16_t version = kContainerVersion, std::uint16_t instance = 0);
    void end(std::size_t at);
    void u32(std::uint32_t v) { w.i32(static_cast<std::int32_t>(v)); }
    void units(std::u16string_view text) {
        for (char16_t c : text) w.u16(c);
    }
};

struct Property {
    std::uint16_t id;
    std::uint32_t value;
};

// An OPT record; complex: the bytes of the complex properties, in order after the table.
void WriteOpt(Records& r, std::initializer_list<Property> properties, std::string_view complex = {});
void WriteFsp(Records& r, std::uint16_t type, std::uint32_t id, std::uint32_t flags);
// The group shape that opens every drawing's shape tree.
void WriteGroupShape(Records& r, std::uint32_t id);

// JPEG or PNG by the picture's signature.
BlipType BlipTypeOf(std::string_view picture);
// The blip record: a zero identifier, a zero tag and the picture's bytes.
void WriteBlip(Records& r, std::string_view picture);
// Bytes WriteBlip writes for a picture.
std::uint32_t BlipSize(std::string_view picture);
// A picture store entry naming a blip of the size and kind, found at
// delayOffset of the pictures stream, or (embed) followed by the blip itself.
void WriteFbse(Records& r, std::string_view picture, const std::uint8_t (&identifier)[16], std::uint32_t delayOffset,
               bool embed);

// The picture name of the shapes ("KesImage" and the image number as five
// digits) as UTF-16 bytes, with a terminating zero when asked.
std::string PictureName(int image, bool terminated);

}  // namespace varnel::writers::art
