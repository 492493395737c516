/*
 * Converts a PageEntry to and from its stored bytes one field at a time, so the stored form does
 * not depend on how the struct lies in memory. Both functions go through the fields in the same
 * order; a change to one needs the same change in the other and in kPageEntryBytes.
 */
#include "document/page_entry.h"

#include "document/stored_bytes.h"

namespace varnel::document {

void writePageEntry(ByteWriter& out, const PageEntry& e) {
    out.i16(e.pageId);
    out.i16(e.resultCount);
    out.i16(e.textId);
    out.i16(e.width);
    out.i16(e.height);
    out.i16(e.resolution);
    out.i16(e.status);
    out.bytes(e.reserved14, sizeof e.reserved14);
    out.bytes(e.imagePath, kPathBytes);
    out.bytes(e.sourceName, kPathBytes);
    for (std::int32_t v : e.reserved536) out.i32(v);
    out.i16(e.windowArrangement);
    out.i16(e.sourceKind);
    out.i16(e.rotation);
    out.i16(e.newResultMark);
    out.i32(e.multiLevel);
    out.i32(e.binarizeMode);
    out.bytes(e.reserved568, sizeof e.reserved568);
    out.i32(e.extractInverted);
    out.i32(e.extractPhoto);
}

bool readPageEntry(ByteReader& in, PageEntry& e) {
    // Checked before the first read, so a short input leaves the entry untouched.
    if (!in.has(kPageEntryBytes)) return false;
    e.pageId = in.i16();
    e.resultCount = in.i16();
    e.textId = in.i16();
    e.width = in.i16();
    e.height = in.i16();
    e.resolution = in.i16();
    e.status = in.i16();
    in.bytes(e.reserved14, sizeof e.reserved14);
    in.bytes(e.imagePath, kPathBytes);
    in.bytes(e.sourceName, kPathBytes);
    for (std::int32_t& v : e.reserved536) v = in.i32();
    e.windowArrangement = in.i16();
    e.sourceKind = in.i16();
    e.rotation = in.i16();
    e.newResultMark = in.i16();
    e.multiLevel = in.i32();
    e.binarizeMode = in.i32();
    in.bytes(e.reserved568, sizeof e.reserved568);
    e.extractInverted = in.i32();
    e.extractPhoto = in.i32();
    // A path that fills all 260 bytes loses its last one; a shorter one reads as before.
    e.imagePath[kPathBytes - 1] = '\0';
    e.sourceName[kPathBytes - 1] = '\0';
    return !in.failed();
}

}  // namespace varnel::document
