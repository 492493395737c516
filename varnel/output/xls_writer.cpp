/*
 * Turns sheet grids, styles and pictures into a BIFF8 record stream and stores it in a compound
 * file. WriteXlsWorkbook checks the sizes, then BuildXlsBookStream first collects the shared
 * strings and drawings, since the workbook-wide records that hold them come before any sheet.
 * Those records and then each sheet are appended to one BiffStream. Values not yet known when a
 * record is begun are left as zeros and patched later: record lengths, the sheets' places and the
 * row block places. Font, cell format and string numbers are positions in the written lists, so
 * the order of writing fixes their meaning.
 */
#include "output/xls_writer.h"

#include <QString>
#include <bit>
#include <cmath>
#include <map>

#include "document/compound_file.h"  // for WriteCompoundFile
#include "output/office_art.h"     // for Records, WriteFbse, WriteGroupShape

namespace varnel::writers {

namespace {

using document::Bytes;
using document::ByteWriter;

// Record types.
enum BiffRecord : std::uint16_t {
    kBof = 0x0809, kInterfaceHdr = 0x00E1, kMms = 0x00C1, kInterfaceEnd = 0x00E2, kWriteAccess = 0x005C,
    kCodePage = 0x0042, kDsf = 0x0161, kExcel9File = 0x01C0, kTabId = 0x013D, kFnGroupCount = 0x009C,
    kWindowProtect = 0x0019, kProtect = 0x0012, kPassword = 0x0013, kWindow1 = 0x003D, kBackup = 0x0040,
    kHideObj = 0x008D, kDateMode = 0x0022, kPrecision = 0x000E, kRefreshAll = 0x01B7, kBookBool = 0x00DA,
    kFont = 0x0031, kFormat = 0x041E, kXf = 0x00E0, kStyle = 0x0293, kBoundSheet = 0x0085, kSst = 0x00FC,
    kExtSst = 0x00FF, kContinue = 0x003C, kEof = 0x000A, kIndex = 0x020B, kCalcMode = 0x000D,
    kCalcCount = 0x000C, kRefMode = 0x000F, kIteration = 0x0011, kDelta = 0x0010, kSaveRecalc = 0x005F,
    kPrintHeaders = 0x002A, kPrintGridlines = 0x002B, kGridSet = 0x0082, kGuts = 0x0080,
    kDefaultRowHeight = 0x0225, kCountry = 0x008C, kWsBool = 0x0081, kHeader = 0x0014, kFooter = 0x0015,
    kHCenter = 0x0083, kVCenter = 0x0084, kLeftMargin = 0x0026, kRightMargin = 0x0027, kTopMargin = 0x0028,
    kBottomMargin = 0x0029, kSetup = 0x00A1, kDefColWidth = 0x0055, kColInfo = 0x007D, kDimensions = 0x0200,
    kRow = 0x0208, kNumber = 0x0203, kLabelSst = 0x00FD, kBlank = 0x0201, kDbCell = 0x00D7, kWindow2 = 0x023E,
    kSelection = 0x001D, kMergedCells = 0x00E5, kPhonetic = 0x00EF, kMsoDrawingGroup = 0x00EB,
    kMsoDrawing = 0x00EC, kObj = 0x005D,
};

constexpr std::uint16_t kBiff8 = 0x0600;
constexpr std::uint16_t kGlobalsType = 0x0005, kWorksheetType = 0x0010;
constexpr std::uint16_t kBuild = 6423, kBuildYear = 1997;
constexpr std::uint32_t kHistoryFlags = 0x000040C9, kLowestVersion = 0x00000206;
constexpr std::uint16_t kUtf16CodePage = 1200;
constexpr int kUserNameLength = 109;
constexpr std::uint16_t kJapanCountry = 81;
// writeDefaultXfs must write exactly this many: 1 + 4 + 10 + 1 + 5. Each cell's format number is
// shifted by it, so format 0 of the styles becomes XF 21.
constexpr int kDefaultXfCount = 21;       // the style and cell formats before the workbook's own
// Six default fonts come first and take the numbers 0 to 3, 5 and 6, which leaves 7 for the first
// font of the list.
constexpr int kFirstListFont = 7;         // FONT index of the first font of the list (index 4 does not exist)
constexpr std::uint16_t kDefaultColumnWidth = 2275;  // 1/256 character widths
constexpr std::uint16_t kAutomaticColour = 0x7FFF;
constexpr char16_t kDefaultFace[] = u"ＭＳ Ｐゴシック";
constexpr int kRowsPerBlock = 32;
// Four 16-bit values per range and a 16-bit count make 2 + 950 * 8 = 7602 bytes, within the limit
// of one record.
constexpr int kMaxRangesPerRecord = 950;
constexpr std::size_t kMaxSstRecord = 7999;  // a string never straddles records: the record ends before
// Covers what a string adds to its characters: 2 bytes of length, 1 of flags, 4 of phonetic size
// and the 16-byte block, 23 in all.
constexpr std::size_t kSstEntrySlack = 25;
constexpr int kStringsPerBucket = 8;
constexpr std::size_t kMinimumBookBytes = 4096;  // smaller streams would go to the compound file's mini stream
// Colour words: the window text colour (64) on both sides, and foreground 64 on background 65.
constexpr std::uint16_t kSideColours = 0x2040, kNoPattern = 0x20C0;
// A filled cell: the solid pattern (with the side colours above) in the
// palette colour, over the system background (64).
constexpr std::uint32_t kSolidFill = 0x04002040;
constexpr std::uint16_t kFillOnSystemBackground = 0x2000;
// The phonetic block of every shared string: no readings, phonetic font 6, settings 0x35.
constexpr std::uint8_t kPhoneticBlock[16] = {1, 0, 0x0C, 0, 6, 0, 0x35, 0};
constexpr std::uint8_t kStringWithPhonetics = 0x05;  // 16-bit characters, phonetic block follows

// The most data bytes of one record; longer data goes on in CONTINUE records.
constexpr std::size_t kMaxRecordData = 8224;
// Every sheet drawing owns one cluster of 1024 shape ids: its group shape
// and its pictures must fit.
constexpr int kShapesPerDrawing = 1024;
// The group shape takes the first id of the cluster and the pictures the ones after it: 1022
// pictures use 1023 of the 1024 ids.
constexpr int kMaxSheetPictures = kShapesPerDrawing - 2;
// Picture anchors: offsets inside a cell in 1/1024 of its width and 1/256
// of its height; past the grid the cells go on at the default column
// width and row height (inches).
constexpr int kAnchorColumnUnits = 1023, kAnchorRowUnits = 256;
constexpr double kDefaultColumnInches = 0.7432, kDefaultRowInches = 0.1875;
constexpr std::uint16_t kAnchorMoveNotSize = 2;
constexpr std::uint8_t kZeroIdentifier[16] = {};

// Built-in number formats the workbook redefines (Japanese currency forms). The
// yen sign is U+00A5: the format's 8-bit strings are Latin-1, where the
// Japanese code page's yen byte would read as a backslash.
struct NumberFormatText {
    std::uint16_t index;
    const char16_t* text;
};
constexpr NumberFormatText kFormatTexts[] = {
    {5, uR"("¥"#,##0;"¥"\-#,##0)"},
    {6, uR"("¥"#,##0;[Red]"¥"\-#,##0)"},
    {7, uR"("¥"#,##0.00;"¥"\-#,##0.00)"},
    {8, uR"("¥"#,##0.00;[Red]"¥"\-#,##0.00)"},
    {42, uR"(_ "¥"* #,##0_ ;_ "¥"* \-#,##0_ ;_ "¥"* "-"_ ;_ @_ )"},
    {41, uR"(_ * #,##0_ ;_ * \-#,##0_ ;_ * "-"_ ;_ @_ )"},
    {44, uR"(_ "¥"* #,##0.00_ ;_ "¥"* \-#,##0.00_ ;_ "¥"* "-"??_ ;_ @_ )"},
    {43, uR"(_ * #,##0.00_ ;_ * \-#,##0.00_ ;_ * "-"??_ ;_ @_ )"},
    {23, uR"(\$#,##0_);\(\$#,##0\))"},
    {24, uR"(\$#,##0_);[Red]\(\$#,##0\))"},
    {25, uR"(\$#,##0.00_);\(\$#,##0.00\))"},
    {26, uR"(\$#,##0.00_);[Red]\(\$#,##0.00\))"},
};

// The record stream: records are begun, filled and ended (the length goes in at the end).
class BiffStream {
public:
    Bytes bytes;
    ByteWriter w{bytes};

    std::size_t position() const { return bytes.size(); }
    // Returns where the length field lies, not where the record starts; that value goes to end or
    // length. One record must be ended before the next begins, since the length is taken from the
    // current end of the stream.
    std::size_t begin(std::uint16_t type) {
        w.u16(type);
        const std::size_t at = position();
        w.u16(0);
        return at;
    }
    // The 2 subtracted is the length field itself: with the field at 2 and one 16-bit value behind
    // it the stream ends at 6, giving 6 - 2 - 2 = 2. The field has 16 bits and nothing is split
    // here, so longer data has to be divided by the caller.
    void end(std::size_t lengthAt) { patch16(lengthAt, static_cast<std::uint16_t>(position() - lengthAt - 2)); }
    std::size_t length(std::size_t lengthAt) const { return position() - lengthAt - 2; }
    void record16(std::uint16_t type, std::uint16_t value) {
        const std::size_t at = begin(type);
        w.u16(value);
        end(at);
    }
    void recordDouble(std::uint16_t type, double value) {
        const std::size_t at = begin(type);
        number(value);
        end(at);
    }
    void empty(std::uint16_t type) { end(begin(type)); }
    void number(double value) {
        const auto bits = std::bit_cast<std::uint64_t>(value);
        w.i32(static_cast<std::int32_t>(bits & 0xFFFFFFFF));
        w.i32(static_cast<std::int32_t>(bits >> 32));
    }
    void units(std::u16string_view text) {
        for (char16_t c : text) w.u16(c);
    }
    // A name with an 8-bit length: 8-bit characters when every character fits.
    void shortString(std::u16string_view text) {
        // One character at 0x100 or above switches the whole name to 16 bits. The length is
        // counted in characters, in a single byte, so a name may have at most 255 of them.
        const bool narrow = std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x100; });
        w.u8(static_cast<std::uint8_t>(text.size()));
        w.u8(narrow ? 0 : 1);
        if (narrow)
            for (char16_t c : text) w.u8(static_cast<std::uint8_t>(c));
        else
            units(text);
    }
    void patch16(std::size_t at, std::uint16_t v) {
        bytes[at] = static_cast<std::uint8_t>(v);
        bytes[at + 1] = static_cast<std::uint8_t>(v >> 8);
    }
    void patch32(std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    }
};

void writeBof(BiffStream& s, std::uint16_t type) {
    const std::size_t at = s.begin(kBof);
    s.w.u16(kBiff8);
    s.w.u16(type);
    s.w.u16(kBuild);
    s.w.u16(kBuildYear);
    s.w.i32(static_cast<std::int32_t>(kHistoryFlags));
    s.w.i32(static_cast<std::int32_t>(kLowestVersion));
    s.end(at);
}

void writeFont(BiffStream& s, int height, std::uint16_t colour, int charset, std::u16string_view face, int family) {
    const std::size_t at = s.begin(kFont);
    // Heights are in twentieths of a point: 220 is 11 points.
    s.w.u16(static_cast<std::uint16_t>(height));
    s.w.u16(0);  // options
    s.w.u16(colour);
    s.w.u16(400);  // weight
    s.w.u16(0);    // escapement
    s.w.u8(0);     // underline
    s.w.u8(static_cast<std::uint8_t>(family));
    s.w.u8(static_cast<std::uint8_t>(charset));
    s.w.u8(0);
    s.w.u8(static_cast<std::uint8_t>(face.size()));
    s.w.u8(1);  // 16-bit characters
    s.units(face);
    s.end(at);
}

struct XfFields {
    std::uint16_t font, numberFormat, type, alignment, attributes, border;
    std::uint16_t sideColours;
    std::uint32_t topBottomAndPattern;
    std::uint16_t patternColours;
};

void writeXf(BiffStream& s, const XfFields& f) {
    const std::size_t at = s.begin(kXf);
    s.w.u16(f.font);
    s.w.u16(f.numberFormat);
    s.w.u16(f.type);
    s.w.u16(f.alignment);
    s.w.u16(f.attributes);
    s.w.u16(f.border);
    s.w.u16(f.sideColours);
    s.w.i32(static_cast<std::int32_t>(f.topBottomAndPattern));
    s.w.u16(f.patternColours);
    s.end(at);
}

constexpr std::uint16_t kStyleXf = 0xFFF5, kCellXf = 0x0001;

// The order gives the numbers: 0 to 14 are style formats, 15 is the default cell format that the
// ROW records name, and 16 to 20 are the percent, comma and currency styles that writeGlobals ties
// to built-in style numbers.
void writeDefaultXfs(BiffStream& s) {
    writeXf(s, {0, 0, kStyleXf, 0x0020, 0, 0, 0, 0, kNoPattern});
    for (std::uint16_t font : {1, 1, 2, 2}) writeXf(s, {font, 0, kStyleXf, 0x0020, 0xF400, 0, 0, 0, kNoPattern});
    for (int i = 5; i <= 14; ++i) writeXf(s, {0, 0, kStyleXf, 0x0020, 0xF400, 0, 0, 0, kNoPattern});
    writeXf(s, {0, 0, kCellXf, 0x0020, 0, 0, 0, kSideColours, kNoPattern});
    for (std::uint16_t format : {9, 38, 40, 6, 8}) writeXf(s, {5, format, kStyleXf, 0x0020, 0xF800, 0, 0, 0, kNoPattern});
}

// BIFF line styles of the border styles 1 solid, 2 dotted, 3 thick, 4 double.
std::uint16_t lineStyle(int style) {
    // Slot 0 is no line, and a style outside 0 to 4 also becomes no line.
    static constexpr std::uint16_t kStyles[] = {0, 1, 4, 2, 6};
    return style >= 0 && style <= 4 ? kStyles[style] : 0;
}

XfFields cellXf(const CellFormat& f) {
    constexpr std::uint16_t kWrap = 0x08, kStacked = 0xFF00;
    constexpr std::uint16_t kUsed = 0x3800, kMergedCell = 0x0020;
    // Horizontal alignment sits in the low bits, vertical from bit 4: horizontal 2, vertical 1 and
    // wrap give 0x02 | 0x10 | 0x08 = 0x1A. Vertical text fills the high byte, the value for
    // stacked letters instead of a rotation angle.
    std::uint16_t alignment = static_cast<std::uint16_t>(f.horizontal | f.vertical << 4);
    if (f.wrap) alignment |= kWrap;
    if (f.verticalText) alignment |= kStacked;
    // Four bits per side, from the low end left, right, top, bottom. A solid left line (1) and a
    // double bottom line (6) give 0x6001.
    const std::uint16_t border = static_cast<std::uint16_t>(
        lineStyle(f.borders[kSheetLeft]) | lineStyle(f.borders[kSheetRight]) << 4 |
        lineStyle(f.borders[kSheetTop]) << 8 | lineStyle(f.borders[kSheetBottom]) << 12);
    // The font number moves up past the defaults, so font 0 of the list is written as 7. A fill of
    // 0 means none; otherwise the palette number is joined with the background colour, so fill 13
    // becomes 0x200D.
    return {static_cast<std::uint16_t>(f.font + kFirstListFont), static_cast<std::uint16_t>(f.numberFormat), kCellXf,
            alignment, static_cast<std::uint16_t>(kUsed | (f.merged ? kMergedCell : 0)), border, kSideColours,
            f.fill != 0 ? kSolidFill : 0,
            f.fill != 0 ? static_cast<std::uint16_t>(f.fill | kFillOnSystemBackground) : kNoPattern};
}

std::u16string wide(const std::string& utf8) { return QString::fromStdString(utf8).toStdU16String(); }

// The workbook's shared strings: one per text and letter colour.
class SharedStrings {
public:
    // The total counts each call while a string is stored once per key: the same text twice in
    // black and once in red makes 3 uses and 2 entries. The number returned is the entry's place
    // in strings_, taken from the size before it is appended.
    int add(std::u16string_view text, std::int32_t colour) {
        ++uses_;
        auto [it, added] = index_.try_emplace({std::u16string(text), colour}, static_cast<int>(strings_.size()));
        if (added) strings_.emplace_back(text);
        return it->second;
    }
    // An unknown pair yields 0, which is also the number of the first entry, so each text asked
    // for must have been added before.
    int find(std::u16string_view text, std::int32_t colour) const {
        const auto it = index_.find({std::u16string(text), colour});
        return it == index_.end() ? 0 : it->second;
    }

    void write(BiffStream& s) const {
        struct Bucket {
            std::uint32_t position;
            std::uint16_t offset;
        };
        std::vector<Bucket> buckets;
        std::size_t record = s.begin(kSst);
        s.w.i32(uses_);
        s.w.i32(static_cast<std::int32_t>(strings_.size()));
        for (std::size_t i = 0; i < strings_.size(); ++i) {
            const std::u16string& text = strings_[i];
            // The room is tested before the string is begun, so that it is not split between
            // records. With 7800 bytes used, 100 characters need 200 + 25 more, which passes 7999
            // and opens a CONTINUE record.
            if (s.length(record) + 2 * text.size() + kSstEntrySlack > kMaxSstRecord) {
                s.end(record);
                record = s.begin(kContinue);
            }
            s.w.u16(static_cast<std::uint16_t>(text.size()));
            s.w.u8(kStringWithPhonetics);
            if (i % kStringsPerBucket == 0)
                buckets.push_back({static_cast<std::uint32_t>(s.position()),
                                   static_cast<std::uint16_t>(s.position() - record - 2)});
            s.w.i32(sizeof kPhoneticBlock);
            s.units(text);
            s.w.bytes(kPhoneticBlock, sizeof kPhoneticBlock);
        }
        s.end(record);
        // The buckets: 1000 in the first record, 999 in each continuation.
        constexpr std::size_t kFirstBuckets = 1000, kMoreBuckets = 999;
        std::size_t at = s.begin(kExtSst);
        s.w.u16(kStringsPerBucket);
        std::size_t inRecord = 0, limit = kFirstBuckets;
        for (const Bucket& b : buckets) {
            if (inRecord == limit) {
                s.end(at);
                at = s.begin(kContinue);
                inRecord = 0, limit = kMoreBuckets;
            }
            s.w.i32(static_cast<std::int32_t>(b.position));
            s.w.u16(b.offset);
            s.w.u16(0);
            ++inRecord;
        }
        s.end(at);
    }

private:
    std::map<std::pair<std::u16string, std::int32_t>, int> index_;
    std::vector<std::u16string> strings_;
    int uses_ = 0;
};

// Data too long for one record: the rest in CONTINUE records.
void writeContinued(BiffStream& s, std::uint16_t type, std::span<const std::uint8_t> data) {
    // 20000 bytes go out as 8224, 8224 and 3552, the first piece under type and the rest under
    // CONTINUE. The loop tests at its end, so empty data still makes one empty record.
    std::size_t from = 0;
    do {
        const std::size_t n = std::min(kMaxRecordData, data.size() - from);
        const std::size_t at = s.begin(from == 0 ? type : std::uint16_t{kContinue});
        s.w.bytes(data.data() + from, n);
        s.end(at);
        from += n;
    } while (from < data.size());
}

// The pictures of the workbook: image numbers run over all sheets from 1;
// each sheet with pictures has a drawing, numbered from 1.
struct SheetDrawings {
    std::vector<int> drawing;     // per sheet, 0 without pictures
    std::vector<int> firstImage;  // per sheet, the image number of its first picture
    std::vector<const std::string*> pictures;
    std::vector<int> shapes;      // per drawing: its group shape and pictures
};

// Sheets with 2, 0 and 3 pictures give drawings 1, 0, 2, first images 1, 3, 3 and shape counts 3,
// 4. The list keeps pointers to the sheets' own JPEG strings, so the sheets must stay in place
// until the drawing group is written.
SheetDrawings collectDrawings(std::span<const WorkbookSheet> sheets) {
    SheetDrawings d;
    for (const WorkbookSheet& sheet : sheets) {
        d.firstImage.push_back(static_cast<int>(d.pictures.size()) + 1);
        if (sheet.pictures.empty()) {
            d.drawing.push_back(0);
            continue;
        }
        d.shapes.push_back(static_cast<int>(sheet.pictures.size()) + 1);
        d.drawing.push_back(static_cast<int>(d.shapes.size()));
        for (const rtf::PagePicture& p : sheet.pictures) d.pictures.push_back(&p.jpeg);
    }
    return d;
}

// The drawing group: the shape id clusters of the sheets' drawings and the
// picture store holding every picture's bytes.
void writeDrawingGroup(BiffStream& s, const SheetDrawings& d) {
    using namespace art;
    // Needs at least one drawing, since the last entry of shapes is read; the caller checks that
    // there are pictures.
    Records r;
    const std::size_t dgg = r.begin(kDggContainer);
    std::size_t at = r.begin(kFdgg, 0);
    const auto drawings = static_cast<std::uint32_t>(d.shapes.size());
    // One past the highest shape id in use. With two drawings, the last holding 4 shapes, the ids
    // end at 2051 and this gives 2 * 1024 + 4 = 2052.
    r.u32(drawings * kShapesPerDrawing + static_cast<std::uint32_t>(d.shapes.back()));
    r.u32(drawings + 1);
    std::uint32_t shapes = 0;
    for (int n : d.shapes) shapes += static_cast<std::uint32_t>(n);
    r.u32(shapes);
    r.u32(drawings);
    for (std::uint32_t i = 0; i < drawings; ++i) {
        r.u32(i + 1);
        r.u32(static_cast<std::uint32_t>(d.shapes[i]));
    }
    r.end(at);
    const std::size_t store = r.begin(kBStoreContainer, kContainerVersion, static_cast<std::uint16_t>(d.pictures.size()));
    // The order here is the image number: the pictures' shapes refer to the store by position,
    // counted from 1.
    for (const std::string* picture : d.pictures) WriteFbse(r, *picture, kZeroIdentifier, 0, true);
    r.end(store);
    WriteOpt(r, {{0x00BF, 0x00080008}, {0x0181, 0x08000041}, {0x01C0, 0x08000040}});
    at = r.begin(kSplitMenuColors, 0, 4);
    for (std::uint32_t colour : {0x08000004u, 0x08000001u, 0x08000002u, 0x100000F7u}) r.u32(colour);
    r.end(at);
    r.end(dgg);
    writeContinued(s, kMsoDrawingGroup, r.bytes);
}

struct AnchorPlace {
    int cell = 0, offset = 0;
};

// Where a picture's side falls among the cells: the cell holding position
// and the offset inside it in units of the cell's size.
AnchorPlace anchorPlace(const std::vector<std::int32_t>& edges, int position, int units, double step) {
    const int cells = std::max(0, static_cast<int>(edges.size()) - 1);
    const int end = edges.empty() ? 0 : edges.back();
    if (cells == 0 || position >= end) {
        // With edges 0, 100, 250, a step of 100 and 1023 units, position 400 lies 1.5 cells past
        // the grid: 2 + 1 = cell 3, offset 511. A position exactly on the last edge gives cell 2,
        // offset 0. The step is held at 1 or more so that a resolution of 0 cannot divide by zero.
        const double beyond = std::max(0, position - end) / std::max(1.0, step);
        return {cells + static_cast<int>(beyond), static_cast<int>((beyond - std::floor(beyond)) * units)};
    }
    const int cell = EdgeBefore(edges, position);
    const int from = edges[static_cast<std::size_t>(cell)], size = edges[static_cast<std::size_t>(cell) + 1] - from;
    // Position 175 in the cell from 100 to 250, with 256 units, gives 75 * 256 / 150 = 128. A side
    // before the cell or a cell without extent gets offset 0, which also avoids a division by
    // zero.
    return {cell, position <= from || size <= 0 ? 0 : (position - from) * units / size};
}

// The sheet's drawing, cut after each picture's shape: each piece goes into
// an MSODRAWING record followed by the picture's OBJ record.
void writeSheetDrawing(BiffStream& s, const WorkbookSheet& page, int drawing, int firstImage) {
    using namespace art;
    // The drawing is built whole in r, because its outer containers' lengths span all the
    // pictures, and only then divided at the cuts. The first piece thus carries the container
    // headers and the group shape besides the first picture.
    const SheetGrid& grid = page.grid;
    const double columnStep = kDefaultColumnInches * page.resolution, rowStep = kDefaultRowInches * page.resolution;
    // Drawing 2 with 3 pictures owns ids 2048 to 2051: the group shape first, then the pictures in
    // order.
    const auto firstShape = static_cast<std::uint32_t>(drawing * kShapesPerDrawing);
    const auto pictures = static_cast<std::uint32_t>(page.pictures.size());
    Records r;
    const std::size_t dg = r.begin(kDgContainer);
    std::size_t at = r.begin(kFdg, 0, static_cast<std::uint16_t>(drawing));
    r.u32(pictures + 1);
    r.u32(firstShape + pictures);
    r.end(at);
    const std::size_t tree = r.begin(kSpgrContainer);
    WriteGroupShape(r, firstShape);
    std::vector<std::size_t> cuts;
    for (std::uint32_t i = 0; i < pictures; ++i) {
        const TextRect& area = page.pictures[i].area;
        const int image = firstImage + static_cast<int>(i);
        const std::size_t shape = r.begin(kSpContainer);
        WriteFsp(r, kShapePictureFrame, firstShape + 1 + i, kHasAnchorAndType);
        const std::string name = PictureName(image, false);
        // The image number selects the picture in the workbook's store. The name's property holds
        // only the byte count, and the name itself is passed along to follow the properties.
        WriteOpt(r, {{kPropertyBlipIndex, static_cast<std::uint32_t>(image)},
                     {kPropertyBlipName, static_cast<std::uint32_t>(name.size())}},
                 name);
        const AnchorPlace left = anchorPlace(grid.columnEdges, area.left, kAnchorColumnUnits, columnStep);
        const AnchorPlace top = anchorPlace(grid.rowEdges, area.top, kAnchorRowUnits, rowStep);
        const AnchorPlace right = anchorPlace(grid.columnEdges, area.right, kAnchorColumnUnits, columnStep);
        const AnchorPlace bottom = anchorPlace(grid.rowEdges, area.bottom, kAnchorRowUnits, rowStep);
        at = r.begin(kClientAnchor, 0);
        for (int v : {static_cast<int>(kAnchorMoveNotSize), left.cell, left.offset, top.cell, top.offset, right.cell,
                      right.offset, bottom.cell, bottom.offset})
            r.w.u16(static_cast<std::uint16_t>(v));
        r.end(at);
        r.end(r.begin(kClientData));
        r.end(shape);
        // Taken after the shape is closed, so that each piece ends with a whole shape. Closing the
        // outer containers below must add no bytes, since nothing past the last cut is copied to
        // the stream.
        cuts.push_back(r.bytes.size());
    }
    r.end(tree);
    r.end(dg);
    std::size_t from = 0;
    for (std::uint32_t i = 0; i < pictures; ++i) {
        writeContinued(s, kMsoDrawing, std::span(r.bytes).subspan(from, cuts[i] - from));
        from = cuts[i];
        // The object of the picture: common data, clipboard format, picture options, end.
        at = s.begin(kObj);
        constexpr std::uint16_t kCommonData = 0x0015, kClipboardFormat = 0x0007, kPictureOptions = 0x0008;
        constexpr std::uint16_t kPictureObject = 8, kObjectOptions = 0x6011;
        s.w.u16(kCommonData);
        s.w.u16(18);
        s.w.u16(kPictureObject);
        // The object's number is the image number, which is distinct across the whole workbook.
        s.w.u16(static_cast<std::uint16_t>(firstImage + static_cast<int>(i)));
        s.w.u16(kObjectOptions);
        s.w.zeros(12);
        s.w.u16(kClipboardFormat);
        s.w.u16(2);
        s.w.u16(0x0100);
        s.w.u16(kPictureOptions);
        s.w.u16(2);
        s.w.u16(0);
        s.w.i32(0);  // end
        s.end(at);
    }
}

// boundSheets receives, for each name, the place of the position field in its BOUNDSHEET record;
// BuildXlsBookStream fills these in as it reaches the sheets. The strings must be complete by now,
// as their table is written here ahead of the sheets.
void writeGlobals(BiffStream& s, std::span<const WorkbookSheet> sheets, const std::vector<std::u16string>& names,
                  const SheetStyles& styles, const SharedStrings& strings, const SheetDrawings& drawings,
                  std::vector<std::size_t>& boundSheets) {
    writeBof(s, kGlobalsType);
    s.record16(kInterfaceHdr, kUtf16CodePage);
    s.record16(kMms, 0);
    s.empty(kInterfaceEnd);
    std::size_t at = s.begin(kWriteAccess);
    s.w.u16(kUserNameLength);
    s.w.u8(0);
    for (int i = 0; i < kUserNameLength; ++i) s.w.u8(' ');
    s.end(at);
    s.record16(kCodePage, kUtf16CodePage);
    s.record16(kDsf, 0);
    s.empty(kExcel9File);
    at = s.begin(kTabId);
    for (std::size_t i = 0; i < sheets.size(); ++i) s.w.u16(static_cast<std::uint16_t>(i));
    s.end(at);
    s.record16(kFnGroupCount, 14);
    for (std::uint16_t type : {kWindowProtect, kProtect, kPassword}) s.record16(type, 0);
    at = s.begin(kWindow1);
    for (std::uint16_t v : {480, 75, 13800, 8786, 0x0038, 0, 0, 1, 600}) s.w.u16(v);
    s.end(at);
    for (std::uint16_t type : {kBackup, kHideObj, kDateMode}) s.record16(type, 0);
    s.record16(kPrecision, 1);
    for (std::uint16_t type : {kRefreshAll, kBookBool}) s.record16(type, 0);
    constexpr int kDefaultFontFamily = 3;
    // These six must keep their numbers: writeDefaultXfs names fonts 0, 1, 2 and 5, and cell fonts
    // are counted on from kFirstListFont.
    for (int height : {220, 220, 220, 220, 120, 220})
        writeFont(s, height, kAutomaticColour, 128, kDefaultFace, kDefaultFontFamily);
    for (const SheetFont& f : styles.fonts())
        writeFont(s, f.height, static_cast<std::uint16_t>(f.colour), f.charset,
                  f.face.empty() ? std::u16string(kDefaultFace) : wide(f.face), 0);
    for (const NumberFormatText& f : kFormatTexts) {
        at = s.begin(kFormat);
        s.w.u16(f.index);
        const std::u16string_view text = f.text;
        s.w.u16(static_cast<std::uint16_t>(text.size()));
        s.w.u8(0);
        for (char16_t c : text) s.w.u8(static_cast<std::uint8_t>(c));
        s.end(at);
    }
    writeDefaultXfs(s);
    for (const CellFormat& f : styles.formats()) writeXf(s, cellXf(f));
    // Pairs of XF number and built-in style number; the XF numbers are those of the style formats
    // in writeDefaultXfs and must change along with them.
    static constexpr std::pair<std::uint16_t, std::uint8_t> kStyles[] = {{16, 5}, {17, 6}, {18, 3}, {19, 7}, {20, 4}, {0, 0}};
    for (const auto& [xf, builtIn] : kStyles) {
        at = s.begin(kStyle);
        s.w.u16(static_cast<std::uint16_t>(xf | 0x8000));
        s.w.u8(builtIn);
        s.w.u8(0xFF);
        s.end(at);
    }
    for (const std::u16string& name : names) {
        at = s.begin(kBoundSheet);
        boundSheets.push_back(s.position());
        s.w.i32(0);  // the sheet's position, filled in when known
        s.w.u8(0);   // visible
        s.w.u8(0);   // worksheet
        s.shortString(name);
        s.end(at);
    }
    if (!drawings.pictures.empty()) writeDrawingGroup(s, drawings);
    strings.write(s);
    s.empty(kEof);
}

// Depends on the calls before it: strings must already hold each text the sheet writes as a
// string, and numbers must have the value used when they were collected. drawing is 0 for a sheet
// without pictures, and firstImage then goes unused.
void writeSheet(BiffStream& s, const WorkbookSheet& page, int sheetIndex, const SharedStrings& strings, bool numbers,
                int drawing, int firstImage) {
    const SheetGrid& grid = page.grid;
    const int rows = grid.rows(), columns = grid.columns();
    // A row or column takes the largest size asked for by its cells; 0 remains where no cell gives
    // one and is replaced by the default when written.
    std::vector<int> heights(static_cast<std::size_t>(rows), 0), widths(static_cast<std::size_t>(columns), 0);
    for (const SheetCell& c : grid.cells) {
        heights[static_cast<std::size_t>(c.row)] = std::max(heights[static_cast<std::size_t>(c.row)], c.rowHeight);
        widths[static_cast<std::size_t>(c.column)] = std::max(widths[static_cast<std::size_t>(c.column)], c.columnWidth);
    }
    writeBof(s, kWorksheetType);
    // Rounded up: 33 rows make two blocks of 32 and 1 rows, and a sheet without rows has none.
    const int blocks = (rows + kRowsPerBlock - 1) / kRowsPerBlock;
    std::size_t at = s.begin(kIndex);
    s.w.i32(0);
    s.w.i32(0);
    s.w.i32(rows);
    s.w.i32(0);
    const std::size_t blockPositions = s.position();
    for (int b = 0; b < blocks; ++b) s.w.i32(0);
    s.end(at);
    s.record16(kCalcMode, 1);
    s.record16(kCalcCount, 100);
    s.record16(kRefMode, 1);
    s.record16(kIteration, 0);
    s.recordDouble(kDelta, 0.001);
    s.record16(kSaveRecalc, 1);
    s.record16(kPrintHeaders, 0);
    s.record16(kPrintGridlines, 0);
    s.record16(kGridSet, 1);
    at = s.begin(kGuts);
    s.w.zeros(8);
    s.end(at);
    at = s.begin(kDefaultRowHeight);
    s.w.u16(0);
    s.w.u16(kMinimumRowTwips);
    s.end(at);
    at = s.begin(kCountry);
    s.w.u16(kJapanCountry);
    s.w.u16(kJapanCountry);
    s.end(at);
    s.record16(kWsBool, 0x04C1);
    for (std::uint16_t type : {kHeader, kFooter}) {  // empty texts
        at = s.begin(type);
        s.w.zeros(3);
        s.end(at);
    }
    s.record16(kHCenter, 0);
    s.record16(kVCenter, 0);
    for (std::uint16_t type : {kLeftMargin, kTopMargin, kRightMargin, kBottomMargin}) s.recordDouble(type, 0.0);
    // A portrait sheet gets no SETUP record at all. The zero in sixth place leaves the portrait
    // bit clear.
    if (page.landscape) {
        at = s.begin(kSetup);
        for (std::uint16_t v : {9, 100, 1, 1, 1, 0, 600, 600}) s.w.u16(v);  // A4, landscape
        s.number(0.0);
        s.number(0.0);
        s.w.u16(1);
        s.end(at);
    }
    s.record16(kDefColWidth, 8);
    for (int c = 0; c < columns; ++c) {
        at = s.begin(kColInfo);
        const int width = widths[static_cast<std::size_t>(c)];
        // A column without a width gets the default one; wider ones are cut to what 16 bits hold.
        for (std::uint16_t v : {c, c, width < 1 ? kDefaultColumnWidth : std::min(width, 0xFFFF), 0, 6})
            s.w.u16(static_cast<std::uint16_t>(v));
        s.w.u8(0);
        s.end(at);
    }
    at = s.begin(kDimensions);
    s.w.i32(0);
    s.w.i32(rows);
    s.w.u16(0);
    s.w.u16(static_cast<std::uint16_t>(columns));
    s.w.u16(0);
    s.end(at);

    std::vector<std::size_t> dbCells;
    for (int b = 0; b < blocks; ++b) {
        // Each block is laid out as its ROW records, then the cells of those rows, then one
        // DBCELL; the offsets below count on this order.
        const int first = b * kRowsPerBlock, last = std::min(rows, first + kRowsPerBlock);
        const std::size_t firstRow = s.position();
        for (int r = first; r < last; ++r) {
            at = s.begin(kRow);
            const int height = heights[static_cast<std::size_t>(r)];
            // The height stops at 0x7FFF because the top bit of its field is a flag. 15 is the
            // default cell format among the built-in ones.
            for (std::uint16_t v : {r, 0, columns, height < 1 ? kMinimumRowTwips : std::min(height, 0x7FFF), 0, 0,
                                    0x0140, 15})
                s.w.u16(static_cast<std::uint16_t>(v));
            s.end(at);
        }
        constexpr std::size_t kRowRecordBytes = 20;
        // Row offsets form a chain: the first is counted from the end of the block's first ROW
        // record, each later one from the first cell of the previous row that has cells. With ROW
        // records at 1000 and 1020 and cells starting at 1040 and 1068, the offsets are 20 and 28.
        std::size_t reference = firstRow + kRowRecordBytes;
        std::vector<std::uint16_t> rowOffsets;
        for (int r = first; r < last; ++r) {
            // 0 stands for no cell yet; no cell can start there, as the workbook's own records
            // come first.
            std::size_t firstCell = 0;
            for (int c = 0; c < columns; ++c) {
                const SheetCell& cell = grid.at(r, c);
                const std::size_t start = s.position();
                const auto xf = static_cast<std::uint16_t>(kDefaultXfCount + cell.formatIndex);
                const auto place = [&] {
                    s.w.u16(static_cast<std::uint16_t>(r));
                    s.w.u16(static_cast<std::uint16_t>(c));
                    s.w.u16(xf);
                };
                if (cell.textLength > 0) {
                    const std::u16string_view text = grid.cellText(cell);
                    // The same test as in BuildXlsBookStream. Were the two to differ, find could
                    // be asked for a text that was never added and give 0.
                    const auto number = numbers ? NumberFromText(text) : std::nullopt;
                    at = s.begin(number ? kNumber : kLabelSst);
                    place();
                    if (number) s.number(number->value);
                    else s.w.i32(strings.find(text, cell.letterColour));
                    s.end(at);
                } else if (cell.hasBorder()) {
                    // An empty cell is written only to carry its borders; with neither text nor
                    // border it leaves no record.
                    at = s.begin(kBlank);
                    place();
                    s.end(at);
                } else {
                    continue;
                }
                if (firstCell == 0) firstCell = start;
            }
            if (firstCell == 0) {
                // A row without cells keeps its slot in the list and leaves the reference where it
                // was.
                rowOffsets.push_back(0);
                continue;
            }
            rowOffsets.push_back(static_cast<std::uint16_t>(firstCell - reference));
            reference = firstCell;
        }
        dbCells.push_back(s.position());
        at = s.begin(kDbCell);
        // The position is taken after the type and length, so 4 is subtracted to measure from the
        // start of this DBCELL back to the block's first ROW.
        s.w.i32(static_cast<std::int32_t>(s.position() - 4 - firstRow));
        for (std::uint16_t offset : rowOffsets) s.w.u16(offset);
        s.end(at);
    }

    if (drawing > 0) writeSheetDrawing(s, page, drawing, firstImage);
    at = s.begin(kWindow2);
    // Only the first sheet has the bits for being selected and shown on opening.
    s.w.u16(sheetIndex == 0 ? 0x06B6 : 0x00B6);
    for (int i = 0; i < 4; ++i) s.w.u16(0);  // top row, left column, header colour
    s.w.u16(100);
    s.w.u16(100);
    s.w.i32(0);
    s.end(at);
    at = s.begin(kSelection);
    s.w.u8(3);
    for (std::uint16_t v : {0, 0, 0, 1, 0, 0}) s.w.u16(v);
    s.w.u8(0);
    s.w.u8(0);
    s.end(at);
    const std::vector<MergedRange> ranges = MergedRanges(grid);
    // 1000 ranges make a record of 950 and one of 50; without merged cells no record is written.
    for (std::size_t from = 0; from < ranges.size(); from += kMaxRangesPerRecord) {
        const std::size_t count = std::min<std::size_t>(kMaxRangesPerRecord, ranges.size() - from);
        at = s.begin(kMergedCells);
        s.w.u16(static_cast<std::uint16_t>(count));
        for (std::size_t i = from; i < from + count; ++i)
            for (int v : {ranges[i].firstRow, ranges[i].lastRow, ranges[i].firstColumn, ranges[i].lastColumn})
                s.w.u16(static_cast<std::uint16_t>(v));
        s.end(at);
    }
    at = s.begin(kPhonetic);
    s.w.u16(5);
    s.w.u16(0x0035);
    s.w.u16(0);
    s.end(at);
    s.empty(kEof);
    // The INDEX record was written before the blocks, so its slots, 4 bytes each, get the DBCELL
    // places only now.
    for (std::size_t b = 0; b < dbCells.size(); ++b) s.patch32(blockPositions + 4 * b, static_cast<std::uint32_t>(dbCells[b]));
}

}  // namespace

Bytes BuildXlsBookStream(std::span<const WorkbookSheet> sheets, const SheetStyles& styles, bool numbers) {
    SharedStrings strings;
    for (const WorkbookSheet& sheet : sheets)
        for (const SheetCell& c : sheet.grid.cells) {
            if (c.textLength <= 0) continue;
            const std::u16string_view text = sheet.grid.cellText(c);
            if (!(numbers && NumberFromText(text))) strings.add(text, c.letterColour);
        }
    std::vector<std::string> given;
    for (const WorkbookSheet& sheet : sheets) given.push_back(sheet.name);
    std::vector<std::u16string> names;
    // One name must come back per sheet, in the same order, since boundSheets is filled by name
    // and read by sheet number.
    for (const std::string& n : MakeSheetNames(given)) names.push_back(wide(n));

    BiffStream s;
    std::vector<std::size_t> boundSheets;
    const SheetDrawings drawings = collectDrawings(sheets);
    writeGlobals(s, sheets, names, styles, strings, drawings, boundSheets);
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        // The sheet begins at the current end of the stream, so this has to precede writeSheet.
        s.patch32(boundSheets[i], static_cast<std::uint32_t>(s.position()));
        writeSheet(s, sheets[i], static_cast<int>(i), strings, numbers, drawings.drawing[i], drawings.firstImage[i]);
    }
    // The zeros lie after the last EOF record and belong to no sheet.
    if (s.bytes.size() < kMinimumBookBytes) s.bytes.resize(kMinimumBookBytes, 0);
    return std::move(s.bytes);
}

WorkbookResult WriteXlsWorkbook(const std::string& path, std::span<const WorkbookSheet> sheets,
                                const SheetStyles& styles, bool numbers) {
    // Checked before anything is built, so a refused workbook leaves the file at path untouched. A
    // grid that reaches a size limit is refused already, while exactly kMaxSheetPictures pictures
    // are accepted.
    for (const WorkbookSheet& s : sheets)
        if (s.grid.rows() >= kMaxSheetGridSize || s.grid.columns() >= kMaxXlsColumns ||
            static_cast<int>(s.pictures.size()) > kMaxSheetPictures)
            return WorkbookResult::kSheetTooLarge;
    if (!document::WriteCompoundFile(path, {{"Book", BuildXlsBookStream(sheets, styles, numbers)}})) return WorkbookResult::kWriteFailed;
    return WorkbookResult::kOk;
}

}  // namespace varnel::writers
