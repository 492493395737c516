/*
 * Turns a page's lists into one flat run of bytes and back. Writers and readers mirror each other
 * step by step with no tags between the parts, so a change of order or width on one side needs the
 * same change on the other. Areas have a short form of their own, while the result and the history
 * slots use recursive sections that start with a count. Decoding links records into the caller's
 * DecodedFieldFile as it goes and checks their rectangles against fixed limits before it reports
 * success.
 */
#include "api/field_file_codec.h"

#include "records/layout_lists.h"  // for createFld, createLine, createRecg, freeFldList, freeLayoutResult
#include "records/le_bytes.h"      // for ByteReader, ByteWriter
#include "records/record_codec.h"  // for the stored forms of Fld, FldLine and Recg
#include "fld.h"
#include "fld_line.h"
#include "recg.h"

namespace ostrane {

namespace {

constexpr std::size_t kCountSize = 4;  // i32 record count of a section
constexpr std::size_t kShortSize = 2;  // i16 count or length

// The five lists of a result in their stored order.
constexpr Fld* LayoutResult::*kSectionOrder[] = {&LayoutResult::blockFlds, &LayoutResult::horzSeparators,
                                                 &LayoutResult::vertSeparators, &LayoutResult::inputFlds,
                                                 &LayoutResult::erasedLines};

// Lists are rings whose head carries no record of its own: the walk starts behind the head and
// ends on meeting it again. A null head counts as an empty list. The link is followed after the
// visit, so visit must not release the record.
template <class T, class Visit>
void forEach(const T* head, Visit visit) {
    if (head == nullptr) return;
    for (const T* r = head->next; r != head; r = r->next) visit(*r);
}

// ---- writing ---------------------------------------------------------------

void writeRecgs(ByteWriter& out, const Recg* head) {
    forEach(head, [&](const Recg& r) { writeRecgForm(out, r); });
}

void writeFldSection(ByteWriter& out, const Fld* head);

// The header carries all four counts, and the reader relies on them to know what follows. A nested
// section is left out when its count is 0. A field with 2 recgs, no lines, no exclusions and 4
// cells becomes the header, two recg forms and one section, which starts with its own count of 4.
void writeFldEntry(ByteWriter& out, const Fld& field) {
    const FldEntryCounts counts{countLines(field.lines), countFlds(field.cells), countRecgs(field.recgs),
                                countFlds(field.exclusions)};
    writeFldEntryHeader(out, field, counts);
    writeRecgs(out, field.recgs);
    forEach(field.lines, [&](const FldLine& line) {
        writeLineForm(out, line, LineFormCounts{countRecgs(line.text), countRecgs(line.chars)});
        writeRecgs(out, line.text);
        writeRecgs(out, line.chars);
    });
    if (counts.exclusions > 0) writeFldSection(out, field.exclusions);
    if (counts.cells > 0) writeFldSection(out, field.cells);
}

void writeFldSection(ByteWriter& out, const Fld* head) {
    out.i32(countFlds(head));
    forEach(head, [&](const Fld& field) { writeFldEntry(out, field); });
}

void writeResultSections(ByteWriter& out, const LayoutResult& result) {
    for (auto list : kSectionOrder) writeFldSection(out, result.*list);
}

// Areas store only their own image and one level of exclusions; their lines, cells and recgs are
// not written. Counts take 2 bytes here, against 4 in a section.
void writeAreas(ByteWriter& out, const Fld* areas) {
    out.i16(static_cast<std::int16_t>(countFlds(areas)));
    forEach(areas, [&](const Fld& area) {
        writeFldImage(out, area);
        out.i16(static_cast<std::int16_t>(countFlds(area.exclusions)));
        forEach(area.exclusions, [&](const Fld& exclusion) { writeFldImage(out, exclusion); });
    });
}

// ---- reading ---------------------------------------------------------------

// Whether `count` records of at least `size` bytes each can still follow in
// an input of `total` bytes.
bool countFits(const ByteReader& in, std::size_t total, std::int64_t count, std::size_t size) {
    // Dividing the bytes left avoids the overflow that count times size could give. With 100 bytes
    // in total, position 40 and size 20, 60 / 20 allows 3 records and refuses 4.
    return count >= 0 && static_cast<std::uint64_t>(count) <= (total - in.position()) / size;
}

// Reads sections into fresh lists; every failure leaves what was made linked
// into the target list, which its owner releases.
class SectionReader {
public:
    SectionReader(ByteReader& in, std::size_t total, const void* userPatterns)
        : in_(in), total_(total), userPatterns_(userPatterns) {}

    // Top-level lists start at depth 0 and each nested section adds one, so a crafted or damaged
    // file cannot recurse without end. The count is tested against the header size because an
    // entry takes at least that much.
    int section(Fld** list, int depth) {
        if (depth > kMaxSectionDepth || !in_.has(kCountSize)) return kDamagedFile;
        const std::int32_t count = in_.i32();
        if (!fits(count, kFldEntryHeaderSize)) return kDamagedFile;
        for (std::int32_t i = 0; i < count; ++i) {
            const int result = entry(list, depth);
            if (result != kSuccess) return result;
        }
        return kSuccess;
    }

private:
    bool fits(std::int64_t count, std::size_t size) const { return countFits(in_, total_, count, size); }

    int entry(Fld** list, int depth) {
        Fld* field = createFld(list);
        if (field == nullptr) return kOutOfMemory;
        FldEntryCounts counts{};
        if (!readFldEntryHeader(in_, *field, counts)) return kDamagedFile;
        // The pattern table is the caller's pointer, set after the header is read so that it
        // stands whatever the header put into the attributes.
        field->attr.userPatterns = userPatterns_;
        int result = recgs(&field->recgs, counts.recgs);
        // After a failure the later steps are skipped, since the reader no longer stands at the
        // start of the next part.
        if (result == kSuccess) result = lines(&field->lines, counts.lines);
        if (result == kSuccess && counts.exclusions > 0) result = nested(&field->exclusions, counts.exclusions, depth);
        if (result == kSuccess && counts.cells > 0) result = nested(&field->cells, counts.cells, depth);
        return result;
    }

    // A nested section must hold the number of records its entry announced.
    int nested(Fld** list, std::int32_t announced, int depth) {
        const int result = section(list, depth + 1);
        if (result != kSuccess) return result;
        // The number is stored twice, in the entry header and in the section: 4 announced but 3
        // read means damage, even if all 3 were read well.
        return countFlds(*list) == announced ? kSuccess : kDamagedFile;
    }

    // readRecgForm reports no failure, so the check up front is what guarantees that the bytes of
    // all count records are there.
    int recgs(Recg** list, std::int32_t count) {
        if (!fits(count, kRecgFormSize)) return kDamagedFile;
        for (std::int32_t i = 0; i < count; ++i) {
            Recg* record = createRecg(list);
            if (record == nullptr) return kOutOfMemory;
            readRecgForm(in_, *record);
        }
        return kSuccess;
    }

    // The check covers only the fixed part of each line; the text and chars that follow it are
    // checked by recgs, line by line.
    int lines(FldLine** list, std::int32_t count) {
        if (!fits(count, kLineFormSize)) return kDamagedFile;
        for (std::int32_t i = 0; i < count; ++i) {
            FldLine* line = createLine(list);
            if (line == nullptr) return kOutOfMemory;
            LineFormCounts counts{};
            if (!readLineForm(in_, *line, counts)) return kDamagedFile;
            int result = recgs(&line->text, counts.text);
            if (result == kSuccess) result = recgs(&line->chars, counts.chars);
            if (result != kSuccess) return result;
        }
        return kSuccess;
    }

    ByteReader& in_;
    std::size_t total_;
    const void* userPatterns_;
};

// A length of zero or less means an empty name. Every stored byte is consumed even when the name
// is cut: with length 5 and nameLimit 3, three bytes are kept but five are read, so the reader
// still lands on the value.
int readName(ByteReader& in, std::size_t nameLimit, std::string& name) {
    if (!in.has(kShortSize)) return kDamagedFile;
    const std::int16_t length = in.i16();
    if (length <= 0) return kSuccess;
    if (!in.has(static_cast<std::size_t>(length))) return kDamagedFile;
    for (std::int16_t i = 0; i < length; ++i) {
        const char c = static_cast<char>(in.u8());
        if (name.size() < nameLimit) name.push_back(c);
    }
    return kSuccess;
}

// The smallest area is its image plus the exclusion count, which is present even when it is 0,
// hence the sum in the check.
int readAreas(ByteReader& in, std::size_t total, Fld** areas) {
    if (!in.has(kShortSize)) return kDamagedFile;
    const std::int16_t count = in.i16();
    if (!countFits(in, total, count, kFldImageSize + kShortSize)) return kDamagedFile;
    for (std::int16_t i = 0; i < count; ++i) {
        Fld* area = createFld(areas);
        if (area == nullptr) return kOutOfMemory;
        if (!readFldImage(in, *area) || !in.has(kShortSize)) return kDamagedFile;
        const std::int16_t exclusions = in.i16();
        if (!countFits(in, total, exclusions, kFldImageSize)) return kDamagedFile;
        for (std::int16_t k = 0; k < exclusions; ++k) {
            Fld* exclusion = createFld(&area->exclusions);
            if (exclusion == nullptr) return kOutOfMemory;
            if (!readFldImage(in, *exclusion)) return kDamagedFile;
        }
    }
    return kSuccess;
}

int readResult(SectionReader& sections, LayoutResult& result) {
    for (auto list : kSectionOrder) {
        const int status = sections.section(&(result.*list), 0);
        if (status != kSuccess) return status;
    }
    return kSuccess;
}

// Whether every stored rectangle lies within the limits. The layout passes
// size their work from rectangles (a coverage array per band, a line's pixel
// rows) and do arithmetic on their sides in 32 bits; a rectangle beyond the
// page would make them allocate gigabytes or overflow. (Rectangles are not
// held to the current page: a page turned after its layout keeps the layout.)
class ExtentCheck {
public:
    bool result(const LayoutResult& result) const {
        for (auto list : kSectionOrder)
            if (!fields(result.*list)) return false;
        return true;
    }

    // Nested sections are at most kMaxSectionDepth deep, so the recursion is too.
    bool fields(const Fld* head) const {
        // The walk cannot stop early; once ok is false, the remaining tests are merely skipped.
        bool ok = true;
        forEach(head, [&](const Fld& f) {
            ok = ok && rect(f) && recgs(f.recgs) && fields(f.cells) && fields(f.exclusions);
            forEach(f.lines, [&](const FldLine& line) { ok = ok && rect(line) && recgs(line.text) && recgs(line.chars); });
        });
        return ok;
    }

private:
    template <class T>
    bool rect(const T& r) const {
        // Both limits are themselves allowed values.
        const auto inside = [](std::int32_t v) { return v >= kMinStoredCoordinate && v <= kMaxStoredCoordinate; };
        return inside(r.left) && inside(r.right) && inside(r.top) && inside(r.bottom);
    }

    bool recgs(const Recg* head) const {
        bool ok = true;
        forEach(head, [&](const Recg& r) { ok = ok && rect(r) && (r.alternatives == nullptr || recgs(r.alternatives)); });
        return ok;
    }
};

// The count may equal kHistorySlots, but the position is a slot index and must stay below it: with
// ten slots, count 10 and position 9 pass, while position 10 is damage.
int readHistoryCounters(ByteReader& in, DecodedFieldFile& out) {
    if (!in.has(2 * kShortSize)) return kDamagedFile;
    out.historyCount = in.i16();
    out.historyPosition = in.i16();
    const bool valid = out.historyCount >= 0 && out.historyCount <= kHistorySlots && out.historyPosition >= 0 &&
                       out.historyPosition < kHistorySlots;
    return valid ? kSuccess : kDamagedFile;
}

}  // namespace

// The name's length is stored in 16 bits, so the name must not exceed 32767 bytes; SaveFldToFile
// cuts it to that.
std::vector<std::uint8_t> encodeFieldFile(const FieldFileSource& source) {
    std::vector<std::uint8_t> bytes;
    ByteWriter out(bytes);
    out.i16(static_cast<std::int16_t>(source.name.size()));
    for (char c : source.name) out.u8(static_cast<std::uint8_t>(c));
    out.i16(source.value);
    writeAreas(out, source.areas);
    writeResultSections(out, *source.result);
    out.i16(source.historyCount);
    out.i16(source.historyPosition);
    // All slots are written whatever historyCount says, empty ones as five zero counts, and the
    // decoder reads the same fixed number.
    for (int slot = 0; slot < kHistorySlots; ++slot) writeResultSections(out, source.history[slot]);
    return bytes;
}

// Whoever takes a list must leave an empty one in its place, as LoadFldFromFile does with
// std::exchange, or the list would be released here while in use.
DecodedFieldFile::~DecodedFieldFile() {
    freeFldList(&areas);
    freeLayoutResult(result);
    for (LayoutResult& slot : history) freeLayoutResult(slot);
}

int decodeFieldFile(std::span<const std::uint8_t> bytes, bool withResult, const void* userPatterns,
                    std::size_t nameLimit, DecodedFieldFile& out) {
    ByteReader in(bytes);
    int status = readName(in, nameLimit, out.name);
    if (status == kSuccess) {
        if (!in.has(kShortSize)) return kDamagedFile;
        out.value = in.i16();
        status = readAreas(in, bytes.size(), &out.areas);
    }
    const ExtentCheck limits;
    // Areas are checked before the early return, because the caller takes them over even without
    // the result.
    if (status == kSuccess && !limits.fields(out.areas)) status = kDamagedFile;
    if (status != kSuccess || !withResult) return status;
    SectionReader sections(in, bytes.size(), userPatterns);
    status = readResult(sections, out.result);
    if (status == kSuccess) status = readHistoryCounters(in, out);
    for (int slot = 0; slot < kHistorySlots && status == kSuccess; ++slot) {
        status = readResult(sections, out.history[slot]);
    }
    if (status != kSuccess) return status;
    // Limits are tested once all slots are read; a rectangle outside them fails the whole file,
    // and the lists stay in out for its destructor.
    bool within = limits.result(out.result);
    for (const LayoutResult& slot : out.history) within = within && limits.result(slot);
    return within ? kSuccess : kDamagedFile;
}

}  // namespace ostrane
