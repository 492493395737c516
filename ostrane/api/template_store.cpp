/*
 * Keeps page templates in a folder: an index file of fixed size, a name file with one record per
 * slot, and one data file per template holding its ruled lines, fields and table cell kinds. The
 * slot number ties the three together, as array position in the index and as record position in
 * the name file. Reading goes from the index to the slot's data file name, then through dataPath
 * and the checks on the bytes, before records are built from them. Changes are made on a copy in
 * memory, and replaceFile then writes the whole file anew. A template counts once the index names
 * it, so registration writes the data file first and the index last.
 */
#include "api/template_store.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include "codepage.h"  // for win::utf8ToSjis
#include "cpict_info.h"
#include "fld.h"
#include "layout/ruled_line_params.h"  // for ruledLineParams: the crossing tolerances
#include "recg.h"
#include "records/layout_lists.h"
#include "records/le_bytes.h"
#include "records/status.h"
#include "records/template_field.h"

namespace ostrane {

namespace {

namespace fs = std::filesystem;

// Index file layout.
constexpr char kIndexTag[] = "layout 10e";
// The tag area is followed by the slot capacity at byte 20 and the slot counter at byte 24.
constexpr std::size_t kTagSize = 20;
constexpr std::size_t kStatesOffset = 276;
constexpr std::size_t kFeaturesOffset = 576;
constexpr std::size_t kFeatureTableSize = kTemplateCapacity * 4;
// One table of 32-bit values per feature kind comes before the names. With 300 slots and 11 kinds
// the names start at 576 + 11 * 1200 = 13776, and 300 names of 256 bytes end at 90576.
constexpr std::size_t kNamesOffset = kFeaturesOffset + kTemplateFeatureCount * kFeatureTableSize;
constexpr std::size_t kNameEntrySize = 256;
constexpr std::size_t kIndexSize = kNamesOffset + kTemplateCapacity * kNameEntrySize;
// readIndex accepts exactly this size, so a change to the capacity or the number of feature kinds
// would make existing index files unreadable.
static_assert(kIndexSize == 90576);

// Name file layout.
constexpr std::size_t kNameRecordSize = 88;
// Ahead of the text lie the slot in bytes 0 to 3, the line choice in 4 and 5 and the adjustment
// flag in 6; byte 7 stays zero.
constexpr std::size_t kNameTextOffset = 8;

// Data file layout and the loader's fixed capacities.
constexpr std::size_t kDataHeaderSize = 64;
// A horizontal line stores four 32-bit coordinates and a 16-bit mark, 18 bytes; a vertical line
// stores four 16-bit coordinates and its mark, 10 bytes.
constexpr std::size_t kHorizontalRecordSize = 18;
constexpr std::size_t kVerticalRecordSize = 10;
constexpr std::int32_t kMaxReferenceName = 1023;  // the store context's reference-name buffer
// More ruled lines or fields than any scanned form holds: a count beyond
// these is a damaged header, not a form.
constexpr std::int32_t kMaxTemplateLines = 20000;
constexpr std::int32_t kMaxTemplateFields = 10000;
// A table section larger than this many cells is a damaged section.
constexpr std::int32_t kMaxSectionCells = 1 << 20;
// Ruled lines and fields lie on a page, which the image reader never makes
// wider or higher than this (pixels); vertical lines are even stored in 16
// bits. A coordinate outside is damage, and would overflow the shifts and
// lengths that matching computes from it.
constexpr std::int32_t kMaxPageCoordinate = 32767;

// Template thresholds at 250 dpi (the resolution the lengths were chosen at).
constexpr int kThresholdBaseDpi = 250;
constexpr TemplateThresholds kBaseThresholds = {
    100,  // ruled lines shorter than 100 px (1 cm) are text underlines, not form lines
    100,
    2,    // a form line printed again keeps its length within 2 %
    2,
    30,   // a horizontal line may sit 30 px (3 mm) off its template place
    40,   // a vertical line 40 px (4 mm)
    70,   // 70 % of the template's line length must lie on the page's lines
};
// Feature bands: lines are counted per 50-pixel band of the page.
constexpr std::int32_t kFeatureBand = 50;

// Reads the low byte first: 58 02 00 00 in hex gives 600. The top byte is made unsigned before the
// shift because a value of 0x80 or more would otherwise be shifted into the sign bit of an int.
std::int32_t le32(const std::uint8_t* p) {
    return static_cast<std::int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}

// The unsigned copy makes the shifts well defined for negative values; -1 is written as four bytes
// of 0xFF.
void put32(std::uint8_t* p, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(u >> (8 * i));
}

std::vector<std::uint8_t> encodeIndex(const TemplateIndex& index) {
    // The buffer starts as zeros, which supplies the gaps between the parts, the zero after the
    // tag and the zero after each name.
    std::vector<std::uint8_t> bytes(kIndexSize, 0);
    std::memcpy(bytes.data(), kIndexTag, sizeof kIndexTag - 1);
    put32(&bytes[kTagSize], kTemplateCapacity);
    put32(&bytes[kTagSize + 4], index.slotCounter);
    std::copy(index.states.begin(), index.states.end(), bytes.begin() + kStatesOffset);
    for (int k = 0; k < kTemplateFeatureCount; ++k)
        for (int n = 0; n < kTemplateCapacity; ++n)
            put32(&bytes[kFeaturesOffset + k * kFeatureTableSize + n * 4], index.features[k][n]);
    for (int n = 0; n < kTemplateCapacity; ++n) {
        const std::string& name = index.dataNames[n];
        // At most 255 bytes are copied, so a zero always ends the name within its 256-byte entry.
        std::memcpy(&bytes[kNamesOffset + n * kNameEntrySize], name.data(), std::min(name.size(), kNameEntrySize - 1));
    }
    return bytes;
}

// The name records of a name file held in memory; a record past the end is absent.
std::vector<std::uint8_t> readNameFile(const fs::path& path, bool& opened) {
    std::vector<std::uint8_t> bytes;
    opened = readWhole(path, bytes, kNameRecordSize * kTemplateCapacity * 4);
    return bytes;
}

void encodeNameRecord(std::uint8_t* p, const TemplateNameRecord& record) {
    // Clearing the whole record first keeps stale bytes out of the file, since the lines below do
    // not write every byte of it.
    std::memset(p, 0, kNameRecordSize);
    put32(p, record.slot);
    p[4] = static_cast<std::uint8_t>(record.useTemplateLines);
    p[5] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(record.useTemplateLines) >> 8);
    p[6] = record.noAdjustment;
    // The full text area is copied whatever the length of the name. Its last byte is left out, and
    // decodeNameRecord sets the terminator again.
    std::memcpy(p + kNameTextOffset, record.name, kTemplateNameCapacity - 1);
}

void decodeNameRecord(const std::uint8_t* p, TemplateNameRecord& record) {
    record.slot = le32(p);
    // The cast to 16 bits restores the sign: bytes FF FF give -1, not 65535.
    record.useTemplateLines = static_cast<std::int16_t>(p[4] | p[5] << 8);
    record.noAdjustment = p[6];
    std::memcpy(record.name, p + kNameTextOffset, kTemplateNameCapacity - 1);
    record.name[kTemplateNameCapacity - 1] = '\0';
}

// The format must take exactly one int. The text is built in UTF-8 and stored in Shift-JIS; the
// buffer is larger than a stored name because kana take three bytes in UTF-8 but one or two in
// Shift-JIS.
TemplateNameRecord defaultNameRecord(int slot, const char* utf8Format) {
    TemplateNameRecord record;
    record.slot = slot;
    char text[kTemplateNameCapacity * 2];
    std::snprintf(text, sizeof text, utf8Format, slot);
    const std::string sjis = win::utf8ToSjis(text);
    std::memcpy(record.name, sjis.data(), std::min<std::size_t>(sjis.size(), kTemplateNameCapacity - 1));
    return record;
}

// Default names: of the slots before one written into a new name file, and
// of every used slot when the name file is made anew for a list.
constexpr char kBackfillName[] = "テンプレート %d";
constexpr char kRecreatedName[] = "管理番号%dのﾃﾝﾌﾟﾚｰﾄ*";

// The table field of the list with that ordinal among all table fields.
const Fld* tableFieldAt(const Fld* fields, int ordinal) {
    if (fields == nullptr || ordinal < 0) return nullptr;
    // The counter advances only on table fields, because the second half of the condition below is
    // not evaluated for others.
    int seen = 0;
    for (const Fld* f = fields->next; f != fields; f = f->next)
        if (isTableField(*f) && seen++ == ordinal) return f;
    return nullptr;
}

// The rows and columns of a table field's cells: the largest row and
// column numbers; false when they give no grid a section can hold.
bool cellGrid(const Fld& table, std::int32_t& rows, std::int32_t& columns) {
    // The cell list must exist; the caller checks that. An empty list leaves both numbers at 0 and
    // fails the final test, where the 64-bit product keeps large numbers from overflowing.
    rows = columns = 0;
    for (const Fld* c = table.cells->next; c != table.cells; c = c->next) {
        rows = std::max(rows, c->order);
        columns = std::max(columns, c->column);
    }
    return rows >= 1 && columns >= 1 && std::int64_t{rows} * columns <= kMaxSectionCells;
}

// The table sections of the fields: per table field with a cell list, its
// ordinal among all table fields, its rows and columns and the two kind
// words of every cell.
void encodeTableSections(const Fld* fields, ByteWriter& out) {
    if (fields == nullptr) return;
    std::int16_t ordinal = 0;
    for (const Fld* f = fields->next; f != fields; f = f->next) {
        if (!isTableField(*f)) continue;
        // The ordinal advances for a table without cells too, though no section is written for it.
        // If the first table has no cells and the second has some, the only section carries
        // ordinal 1.
        const std::int16_t thisOrdinal = ordinal++;
        if (f->cells == nullptr) continue;
        out.i16(thisOrdinal);
        int rows = 0, columns = 0;
        std::vector<std::int16_t> words;
        if (collectCellKinds(fields, thisOrdinal, rows, columns, words) != kSuccess) {
            // A table whose cells give no usable grid still gets a section: -1 for rows and
            // columns and a single cell of zeros, the form sectionsOf reads as one cell.
            out.i16(-1);
            out.i16(-1);
            out.zeros(4);
            continue;
        }
        out.i16(static_cast<std::int16_t>(rows));
        out.i16(static_cast<std::int16_t>(columns));
        for (const std::int16_t w : words) out.i16(w);
    }
}

// A data file's parts, found by checking it against its header.
struct DataLayout {
    // The counts come from the header and the positions are byte offsets from the start of the
    // file. Lines, fields and sections follow each other without gaps, so the end of one part is
    // the start of the next.
    std::int32_t nameLength, horizontal, vertical, fields;
    std::size_t linesAt, fieldsAt, sectionsAt;
};

bool layoutOf(const std::vector<std::uint8_t>& bytes, DataLayout& layout) {
    if (bytes.size() < kDataHeaderSize) return false;
    layout.nameLength = le32(&bytes[0]);
    layout.horizontal = le32(&bytes[4]);
    layout.vertical = le32(&bytes[8]);
    layout.fields = le32(&bytes[12]);
    // The counts are bounded before any offset is computed from them; a negative count would turn
    // into a huge unsigned size.
    if (layout.nameLength < 0 || layout.nameLength > kMaxReferenceName || layout.horizontal < 0 ||
        layout.horizontal > kMaxTemplateLines || layout.vertical < 0 || layout.vertical > kMaxTemplateLines ||
        layout.fields < 0 || layout.fields > kMaxTemplateFields)
        return false;
    // With a name of 10 bytes, 3 horizontal and 2 vertical lines, the lines start at 74 and the
    // fields at 74 + 54 + 20 = 148.
    layout.linesAt = kDataHeaderSize + static_cast<std::size_t>(layout.nameLength);
    layout.fieldsAt = layout.linesAt + layout.horizontal * kHorizontalRecordSize + layout.vertical * kVerticalRecordSize;
    layout.sectionsAt = layout.fieldsAt + layout.fields * kTemplateFieldFormSize;
    // The file may be longer than this; whatever follows the fields is read as table sections.
    return layout.sectionsAt <= bytes.size();
}

// A section is 6 bytes of header and 4 bytes per cell, so a table of 3 by 4 takes 54 bytes.
// cellsAt is the file offset of its first cell.
struct Section {
    std::int16_t ordinal, rows, columns;
    std::size_t cellsAt;
};

// The table sections from at to the end; false when one is cut short or malformed.
bool sectionsOf(const std::vector<std::uint8_t>& bytes, std::size_t at, std::vector<Section>& sections) {
    // The loop ends only when a section stops exactly at the end of the file; leftover bytes too
    // few for a header make the file malformed.
    while (at < bytes.size()) {
        if (bytes.size() - at < 6) return false;
        Section s{static_cast<std::int16_t>(bytes[at] | bytes[at + 1] << 8),
                  static_cast<std::int16_t>(bytes[at + 2] | bytes[at + 3] << 8),
                  static_cast<std::int16_t>(bytes[at + 4] | bytes[at + 5] << 8), at + 6};
        // Cells stays 0 for a shape that is neither a proper grid nor the -1 pair, for example 0
        // rows or a single -1, and the test below then rejects it.
        std::int64_t cells = 0;
        if (s.rows == -1 && s.columns == -1)
            cells = 1;
        else if (s.rows >= 1 && s.columns >= 1)
            cells = std::int64_t{s.rows} * s.columns;
        if (s.ordinal < 0 || cells == 0 || cells > kMaxSectionCells) return false;
        // The remaining bytes are found by subtraction, which cannot wrap because the header test
        // above has shown that cellsAt does not lie beyond the end.
        if (static_cast<std::uint64_t>(cells) * 4 > bytes.size() - s.cellsAt) return false;
        sections.push_back(s);
        at = s.cellsAt + static_cast<std::size_t>(cells) * 4;
    }
    return true;
}

// Counts both end pixels, as the length functions of the matching do, so registration and matching
// agree on which lines take part.
bool qualifiesHorizontal(const RuledLineSegment& s, const TemplateThresholds& t) {
    return s.x2 - s.x1 + 1 >= t.minHorizontalLength;
}
bool qualifiesVertical(const RuledLineSegment& s, const TemplateThresholds& t) {
    return s.y2 - s.y1 + 1 >= t.minVerticalLength;
}

// Ends on a null link as well as on returning to the head, which is passed over as it holds no
// line.
template <class Visit>
void forEachSegment(const RuledLineSegment* head, Visit visit) {
    if (head == nullptr) return;
    for (const RuledLineSegment* s = head->next; s != nullptr && s != head; s = s->next) visit(*s);
}

// Appends one record per stored rectangle to a list; false when memory is short.
template <class Record>
bool addBoxes(const TemplateFieldBox* boxes, int count, Record** list, Record* (*create)(Record**)) {
    // A failure partway leaves the records made so far in the list; freeing them is up to the
    // owner of the list.
    for (int b = 0; b < count; ++b) {
        Record* r = create(list);
        if (r == nullptr) return false;
        r->left = boxes[b].left;
        r->top = boxes[b].top;
        r->right = boxes[b].right;
        r->bottom = boxes[b].bottom;
    }
    return true;
}

// Whether a stored name may name a file of the store: one plain name that
// stays inside the folder and is not one of the store's own files.
bool isPlainDataName(const std::string& name) {
    // The length stays below the index entry size, so an accepted name fits there with its
    // terminating zero. Names made of dots alone would mean the folder itself or its parent.
    if (name.empty() || name.size() >= kNameEntrySize || name == "." || name == "..") return false;
    if (name.find_first_of("/\\:") != std::string::npos) return false;
    if (name == kTemplateIndexName || name == kTemplateNamesName) return false;
    // Without the cast, bytes from 0x80 up would be negative where char is signed and would be
    // taken for control characters.
    return std::none_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

}  // namespace

// Table ordinals count the fields that pass this test, so the writers and readers of table
// sections must share it.
bool isTableField(const Fld& f) { return f.attr.areaType == kAreaTable || f.attr.classCode == kClassGroup; }

int collectCellKinds(const Fld* fields, int ordinal, int& rows, int& columns, std::vector<std::int16_t>& cells) {
    const Fld* table = tableFieldAt(fields, ordinal);
    std::int32_t r = 0, k = 0;
    // The grid is measured into local variables, so the caller's rows, columns and cells keep
    // their values when nothing is collected.
    if (table == nullptr || table->cells == nullptr || !cellGrid(*table, r, k)) return kNothingDone;
    rows = r;
    columns = k;
    // Positions without a cell in the list keep two zero words.
    cells.assign(static_cast<std::size_t>(rows * columns) * 2, 0);
    for (const Fld* c = table->cells->next; c != table->cells; c = c->next) {
        if (c->order < 1 || c->column < 1) continue;
        // Cells are stored row by row, two words each, with numbers starting at 1: row 2, column 3
        // in a table of 4 columns lands at word (1 * 4 + 2) * 2 = 12.
        const std::size_t at = static_cast<std::size_t>((c->order - 1) * columns + (c->column - 1)) * 2;
        cells[at] = c->attr.charKinds[0];
        cells[at + 1] = c->attr.charKinds[1];
    }
    return kSuccess;
}

int applyCellKinds(Fld* fields, int ordinal, int rows, int columns, const std::vector<std::int16_t>& cells) {
    // The cast is legitimate because the list came in as non-const; only the shared lookup adds
    // the const.
    Fld* table = const_cast<Fld*>(tableFieldAt(fields, ordinal));
    if (table == nullptr || table->cells == nullptr || rows < 1 || columns < 1 ||
        cells.size() < static_cast<std::size_t>(rows * columns) * 2)
        return kNothingDone;
    for (Fld* c = table->cells->next; c != table->cells; c = c->next) {
        // A cell outside the given grid keeps its kinds, so the word array may describe a smaller
        // table than the field has.
        if (c->order < 1 || c->order > rows || c->column < 1 || c->column > columns) continue;
        const std::size_t at = static_cast<std::size_t>((c->order - 1) * columns + (c->column - 1)) * 2;
        c->attr.charKinds[0] = cells[at];
        c->attr.charKinds[1] = cells[at + 1];
    }
    return kSuccess;
}

bool readWhole(const fs::path& path, std::vector<std::uint8_t>& bytes, std::uintmax_t limit) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    // The size is tested before reading, so an oversized file is refused without being taken into
    // memory.
    if (error || size > limit) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    // A read that broke off, or a file that changed size in between, shows up as a difference
    // here. After a false result bytes may hold part of the file.
    return bytes.size() == size;
}

bool replaceFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    fs::path temporary = path;
    // The suffix is appended to the file name itself, so slot003 becomes slot003.new in the same
    // folder. The existing file keeps its content while the new one is written.
    temporary += ".new";
    {
        // The inner block closes the stream before the rename, which Windows would refuse for an
        // open file.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Output is buffered, so a full disk may only show here; the state is tested after the
        // flush, before the old file is replaced.
        out.flush();
        if (!out) {
            out.close();
            std::error_code ignored;
            fs::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code error;
    fs::rename(temporary, path, error);
    if (error) fs::remove(temporary, error);
    return !error;
}

TemplateThresholds baseTemplateThresholds() { return kBaseThresholds; }

TemplateThresholds scaledTemplateThresholds(int dpi, std::int32_t matchThreshold) {
    // The factor is dpi / 250. At 200 dpi it is 0.8, so 100 px becomes 80, 30 becomes 24 and 40
    // becomes 32.
    const double s = dpi * 4.0 / 100.0 / 10.0;
    TemplateThresholds t = kBaseThresholds;
    // Only the pixel values are scaled; the slacks are percentages and hold at every resolution.
    for (std::int32_t* length :
         {&t.minHorizontalLength, &t.minVerticalLength, &t.horizontalYTolerance, &t.verticalXTolerance})
        *length = static_cast<std::int32_t>(*length * s);
    t.matchThreshold = matchThreshold;
    static_assert(kThresholdBaseDpi * 4 / 100 / 10 == 1, "the base values are those of 250 dpi");
    return t;
}

// Stored templates and pages get their numbers from this one function, so they can be compared. A
// change to any feature would make the numbers already in index files incomparable with those of
// new pages.
TemplateFeatures computeTemplateFeatures(const RuledLineSet& lines, const CPICT_INFO& image,
                                         const TemplateThresholds& t, int fieldCount) {
    TemplateFeatures f{};
    // The width is that of the whole bytes of a row, eight pixels to a byte.
    const std::int32_t width = image.bytesPerRow * 8;
    const std::int32_t centre = width / 2;
    const std::int32_t crossX = ruledLineParams[templateCrossToleranceX];
    const std::int32_t crossY = ruledLineParams[templateCrossToleranceY];
    std::vector<const RuledLineSegment*> horizontal, vertical;
    forEachSegment(lines.horizontal, [&](const RuledLineSegment& s) {
        if (qualifiesHorizontal(s, t)) horizontal.push_back(&s);
    });
    forEachSegment(lines.vertical, [&](const RuledLineSegment& s) {
        if (qualifiesVertical(s, t)) vertical.push_back(&s);
    });
    f[0] = static_cast<std::int32_t>(horizontal.size());
    f[1] = static_cast<std::int32_t>(vertical.size());
    f[2] = f[0] + f[1];
    std::int64_t hLength = 0, vLength = 0;
    for (const RuledLineSegment* h : horizontal) {
        hLength += h->x2 - h->x1 + 1;
        // Both comparisons are strict, so a line that merely ends on the centre column does not
        // cross it.
        if (h->x1 < centre && centre < h->x2) ++f[6];
        // A pair counts as crossing even when the lines miss each other by up to the tolerance, as
        // at an imperfect corner. Pairs are counted, so a grid of 3 horizontal and 4 vertical
        // lines gives 12.
        for (const RuledLineSegment* v : vertical)
            if (h->x1 - crossX <= v->x1 && v->x1 <= h->x2 + crossX && v->y1 - crossY <= h->y1 &&
                h->y1 <= v->y2 + crossY)
                ++f[7];
    }
    for (const RuledLineSegment* v : vertical) vLength += v->y2 - v->y1 + 1;
    // Lengths are summed in 64 bits and stored in units of 8 pixels: 1000 px becomes 125.
    f[3] = static_cast<std::int32_t>(hLength >> 3);
    f[4] = static_cast<std::int32_t>(vLength >> 3);
    f[5] = f[3] + f[4];
    // A band counts once however many lines start in it: lines at y 10, 40 and 120 fill the bands
    // 0 to 49 and 100 to 149 and give 2.
    for (std::int32_t i = 0; i < image.height; i += kFeatureBand)
        if (std::any_of(horizontal.begin(), horizontal.end(),
                        [&](const RuledLineSegment* h) { return h->y1 >= i && h->y1 < i + kFeatureBand; }))
            ++f[8];
    for (std::int32_t i = 0; i < width; i += kFeatureBand)
        if (std::any_of(vertical.begin(), vertical.end(),
                        [&](const RuledLineSegment* v) { return v->x1 >= i && v->x1 < i + kFeatureBand; }))
            ++f[9];
    f[10] = fieldCount;
    return f;
}

int TemplateIndex::liveCount() const {
    int n = 0;
    for (int slot = 0; slot < slotCounter; ++slot) n += live(slot) ? 1 : 0;
    return n;
}

std::string templateDataName(int slot) {
    // Slot 7 becomes slot007. The buffer holds the prefix, the longest int with its sign and the
    // terminating zero.
    char name[16];
    std::snprintf(name, sizeof name, "slot%03d", slot);
    return name;
}

// The name comes out of the index file, so it is checked before it becomes a path. An empty path
// means refusal, and callers must test for it before opening or removing anything.
fs::path TemplateStore::dataPath(const std::string& dataName) const {
    if (!isPlainDataName(dataName)) return {};
    fs::path path = folder_ / dataName;
    // The name is one plain component, so its parent is the folder itself.
    if (path.parent_path() != folder_) return {};
    return path;
}

bool TemplateStore::exists() const {
    std::error_code error;
    return fs::is_regular_file(indexPath(), error);
}

// The folder must already exist. An index that is already there is replaced by an empty one, so
// registerTemplate calls this only after exists() has said no.
int TemplateStore::create() const {
    std::error_code error;
    if (!fs::is_directory(folder_, error)) return kCannotCreateFile;
    return replaceFile(indexPath(), encodeIndex(TemplateIndex{})) ? kSuccess : kWriteFailed;
}

int TemplateStore::readIndex(TemplateIndex& index) const {
    std::vector<std::uint8_t> bytes;
    std::error_code error;
    if (!fs::is_regular_file(indexPath(), error)) return kCannotCreateFile;
    // A file larger than an index fails in readWhole, a shorter one at the size test below; both
    // count as damaged. Only a file that is gone gets the other code.
    if (!readWhole(indexPath(), bytes, kIndexSize)) return fs::exists(indexPath(), error) ? kDamagedFile
                                                                                           : kCannotCreateFile;
    // The size is compared first, because the tag and capacity are read from the bytes only if
    // they are there. The tag is compared with its terminating zero, so a longer tag with the same
    // beginning does not pass.
    if (bytes.size() != kIndexSize || std::memcmp(bytes.data(), kIndexTag, sizeof kIndexTag) != 0 ||
        le32(&bytes[kTagSize]) != kTemplateCapacity)
        return kDamagedFile;
    index.slotCounter = le32(&bytes[kTagSize + 4]);
    // This bound lets the loops over the used slots index the arrays without a test of their own.
    // The counter is already stored by then, so the index must not be used after a failure.
    if (index.slotCounter < 0 || index.slotCounter > kTemplateCapacity) return kDamagedFile;
    std::copy_n(bytes.begin() + kStatesOffset, kTemplateCapacity, index.states.begin());
    for (int k = 0; k < kTemplateFeatureCount; ++k)
        for (int n = 0; n < kTemplateCapacity; ++n)
            index.features[k][n] = le32(&bytes[kFeaturesOffset + k * kFeatureTableSize + n * 4]);
    for (int n = 0; n < kTemplateCapacity; ++n) {
        const auto* entry = reinterpret_cast<const char*>(&bytes[kNamesOffset + n * kNameEntrySize]);
        // An entry that fills its 256 bytes without a zero is still read within its bounds.
        index.dataNames[n].assign(entry, strnlen(entry, kNameEntrySize));
    }
    return kSuccess;
}

int TemplateStore::writeIndex(const TemplateIndex& index) const {
    return replaceFile(indexPath(), encodeIndex(index)) ? kSuccess : kWriteFailed;
}

int TemplateStore::readName(int slot, TemplateNameRecord& record) const {
    bool opened = false;
    const std::vector<std::uint8_t> bytes = readNameFile(folder_ / kTemplateNamesName, opened);
    // The codes differ from those of the other methods: -1 when the name file cannot be read, 0
    // otherwise.
    if (!opened) return -1;
    // For a slot without a record only the two choices are cleared; the slot and name in the
    // caller's record stay as they were. The test for a negative slot must come first, since the
    // product is unsigned.
    if (slot < 0 || (slot + 1) * kNameRecordSize > bytes.size()) {
        record.useTemplateLines = 0;
        record.noAdjustment = 0;
        return 0;
    }
    decodeNameRecord(&bytes[slot * kNameRecordSize], record);
    return 0;
}

int TemplateStore::writeName(const TemplateNameRecord& record) const {
    if (record.slot < 0 || record.slot >= kTemplateCapacity) return kWriteFailed;
    bool opened = false;
    std::vector<std::uint8_t> bytes = readNameFile(folder_ / kTemplateNamesName, opened);
    // A failed read may leave part of the file in the buffer, so the file is then built from
    // nothing.
    if (!opened) bytes.clear();
    const std::size_t before = bytes.size() / kNameRecordSize;
    // The file grows but does not shrink. Writing slot 5 into a file of 2 records extends it to 6:
    // records 2 to 4 get default names and record 5 the given one.
    bytes.resize(std::max(bytes.size(), (record.slot + 1) * kNameRecordSize), 0);
    for (std::size_t n = before; n < static_cast<std::size_t>(record.slot); ++n)
        encodeNameRecord(&bytes[n * kNameRecordSize], defaultNameRecord(static_cast<int>(n), kBackfillName));
    encodeNameRecord(&bytes[record.slot * kNameRecordSize], record);
    return replaceFile(folder_ / kTemplateNamesName, bytes) ? kSuccess : kWriteFailed;
}

int TemplateStore::listNames(std::vector<TemplateNameRecord>& records) const {
    TemplateIndex index;
    if (const int read = readIndex(index); read != kSuccess) return read;
    bool opened = false;
    std::vector<std::uint8_t> bytes = readNameFile(folder_ / kTemplateNamesName, opened);
    if (!opened) {
        bytes.assign(index.slotCounter * kNameRecordSize, 0);
        for (int n = 0; n < index.slotCounter; ++n)
            encodeNameRecord(&bytes[n * kNameRecordSize], defaultNameRecord(n, kRecreatedName));
        // The new name file is saved at once, so later calls find it. If it cannot be saved, the
        // caller's list is still unchanged, as it is cleared only afterwards.
        if (!replaceFile(folder_ / kTemplateNamesName, bytes)) return kCannotCreateFile;
    }
    records.clear();
    for (int slot = 0; slot < index.slotCounter; ++slot) {
        if (!index.live(slot)) continue;
        TemplateNameRecord record;
        if ((slot + 1) * kNameRecordSize <= bytes.size()) decodeNameRecord(&bytes[slot * kNameRecordSize], record);
        // The position in the file decides the slot; the number stored in the record is
        // overridden.
        record.slot = slot;
        records.push_back(record);
    }
    return kSuccess;
}

// The fields supply the field records and the count, while the table sections are taken from
// tableFields, which may be another list. Nothing is written to the slot's data file before the
// whole content stands in memory.
int TemplateStore::registerTemplate(const Fld* fields, const Fld* tableFields, const RuledLineSet& pageLines,
                                    const CPICT_INFO& image, std::uint8_t state, const std::string& referenceName,
                                    int& slot) const {
    const TemplateThresholds t = scaledTemplateThresholds(image.xDpi, kBaseThresholds.matchThreshold);
    const int fieldCount = countFlds(fields);
    if (fieldCount == 0) return kTemplateNoFields;
    // layoutOf refuses more fields than this when reading, so such a template must not be written.
    if (fieldCount > kMaxTemplateFields) return kWriteFailed;
    if (!exists() && create() != kSuccess) return kCannotCreateFile;
    TemplateIndex index;
    if (const int read = readIndex(index); read != kSuccess) return read;

    // The next unused slot, else the first deleted one.
    slot = index.slotCounter < kTemplateCapacity ? index.slotCounter : -1;
    if (slot < 0) {
        const auto* freed = std::find(index.states.begin(), index.states.end(), kSlotDeleted);
        if (freed == index.states.end()) return kTemplateStoreFull;
        slot = static_cast<int>(freed - index.states.begin());
    }
    const std::string dataName = templateDataName(slot);
    const fs::path path = dataPath(dataName);
    if (path.empty()) return kTemplateNoFileName;

    std::vector<std::uint8_t> bytes;
    ByteWriter out(bytes);
    std::vector<const RuledLineSegment*> horizontal, vertical;
    // Only lines that qualify at this image's resolution are stored; the feature numbers apply the
    // same limits.
    forEachSegment(pageLines.horizontal, [&](const RuledLineSegment& s) {
        if (qualifiesHorizontal(s, t)) horizontal.push_back(&s);
    });
    forEachSegment(pageLines.vertical, [&](const RuledLineSegment& s) {
        if (qualifiesVertical(s, t)) vertical.push_back(&s);
    });
    // The name is cut to 1023 bytes, the longest layoutOf accepts on reading.
    const std::string name = referenceName.substr(0, kMaxReferenceName);
    out.i32(static_cast<std::int32_t>(name.size()));
    out.i32(static_cast<std::int32_t>(horizontal.size()));
    out.i32(static_cast<std::int32_t>(vertical.size()));
    out.i32(fieldCount);
    // The four counts take 16 bytes; zeros fill the header up to its fixed size, where the name
    // begins.
    out.zeros(kDataHeaderSize - 16);
    for (const char c : name) out.u8(static_cast<std::uint8_t>(c));
    for (const RuledLineSegment* h : horizontal) {
        // The order is x1, x2, y1, y2, not corner by corner. checkTemplateData and loadTemplate
        // read in this same order, so the three must change together.
        for (const std::int32_t v : {h->x1, h->x2, h->y1, h->y2}) out.i32(v);
        out.i16(h->mark);
    }
    for (const RuledLineSegment* v : vertical) {
        for (const std::int32_t c : {v->x1, v->x2, v->y1, v->y2}) out.i16(static_cast<std::int16_t>(c));
        out.i16(v->mark);
    }
    for (const Fld* f = fields->next; f != fields; f = f->next) {
        TemplateField record;
        fldToTemplateField(f, &record);
        writeTemplateFieldForm(out, record);
    }
    // The sections must come last: no count for them is stored, and the reader takes everything up
    // to the end of the file.
    encodeTableSections(tableFields, out);
    if (!replaceFile(path, bytes)) return kWriteFailed;

    // The index last: only now does the slot count as a template.
    const TemplateFeatures features = computeTemplateFeatures(pageLines, image, t, fieldCount);
    // The counter grows only for a slot that was not used before; reusing a deleted slot leaves it
    // as it is.
    if (slot == index.slotCounter) ++index.slotCounter;
    index.states[slot] = state;
    for (int k = 0; k < kTemplateFeatureCount; ++k) index.features[k][slot] = features[k];
    index.dataNames[slot] = dataName;
    // The index on disk does not count the new template, so its data file is removed rather than
    // left behind.
    if (writeIndex(index) != kSuccess) {
        std::error_code ignored;
        fs::remove(path, ignored);
        return kWriteFailed;
    }
    return kSuccess;
}

int TemplateStore::setSlotState(int slot, std::uint8_t state) const {
    TemplateIndex index;
    if (const int read = readIndex(index); read != kSuccess) return read;
    if (slot < 0 || slot >= index.slotCounter) return kDamagedFile;
    // Deleting removes the data file but keeps the slot number and the counter, so other slots
    // keep their numbers; registerTemplate can hand the slot out again. Other states change only
    // the index. A file that is already gone does not stop the deletion.
    if (state == kSlotDeleted) {
        if (const fs::path path = dataPath(index.dataNames[slot]); !path.empty()) {
            std::error_code ignored;
            fs::remove(path, ignored);
        }
    }
    index.states[slot] = state;
    return writeIndex(index);
}

namespace {

// A rectangle or segment from (x1, y1) to (x2, y2) on a page.
bool onPage(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    const auto inside = [](std::int32_t v) { return v >= 0 && v <= kMaxPageCoordinate; };
    // Since the ends may not be reversed, the inclusive length of an accepted line is at least 1.
    return inside(x1) && inside(y1) && inside(x2) && inside(y2) && x1 <= x2 && y1 <= y2;
}

}  // namespace

// Goes through the complete data before loadTemplate builds its first record, so a damaged file is
// refused while the caller's lists are still empty.
int checkTemplateData(const std::vector<std::uint8_t>& bytes) {
    DataLayout layout;
    if (!layoutOf(bytes, layout)) return kDamagedFile;
    std::vector<Section> sections;
    if (!sectionsOf(bytes, layout.sectionsAt, sections)) return kDamagedFile;
    ByteReader lines(std::span<const std::uint8_t>(bytes).subspan(layout.linesAt));
    for (std::int32_t n = 0; n < layout.horizontal + layout.vertical; ++n) {
        const bool isHorizontal = n < layout.horizontal;
        if (!lines.has(isHorizontal ? kHorizontalRecordSize : kVerticalRecordSize)) return kDamagedFile;
        std::int32_t c[4];  // x1, x2, y1, y2
        for (std::int32_t& v : c) v = isHorizontal ? lines.i32() : lines.i16();
        lines.i16();        // the mark
        // The values were read as x1, x2, y1, y2, while onPage takes the two corners, hence the
        // swapped middle indices.
        if (!onPage(c[0], c[2], c[1], c[3])) return kDamagedFile;
    }
    ByteReader in(std::span<const std::uint8_t>(bytes).subspan(layout.fieldsAt));
    for (std::int32_t n = 0; n < layout.fields; ++n) {
        TemplateField record;
        if (!readTemplateFieldForm(in, record)) return kDamagedFile;
        // The box counts must fit the record's fixed arrays, because addBoxes later walks them by
        // these counts.
        if (record.charBoxCount < 0 || record.charBoxCount > TemplateField::kMaxBoxes ||
            record.exclusionCount < 0 || record.exclusionCount > TemplateField::kMaxBoxes ||
            !onPage(record.left, record.top, record.right, record.bottom))
            return kDamagedFile;
    }
    return kSuccess;
}

// Adds to the lists it is given and does not clear them. Running out of memory can leave them
// partly filled, so the caller has to free them after a failure.
int TemplateStore::loadTemplate(int slot, const void* userPatterns, Fld** fields, RuledLineSet& lines) const {
    TemplateIndex index;
    if (const int read = readIndex(index); read != kSuccess) return read;
    if (!index.live(slot)) return kDamagedFile;
    const fs::path path = dataPath(index.dataNames[slot]);
    if (path.empty()) return kDamagedFile;
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return kCannotCreateFile;
    std::vector<std::uint8_t> bytes;
    if (!readWhole(path, bytes, kMaxTemplateDataBytes)) return kDamagedFile;
    if (checkTemplateData(bytes) != kSuccess) return kDamagedFile;
    DataLayout layout;
    // The result needs no test: checkTemplateData has just accepted the same bytes by the same
    // function.
    layoutOf(bytes, layout);

    // One reader serves lines and fields, since the first field record begins right where the last
    // line ends.
    ByteReader in(std::span<const std::uint8_t>(bytes).subspan(layout.linesAt));
    for (std::int32_t n = 0; n < layout.horizontal + layout.vertical; ++n) {
        const bool isHorizontal = n < layout.horizontal;
        RuledLineSegment* s = createRuledLine(isHorizontal ? &lines.horizontal : &lines.vertical);
        if (s == nullptr) return kOutOfMemory;
        for (std::int32_t* v : {&s->x1, &s->x2, &s->y1, &s->y2}) *v = isHorizontal ? in.i32() : in.i16();
        s->mark = in.i16();
        // The kind is not part of the stored line, so each loaded line gets the same value.
        s->kind = 1;
    }
    for (std::int32_t n = 0; n < layout.fields; ++n) {
        TemplateField record;
        readTemplateFieldForm(in, record);
        Fld* f = createFld(fields);
        if (f == nullptr) return kOutOfMemory;
        f->left = record.left;
        f->top = record.top;
        f->right = record.right;
        f->bottom = record.bottom;
        f->order = record.order;
        f->column = record.column;
        f->attr = record.attr;
        // This must follow the copy of the attributes, which would otherwise overwrite the
        // caller's pointer with whatever the stored record holds.
        f->attr.userPatterns = userPatterns;
        // Ruled-line choices outside 0 and 1 fall back to the layout options.
        FldAttr& a = f->attr;
        if (a.layoutChoice1 > 1) a.layoutChoice1 = a.layoutOpt1;
        if (a.layoutChoice2 > 1) a.layoutChoice2 = a.layoutOpt2;
        // Only the low byte is the choice; the high byte is kept. A value of 0x0305 with
        // layoutOpt3 at 1 becomes 0x0301.
        if ((a.layoutChoice3 & 0xFF) > 1)
            a.layoutChoice3 = static_cast<std::int16_t>((a.layoutChoice3 & ~0xFF) | a.layoutOpt3);
        // Character boxes are taken over only for fields with fixedChars set to 1, excluded
        // rectangles for every field.
        if ((a.fixedChars == 1 && !addBoxes(record.charBoxes, record.charBoxCount, &f->recgs, createRecg)) ||
            !addBoxes(record.exclusions, record.exclusionCount, &f->exclusions, createFld))
            return kOutOfMemory;
    }
    return kSuccess;
}

int TemplateStore::applyCellKinds(int slot, Fld* fields) const {
    TemplateIndex index;
    if (fields == nullptr || readIndex(index) != kSuccess || !index.live(slot)) return kNothingDone;
    const fs::path path = dataPath(index.dataNames[slot]);
    std::vector<std::uint8_t> bytes;
    DataLayout layout;
    std::vector<Section> sections;
    if (path.empty() || !readWhole(path, bytes, kMaxTemplateDataBytes) || !layoutOf(bytes, layout) ||
        !sectionsOf(bytes, layout.sectionsAt, sections))
        return kNothingDone;
    std::int16_t ordinal = 0;
    for (Fld* f = fields->next; f != fields; f = f->next) {
        if (!isTableField(*f) || f->cells == nullptr || f->cells->next == f->cells) continue;
        const auto section = std::find_if(sections.begin(), sections.end(),
                                          [&](const Section& s) { return s.ordinal == ordinal; });
        ++ordinal;
        if (section == sections.end()) return kNothingDone;
        // A section stored with -1 for rows and columns is treated as one row and one column,
        // which matches its single cell.
        const std::int32_t rows = std::max<std::int32_t>(section->rows, 1);
        const std::int32_t columns = std::max<std::int32_t>(section->columns, 1);
        for (Fld* c = f->cells->next; c != f->cells; c = c->next) {
            // A cell beyond the stored grid takes the kinds of the nearest edge cell: with 3
            // stored rows, a cell in row 5 reads row 3. The function of the same name outside the
            // class skips such cells instead.
            const std::int32_t r = std::clamp(c->order, 1, rows) - 1;
            const std::int32_t k = std::clamp(c->column, 1, columns) - 1;
            const std::uint8_t* cell = &bytes[section->cellsAt + static_cast<std::size_t>(r * columns + k) * 4];
            c->attr.charKinds[0] = static_cast<std::int16_t>(cell[0] | cell[1] << 8);
            c->attr.charKinds[1] = static_cast<std::int16_t>(cell[2] | cell[3] << 8);
        }
    }
    return kSuccess;
}

namespace {

// A live slot's data file read whole and checked: its path, bytes, parts and
// table sections. 1, -121 (no such template or file) or -123.
struct SlotData {
    fs::path path;
    std::vector<std::uint8_t> bytes;
    DataLayout layout{};
    std::vector<Section> sections;
};

int readSlotData(const TemplateStore& store, int slot, SlotData& data) {
    TemplateIndex index;
    if (const int read = store.readIndex(index); read != kSuccess) return read;
    if (!index.live(slot)) return kCannotCreateFile;
    data.path = store.dataPath(index.dataNames[slot]);
    std::error_code error;
    if (data.path.empty() || !fs::is_regular_file(data.path, error)) return kCannotCreateFile;
    // The order matters: the bytes must be read before they are checked, and layoutOf must fill
    // the layout before sectionsOf can use its start offset.
    if (!readWhole(data.path, data.bytes, kMaxTemplateDataBytes) || checkTemplateData(data.bytes) != kSuccess ||
        !layoutOf(data.bytes, data.layout) || !sectionsOf(data.bytes, data.layout.sectionsAt, data.sections))
        return kDamagedFile;
    return kSuccess;
}

}  // namespace

int TemplateStore::writeTemplateField(int slot, int position, const Fld& field) const {
    SlotData data;
    if (const int read = readSlotData(*this, slot, data); read != kSuccess) return read;
    // Positions count from 1, unlike slots and ordinals, so position 3 starts two record sizes
    // after fieldsAt.
    if (position < 1 || position > data.layout.fields) return kDamagedFile;
    TemplateField record;
    fldToTemplateField(&field, &record);
    std::vector<std::uint8_t> form;
    ByteWriter out(form);
    writeTemplateFieldForm(out, record);
    // The record is overwritten in place. The form has a fixed size, so the lines, the other
    // fields and the sections keep their offsets, and the feature numbers in the index are not
    // touched.
    std::copy(form.begin(), form.end(),
              data.bytes.begin() + static_cast<std::ptrdiff_t>(data.layout.fieldsAt +
                                                               (position - 1) * kTemplateFieldFormSize));
    return replaceFile(data.path, data.bytes) ? kSuccess : kWriteFailed;
}

int TemplateStore::readTableSection(int slot, int ordinal, int& rows, int& columns,
                                    std::vector<std::int16_t>& cells) const {
    SlotData data;
    if (const int read = readSlotData(*this, slot, data); read != kSuccess) return read;
    const auto section = std::find_if(data.sections.begin(), data.sections.end(),
                                      [&](const Section& s) { return s.ordinal == ordinal; });
    if (ordinal < 0 || section == data.sections.end()) return kNothingDone;
    rows = std::max<int>(section->rows, 1);
    columns = std::max<int>(section->columns, 1);
    // Each cell has two words of two bytes, so word i lies i * 2 bytes after the section's first
    // cell.
    cells.resize(static_cast<std::size_t>(rows * columns) * 2);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const std::uint8_t* p = &data.bytes[section->cellsAt + i * 2];
        cells[i] = static_cast<std::int16_t>(p[0] | p[1] << 8);
    }
    return kSuccess;
}

int TemplateStore::writeTableSection(int slot, int ordinal, const std::vector<std::int16_t>& cells) const {
    SlotData data;
    if (const int read = readSlotData(*this, slot, data); read != kSuccess) return read;
    const auto section = std::find_if(data.sections.begin(), data.sections.end(),
                                      [&](const Section& s) { return s.ordinal == ordinal; });
    if (ordinal < 0 || section == data.sections.end()) return kNothingDone;
    const std::size_t words = static_cast<std::size_t>(std::max<int>(section->rows, 1) *
                                                       std::max<int>(section->columns, 1)) * 2;
    // The stored grid decides how many words are written: 2 rows by 3 columns need 12. A shorter
    // array is refused before any byte changes, and surplus words are ignored.
    if (cells.size() < words) return kNothingDone;
    for (std::size_t i = 0; i < words; ++i) {
        const auto value = static_cast<std::uint16_t>(cells[i]);
        data.bytes[section->cellsAt + i * 2] = static_cast<std::uint8_t>(value);
        data.bytes[section->cellsAt + i * 2 + 1] = static_cast<std::uint8_t>(value >> 8);
    }
    return replaceFile(data.path, data.bytes) ? kSuccess : kWriteFailed;
}

void freeRuledLineSet(RuledLineSet& set) {
    freeRuledLineList(&set.horizontal);
    freeRuledLineList(&set.vertical);
}

}  // namespace ostrane
