/*
 * Turns a list of layout fields into the binary .flt and .fla page files and reads such files back
 * into records. Writing gathers the records in vectors, encodes them in memory and passes the
 * bytes to one replacing save; reading takes the whole file and decodes it from memory. Appending
 * is therefore a read, a longer set of vectors and a full rewrite, with numbers carried on from
 * the last stored record. The decoders fill a local object and move it out on success, so a failed
 * decode leaves the caller's data as it was.
 */
#include "document/table_file.h"

#include <algorithm>
#include <limits>

#include "fld.h"
#include "fld_line.h"
#include "records/le_bytes.h"      // for ostrane::ByteWriter, the field codec's writer
#include "records/record_codec.h"  // for ostrane::writeFldAttr

namespace varnel::document {

namespace {

constexpr double kMillimetresPerInch = 25.4;
// Threshold of a thick line when the resolution gives no pixels per millimetre.
constexpr int kDefaultThickLinePixels = 15;
// Average character size of a table whose cells give none, in pixels.
constexpr int kDefaultTableCharSize = 20;
// Cells whose average character size is this or less are left out of a table's average.
constexpr int kSmallestCountedCharSize = 5;
// Lines with this flag do not count towards an average character size.
constexpr std::uint8_t kRubyLine = 2;
constexpr std::int16_t kFieldVertical = 1;

// Side flag bits of a cell.
constexpr std::int16_t kSideDouble = 0x10;
constexpr std::int16_t kSideDotted = 0x08;
constexpr std::int16_t kSideSolid = 0x01;

// The list is a ring whose head is a sentinel: the head is not visited, and the walk ends on
// return to it or at a null link. The next link is read after the visit, so a visitor must not
// unlink or free the field it is given.
template <typename Visit>
void forEach(const Fld* head, Visit visit) {
    if (!head) return;
    for (const Fld* f = head->next; f && f != head; f = f->next) visit(*f);
}

int lineCount(const Fld& field) {
    int n = 0;
    if (field.lines)
        for (const FldLine* l = field.lines->next; l && l != field.lines; l = l->next) ++n;
    return n;
}

// Four int16 and six int32 values make the 32 bytes of kAreaRecordBytes. readArea must take them
// in the same order and widths.
void writeArea(ByteWriter& w, const FltAreaRecord& a) {
    w.i16(a.sequence);
    w.i16(a.classLetter);
    w.i16(a.direction);
    w.i16(a.averageSize);
    w.i32(a.left);
    w.i32(a.top);
    w.i32(a.right);
    w.i32(a.bottom);
    w.i32(a.language);
    w.i32(a.headingMark);
}

void readArea(ByteReader& r, FltAreaRecord& a) {
    a.sequence = r.i16();
    a.classLetter = r.i16();
    a.direction = r.i16();
    a.averageSize = r.i16();
    a.left = r.i32();
    a.top = r.i32();
    a.right = r.i32();
    a.bottom = r.i32();
    a.language = r.i32();
    a.headingMark = r.i32();
}

void writeSeparator(ByteWriter& w, const SeparatorRecord& s) {
    for (std::int32_t v : {s.left, s.top, s.right, s.bottom, s.letterColor, s.kind}) w.i32(v);
}

void readSeparator(ByteReader& r, SeparatorRecord& s) {
    s.left = r.i32();
    s.top = r.i32();
    s.right = r.i32();
    s.bottom = r.i32();
    s.letterColor = r.i32();
    s.kind = r.i32();
}

// A section count: not negative and its records inside the input.
bool sectionFits(ByteReader& r, int count, std::size_t recordBytes) {
    // Runs before the vector is resized, so a damaged count cannot ask for a huge allocation.
    // Dividing the room avoids a product that could overflow: with 100 bytes left, 100 / 54 = 1,
    // so a count of 2 cells is refused.
    return !r.failed() && count >= 0 && r.remaining() / recordBytes >= static_cast<std::size_t>(count);
}

}  // namespace

int ReadTableFile(const std::string& path, TableFileContent& file) {
    if (path.empty()) return kFltNoPath;
    Bytes bytes;
    switch (readWholeFile(path, bytes)) {
    case FileResult::kOk: break;
    // Kept apart from kFltOpenFailed because an appending WriteFltFile takes that result as a file
    // to be started anew, while this one makes it stop.
    case FileResult::kTooLarge: return kFltReadFailed;
    default: return kFltOpenFailed;
    }
    return decodeTableFile(bytes, file);
}

namespace {

int saveTableFile(const std::string& path, const Bytes& bytes) {
    switch (saveWholeFile(path, bytes)) {
    case FileResult::kOk: return kFltOk;
    case FileResult::kCannotOpen: return kFltOpenFailed;
    default: return kFltWriteFailed;
    }
}

// Clamps to the three stored placements: -3 becomes 0, 1 stays 1 and 7 becomes 2.
std::int16_t placement(std::int16_t value) { return value <= 1 ? std::max<std::int16_t>(value, 0) : 2; }

// The order of the tests ranks the flags: double wins over dotted, and dotted over solid, so flags
// 0x11 give a double line. The width matters for a solid line alone; with a threshold of 11, width
// 10 is solid and width 11 is thick.
std::uint8_t sideStyle(std::int16_t flags, std::int16_t width, int threshold) {
    if (flags & kSideDouble) return kBorderDouble;
    if (flags & kSideDotted) return kBorderDotted;
    if (flags & kSideSolid) return width < threshold ? kBorderSolid : kBorderThick;
    return kBorderNone;
}

}  // namespace

// The groups follow the packed offsets of TableCellRecord: seven int16 end at 14, the border at
// 18, the table rectangle at 34, seven more int16 at 48, the colour at 52 and the last value at
// 54. A change here needs the same change in readCellRecord and in kCellRecordBytes.
void writeCellRecord(ByteWriter& w, const TableCellRecord& c) {
    for (std::int16_t v : {c.table, c.row, c.column, c.displayWidth, c.displayHeight, c.hAlign, c.vAlign}) w.i16(v);
    w.i32(c.border);
    for (std::int32_t v : {c.tableLeft, c.tableTop, c.tableRight, c.tableBottom}) w.i32(v);
    for (std::int16_t v : {c.value34, c.left, c.top, c.textLink, c.multiLine, c.width, c.height}) w.i16(v);
    w.i32(c.colour);
    w.i16(c.vertical);
}

void readCellRecord(ByteReader& r, TableCellRecord& c) {
    for (std::int16_t* v : {&c.table, &c.row, &c.column, &c.displayWidth, &c.displayHeight, &c.hAlign, &c.vAlign})
        *v = r.i16();
    c.border = r.i32();
    for (std::int32_t* v : {&c.tableLeft, &c.tableTop, &c.tableRight, &c.tableBottom}) *v = r.i32();
    for (std::int16_t* v : {&c.value34, &c.left, &c.top, &c.textLink, &c.multiLine, &c.width, &c.height}) *v = r.i16();
    c.colour = r.i32();
    c.vertical = r.i16();
}

// The section counts go out as int16, so a caller must keep each vector at 32767 records or fewer;
// WriteFltFile tests this before it calls.
Bytes encodeTableFile(const TableFileContent& file) {
    Bytes out;
    ByteWriter w(out);
    w.i16(static_cast<std::int16_t>(file.cells.size()));
    for (const TableCellRecord& c : file.cells) writeCellRecord(w, c);
    w.i16(static_cast<std::int16_t>(file.areas.size()));
    for (const FltAreaRecord& a : file.areas) writeArea(w, a);
    w.i16(static_cast<std::int16_t>(file.separators.size()));
    for (const SeparatorRecord& s : file.separators) writeSeparator(w, s);
    return out;
}

int decodeTableFile(std::span<const std::uint8_t> bytes, TableFileContent& file) {
    ByteReader r(bytes);
    TableFileContent read;
    // At the end of the input the reader yields 0 and sets its failed flag. sectionFits looks at
    // the flag first, so a file cut off before a count is refused instead of being read as an
    // empty section.
    const int cells = r.i16();
    if (!sectionFits(r, cells, kCellRecordBytes)) return kFltReadFailed;
    read.cells.resize(static_cast<std::size_t>(cells));
    for (TableCellRecord& c : read.cells) readCellRecord(r, c);
    const int areas = r.i16();
    if (!sectionFits(r, areas, kAreaRecordBytes)) return kFltReadFailed;
    read.areas.resize(static_cast<std::size_t>(areas));
    for (FltAreaRecord& a : read.areas) readArea(r, a);
    const int separators = r.i16();
    if (!sectionFits(r, separators, kSeparatorRecordBytes)) return kFltReadFailed;
    read.separators.resize(static_cast<std::size_t>(separators));
    for (SeparatorRecord& s : read.separators) readSeparator(r, s);
    // Bytes left after the separators are not an error; SaveFltAreaRecords relies on this and
    // carries them over.
    file = std::move(read);
    return kFltOk;
}

std::int32_t PackCellBorders(const Fld& cell, int pixelsPerMillimetre) {
    // A line is thick from one millimetre upwards, measured in pixels.
    const int threshold = pixelsPerMillimetre > 0 ? pixelsPerMillimetre : kDefaultThickLinePixels;
    const std::uint32_t top = sideStyle(cell.borderTop, cell.weightTop, threshold);
    const std::uint32_t right = sideStyle(cell.borderRight, cell.weightRight, threshold);
    const std::uint32_t bottom = sideStyle(cell.borderBottom, cell.weightBottom, threshold);
    const std::uint32_t left = sideStyle(cell.borderLeft, cell.weightLeft, threshold);
    // One style byte per side, top in the lowest. Top solid (1), right none (0), bottom dotted (2)
    // and left thick (3) give 0x03020001.
    return static_cast<std::int32_t>(top | right << 8 | bottom << 16 | left << 24);
}

int GetBorderSideStyle(std::int32_t border, int side) {
    // Unsigned, so the right shifts bring in zeros. The side is one of the BorderSide selectors,
    // not a byte index; another value gives 0, the same as kBorderNone.
    const auto word = static_cast<std::uint32_t>(border);
    switch (side) {
    case kSideTop: return static_cast<int>(word & 0xFF);
    case kSideRight: return static_cast<int>(word >> 8 & 0xFF);
    case kSideBottom: return static_cast<int>(word >> 16 & 0xFF);
    case kSideLeft: return static_cast<int>(word >> 24 & 0xFF);
    default: return 0;
    }
}

// Ranks the masked bits by size: 0 for none, 1 when they lie below 16, 2 from 16 up. Word 0x19
// with mask 0x0F leaves 9 and gives 1; with mask 0x18 it leaves 24 and gives 2.
int GetSideFlagLevel(std::int32_t word, std::int32_t mask) {
    const auto set = static_cast<std::uint32_t>(word & mask);
    if (set == 0) return 0;
    return set < 16 ? 1 : 2;
}

// Averages one measure per line, chosen by the field's direction. The integer division drops the
// fraction.
int GetAverageCharSize(const Fld& field) {
    int sum = 0, counted = 0;
    if (field.lines) {
        for (const FldLine* l = field.lines->next; l && l != field.lines; l = l->next) {
            if (l->flag == kRubyLine) continue;
            if (field.attr.direction == kFieldVertical) {
                sum += l->lineValues[1];
            } else {
                int height = l->lineValues[2];
                // A nonzero language scales the height by 6/4 below 20 and by 5/4 from 20 up, in
                // integers: 18 becomes 27 and 24 becomes 30. The result is not monotonic at the
                // limit, as 19 gives 28 and 20 gives 25.
                if (field.attr.language != 0) height = height < 20 ? height * 6 / 4 : height * 5 / 4;
                sum += height;
            }
            ++counted;
        }
    }
    // A field without counted lines, or with a sum that is not positive, falls back to its own
    // line height; this also keeps the division from meeting zero.
    return sum > 0 && counted > 0 ? sum / counted : field.lineHeight;
}

int WriteFltFile(const std::string& path, int language, bool append, int resolution, LayoutEngine& engine,
                 const Fld* fields) {
    if (path.empty()) return kFltNoPath;
    // The fraction is dropped: 300 gives 11 pixels. A resolution of 25 or less gives 0 or below,
    // and PackCellBorders then takes its default threshold.
    const int pixelsPerMillimetre = static_cast<int>(resolution / kMillimetresPerInch);
    if (!fields) fields = engine.currentFields();
    if (!fields || fields->next == fields) return kFltNoPath;

    TableFileContent file;
    if (append) {
        const int read = ReadTableFile(path, file);
        // When appending, a file that cannot be opened counts as empty. Any other failure ends the
        // call before anything is written, so a damaged file is not replaced.
        if (read != kFltOk && read != kFltOpenFailed) return read;
    }
    // Table and area numbers go on from the last stored records, so appended pages do not reuse
    // them; a new file starts at 1 because both counters are raised before use.
    std::int16_t table = file.cells.empty() ? 0 : file.cells.back().table;
    std::int16_t sequence = file.areas.empty() ? 0 : file.areas.back().sequence;

    forEach(fields, [&](const Fld& field) {
        // This return leaves the lambda, not the function: the walk goes on with the next field.
        if (field.attr.classCode != 'f' || !field.cells) return;
        ++table;
        forEach(field.cells, [&](const Fld& cell) {
            TableCellRecord c{};
            c.table = table;
            c.row = static_cast<std::int16_t>(cell.order);
            c.column = static_cast<std::int16_t>(cell.column);
            // The display width reaches to the cell's right edge when that lies beyond its own
            // width. With cellLeft 10, cellWidth 50 and right 80, 60 < 80 gives 70; with right 55
            // it stays 50.
            c.displayWidth = static_cast<std::int16_t>(
                cell.cellLeft + cell.cellWidth < cell.right ? cell.right - cell.cellLeft : cell.cellWidth);
            c.displayHeight = static_cast<std::int16_t>(cell.cellHeight);
            c.hAlign = placement(cell.hAlign);
            c.vAlign = placement(cell.vAlign);
            c.border = PackCellBorders(cell, pixelsPerMillimetre);
            // The table's rectangle is repeated in each of its cells, which have no other link to
            // it than the table number.
            c.tableLeft = field.left;
            c.tableTop = field.top;
            c.tableRight = field.right;
            c.tableBottom = field.bottom;
            c.left = static_cast<std::int16_t>(cell.cellLeft);
            c.top = static_cast<std::int16_t>(cell.cellTop);
            const int lines = lineCount(cell);
            // -1 marks an unmerged cell without lines, 0 an unmerged cell with lines; a merged
            // cell carries its group number whether or not it has lines.
            c.textLink = cell.mergeGroup == 0 && lines == 0 ? std::int16_t{-1} : cell.mergeGroup;
            // A vertical cell counts as multi-line whatever its number of lines.
            c.multiLine = lines > 1 || cell.attr.direction == kFieldVertical ? 1 : 0;
            c.width = static_cast<std::int16_t>(cell.cellWidth);
            c.height = static_cast<std::int16_t>(cell.cellHeight);
            c.colour = kWhiteCellColour;
            // Set only when the cell and its table are both vertical.
            c.vertical = cell.attr.direction == kFieldVertical && field.attr.direction == kFieldVertical ? 1 : 0;
            file.cells.push_back(c);
        });
    });

    // A second pass over the same list: here each field gets a record and a sequence number,
    // whatever its class, so area sequence and table number run apart.
    forEach(fields, [&](const Fld& field) {
        FltAreaRecord a{};
        a.sequence = ++sequence;
        a.classLetter = field.attr.classCode;
        a.direction = field.attr.direction;
        a.left = field.left;
        a.top = field.top;
        a.right = field.right;
        a.bottom = field.bottom;
        const bool text = field.attr.classCode == 'd';
        const bool table = field.attr.classCode == 'f' && field.cells;
        // For other classes, and for a table field without a cell list, language and average size
        // stay 0 from the initialiser.
        if (text || table) {
            // A positive argument overrides the field's language in the record, but
            // GetAverageCharSize still scales by the field's own.
            a.language = language > 0 ? language : field.attr.language;
            if (text) {
                a.averageSize = static_cast<std::int16_t>(GetAverageCharSize(field));
            } else {
                int sum = 0, counted = 0;
                forEach(field.cells, [&](const Fld& cell) {
                    const int size = GetAverageCharSize(cell);
                    // Cell averages of 20, 30 and 4 give (20 + 30) / 2 = 25, as 4 is not counted.
                    // If no cell counts, the default size is stored.
                    if (size > kSmallestCountedCharSize) sum += size, ++counted;
                });
                a.averageSize = static_cast<std::int16_t>(counted > 0 ? sum / counted : kDefaultTableCharSize);
            }
        }
        file.areas.push_back(a);
    });

    // Both engine lists go behind separators already read from the file, so an append keeps the
    // earlier ones.
    for (const SeparatorRecord& s : engine.separatorInfo()) file.separators.push_back(s);
    for (const SeparatorRecord& s : engine.leftOutSeparators()) file.separators.push_back(s);
    // The file stores its counts as int16. Testing before the save leaves the old file untouched
    // when a section has grown too long.
    constexpr auto kMaxRecords = static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max());
    if (file.cells.size() > kMaxRecords || file.areas.size() > kMaxRecords || file.separators.size() > kMaxRecords)
        return kFltWriteFailed;
    return saveTableFile(path, encodeTableFile(file));
}

// Returns the number of records or a negative FltResult, so 0 means a valid file without areas. On
// failure out is not changed.
int LoadFltAreaRecords(std::vector<FltAreaRecord>& out, const std::string& path) {
    TableFileContent file;
    const int result = ReadTableFile(path, file);
    if (result != kFltOk) return result;
    out = std::move(file.areas);
    return static_cast<int>(out.size());
}

int SaveFltAreaRecords(const std::string& path, std::span<const FltAreaRecord> areas) {
    if (path.empty()) return kFltNoPath;
    Bytes bytes;
    // Reads the raw bytes itself instead of calling ReadTableFile, because the bytes behind the
    // last section are needed again below.
    if (readWholeFile(path, bytes) != FileResult::kOk) return kFltOpenFailed;
    TableFileContent file;
    if (decodeTableFile(bytes, file) != kFltOk) return kFltReadFailed;
    // An equal count keeps the area section at its old length, so the separators and the bytes
    // behind them keep their offsets.
    if (file.areas.size() != areas.size()) return kFltAreaCountDiffers;
    file.areas.assign(areas.begin(), areas.end());
    Bytes rewritten = encodeTableFile(file);
    // Bytes behind the separator section stay where they were.
    if (rewritten.size() < bytes.size()) rewritten.insert(rewritten.end(), bytes.begin() + rewritten.size(), bytes.end());
    return saveTableFile(path, rewritten);
}

int LoadFltSeparators(std::vector<SeparatorRecord>& out, const std::string& path, int filter) {
    TableFileContent file;
    const int result = ReadTableFile(path, file);
    if (result != kFltOk) return result;
    out = SeparatorsOfKinds(file.separators, filter);
    return static_cast<int>(out.size());
}

// Keeps the input order. Kind 0 passes filters 1 and -1 and the default, kind 100 passes 1 and
// kind 101 passes 2; a negative kind passes -1 alone.
std::vector<SeparatorRecord> SeparatorsOfKinds(std::span<const SeparatorRecord> separators, int filter) {
    std::vector<SeparatorRecord> out;
    for (const SeparatorRecord& s : separators) {
        const bool keep = filter == 1 ? s.kind >= 0 && s.kind <= 100
                          : filter == 2 ? s.kind > 100
                          : filter == -1 ? s.kind <= 0
                                         : s.kind >= 0;
        if (keep) out.push_back(s);
    }
    return out;
}

// Ten int32 and twelve int16 values take 40 + 24 = 64 bytes, which leaves 58 of kFlaFieldBytes for
// the attributes. The text link comes from the caller, not from the field.
void writeFlaField(ByteWriter& out, const Fld& f, std::int16_t textLink) {
    for (std::int32_t v : {f.left, f.top, f.right, f.bottom, f.order, f.column, f.cellLeft, f.cellTop, f.cellWidth,
                           f.cellHeight})
        out.i32(v);
    for (std::int16_t v : {f.hAlign, f.vAlign, textLink, f.borderTop, f.borderRight, f.borderBottom, f.borderLeft,
                           f.charWidth, f.charHeight, f.charGap, f.lineHeight, f.laidOut})
        out.i16(v);
    // The attribute codec writes through its own writer type, so its bytes go to a scratch buffer
    // first and are then appended.
    Bytes attr;
    ostrane::ByteWriter attrWriter(attr);
    ostrane::writeFldAttr(attrWriter, f.attr);
    out.bytes(attr.data(), attr.size());
}

Bytes encodeFlaFile(std::span<const FlaRecord> records) {
    Bytes out;
    ByteWriter w(out);
    w.i16(static_cast<std::int16_t>(records.size()));
    for (const FlaRecord& r : records) {
        w.i16(r.areaNumber);
        w.bytes(r.field, kFlaFieldBytes);
    }
    return out;
}

int decodeFlaFile(std::span<const std::uint8_t> bytes, std::vector<FlaRecord>& records) {
    ByteReader r(bytes);
    const int count = r.i16();
    // Each record takes 2 + 122 = 124 bytes. Once this test has passed, the reads in the loop
    // cannot run short.
    if (!sectionFits(r, count, 2 + kFlaFieldBytes)) return kFltReadFailed;
    std::vector<FlaRecord> read(static_cast<std::size_t>(count));
    for (FlaRecord& record : read) {
        record.areaNumber = r.i16();
        r.bytes(record.field, kFlaFieldBytes);
    }
    records = std::move(read);
    return kFltOk;
}

int WriteFlaFile(const std::string& path, const Fld* fields, bool append) {
    if (path.empty()) return kFltNoPath;
    std::vector<FlaRecord> records;
    if (append) {
        Bytes bytes;
        // With no file to read the list starts empty, but a file that is read and does not decode
        // ends the call, so it is not overwritten.
        if (readWholeFile(path, bytes) == FileResult::kOk && decodeFlaFile(bytes, records) != kFltOk)
            return kFltReadFailed;
    }
    // Cells carry their table's number, so the last record holds the latest area number even when
    // it is a cell.
    std::int16_t area = records.empty() ? 0 : records.back().areaNumber;
    auto add = [&records](std::int16_t number, const Fld& field, std::int16_t textLink) {
        Bytes bytes;
        ByteWriter w(bytes);
        writeFlaField(w, field, textLink);
        FlaRecord record{number, {}};
        // The record's array is zeroed above and has no room beyond kFlaFieldBytes, so
        // writeFlaField must not put out more than that.
        std::copy(bytes.begin(), bytes.end(), record.field);
        records.push_back(record);
    };
    forEach(fields, [&](const Fld& field) {
        const std::uint8_t kind = field.attr.classCode;
        // Fields of other classes are passed over without using up a number, so these area numbers
        // can differ from the .flt sequence, which counts each field.
        if (kind == 'd' || kind == 'e') {
            add(++area, field, field.mergeGroup);
        } else if (kind == 'f') {
            int rows = 0, columns = 0;
            forEach(field.cells, [&](const Fld& cell) {
                rows = std::max(rows, cell.order);
                columns = std::max(columns, cell.column);
            });
            // Tested before the number is raised, so a table left out makes no gap. 100 rows by 66
            // columns (6600) is written, 100 by 67 (6700) is not; a table without cells gives 0
            // and is written as a single record.
            if (rows * columns > kMaxFlaTableCells) return;
            add(++area, field, field.mergeGroup);
            // The cells follow their table's record directly and share its number, so the class in
            // the record's attributes is not needed to group them.
            forEach(field.cells, [&](const Fld& cell) { add(area, cell, cell.mergeGroup); });
        }
    });
    if (records.size() > static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max())) return kFltWriteFailed;
    return saveTableFile(path, encodeFlaFile(records));
}

}  // namespace varnel::document
