/*
 * Turns the cells of a sheet grid into ids of shared fonts and formats, reads cell texts as
 * numbers, joins merged cells into ranges and derives worksheet names. SetGridCellStyles drives
 * the styling: for a cell it registers the font, builds a format that holds the font's id, and
 * stores the format's id in the cell. An id is an index into a list that is appended to and not
 * reordered, so the ids in one grid stay valid when the same SheetStyles object styles the next
 * one. MergedRanges and MakeSheetNames share no state with that registry.
 */
#include "output/sheet_styles.h"

#include <QString>
#include <algorithm>
#include <cstdlib>
#include <map>

namespace varnel::writers {

namespace {

constexpr char16_t kFullWidthFirst = u'\uFF01', kFullWidthLast = u'\uFF5E';
// Distance from a full-width form to its ASCII character: U+FF11, the full-width 1, less 0xFEE0 is
// 0x31.
constexpr char16_t kFullWidthOffset = 0xFEE0;
constexpr char16_t kYen = u'\u00A5', kFullWidthYen = u'\uFFE5', kMinusSign = u'\u2212';
// Characters from a comma to the decimal point or the end in a valid
// grouping: one, two or three groups of three digits with their commas.
constexpr std::array kGroupedLengths{3u, 7u, 11u};

// The ASCII form of a full-width character; 0 for other non-ASCII characters.
char asciiOf(char16_t c) {
    if (c < 0x80) return static_cast<char>(c);
    if (c >= kFullWidthFirst && c <= kFullWidthLast) return static_cast<char>(c - kFullWidthOffset);
    if (c == kMinusSign) return '-';
    return 0;
}

}  // namespace

// Works by elimination: the line feed and currency mark are stripped, the rest is folded to ASCII,
// commas are checked and dropped, then the remaining characters are checked. The first failed step
// returns nullopt and the cell counts as text.
std::optional<SheetNumber> NumberFromText(std::u16string_view text) {
    // Only one line feed is dropped. Another one further in is refused by the digit loop, so a
    // text of several lines is no number.
    if (!text.empty() && text.back() == u'\n') text.remove_suffix(1);
    SheetNumber number;
    bool currency = false;
    // The mark is taken only at the very front, so a minus has to follow it: "\-500" is read as
    // -500, while "-\500" stays text.
    if (!text.empty() && (text.front() == kYen || text.front() == kFullWidthYen || text.front() == u'\\')) {
        currency = true;
        text.remove_prefix(1);
    }
    std::string ascii;
    for (char16_t c : text) {
        const char a = asciiOf(c);
        if (a == 0) return std::nullopt;
        ascii.push_back(a);
    }
    if (ascii.find(',') != std::string::npos) {
        const std::size_t point = ascii.find('.');
        if (point != std::string::npos && ascii.find('.', point + 1) != std::string::npos) return std::nullopt;
        const std::size_t end = point == std::string::npos ? ascii.size() : point;
        // Each comma is measured against the end of the integer part. In "1,234,567.8" end is 9
        // and the commas at 1 and 5 give 7 and 3, which pass; in "12,34" the length is 2 and the
        // text is refused.
        for (std::size_t comma = ascii.find(','); comma != std::string::npos && comma < end;
             comma = ascii.find(',', comma + 1)) {
            const std::size_t length = end - comma - 1;
            if (std::find(kGroupedLengths.begin(), kGroupedLengths.end(), length) == kGroupedLengths.end())
                return std::nullopt;
        }
        if (ascii.find(',', end) != std::string::npos) return std::nullopt;  // a comma among the decimals
        // Has to come before the digit loop, which refuses commas, and before the leading zero
        // test: "0,123" becomes "0123" and stays text.
        std::erase(ascii, ',');
        number.format = kNumberThousands;
    }
    int digits = 0, points = 0;
    for (std::size_t i = 0; i < ascii.size(); ++i) {
        const char a = ascii[i];
        if (a >= '0' && a <= '9') ++digits;
        else if (a == '.') ++points;
        else if (!(a == '-' && i == 0)) return std::nullopt;
    }
    // Refuses an empty text, a lone sign or point, and "1.2.3". Past this line ascii is not empty,
    // which front() below relies on.
    if (digits == 0 || points > 1) return std::nullopt;
    // A leading zero before another digit ("001", "-01") marks a code, not a
    // quantity: as a number it would lose its zeros.
    const std::size_t first = ascii.front() == '-' ? 1 : 0;
    if (ascii.size() > first + 1 && ascii[first] == '0' && ascii[first + 1] >= '0' && ascii[first + 1] <= '9')
        return std::nullopt;
    number.value = std::strtod(ascii.c_str(), nullptr);
    // Set last so that currency wins over the grouping format: a yen sign before "1,234" gives
    // format 5, not 3.
    if (currency) number.format = kNumberCurrency;
    return number;
}

bool SheetFont::operator==(const SheetFont& other) const {
    return colour == other.colour && height == other.height && charset == other.charset &&
           typeface == other.typeface &&
           QString::fromStdString(face).compare(QString::fromStdString(other.face), Qt::CaseInsensitive) == 0;
}

int SheetStyles::FindOrAddFont(SheetFont font) {
    // Done before the search, so all heights below 1 share the entries of height 2.
    if (font.height < 1) font.height = 2;
    const auto it = std::find(fonts_.begin(), fonts_.end(), font);
    if (it != fonts_.end()) return static_cast<int>(it - fonts_.begin());
    // The size is tested before appending, so a limit of 500 lets the list grow to 501 fonts.
    if (static_cast<int>(fonts_.size()) > maxFonts_) {
        // Too many fonts: the nearest height of the same character set.
        int best = 0, bestDistance = -1;
        // On equal distance the earlier font wins. When no font has this character set, best is
        // still 0 and the first font is returned.
        for (std::size_t i = 0; i < fonts_.size(); ++i) {
            if (fonts_[i].charset != font.charset) continue;
            const int d = std::abs(fonts_[i].height - font.height);
            if (bestDistance < 0 || d < bestDistance) best = static_cast<int>(i), bestDistance = d;
        }
        return best;
    }
    fonts_.push_back(std::move(font));
    return static_cast<int>(fonts_.size()) - 1;
}

int SheetStyles::FindOrAddFormat(const CellFormat& format) {
    const auto it = std::find(formats_.begin(), formats_.end(), format);
    if (it != formats_.end()) return static_cast<int>(it - formats_.begin());
    // Unlike the fonts, no near match is sought: the cell takes over format 0 whole, with its
    // font, borders and number format.
    if (static_cast<int>(formats_.size()) > maxFormats_) return 0;
    formats_.push_back(format);
    return static_cast<int>(formats_.size()) - 1;
}

void SheetStyles::SetGridCellStyles(SheetGrid& grid, const StyleOptions& options) {
    for (SheetCell& cell : grid.cells) {
        SheetFont font;
        font.colour = options.letterColours ? NearestPaletteIndex(cell.letterColour) : 0;
        font.height = cell.fontHeight;
        font.charset = cell.charset;
        font.typeface = cell.typefaceClass;
        font.face = cell.charset == 128 ? options.japaneseFace : options.otherFace;
        CellFormat format;
        // The font id is part of the format's identity, so it must be known before the format is
        // looked up below.
        format.font = FindOrAddFont(font);
        // Only the format is taken here; the parsed value is not kept in the cell.
        if (options.numbers && cell.textLength > 0)
            if (const auto number = NumberFromText(grid.cellText(cell))) format.numberFormat = number->format;
        // Shifts SheetAlign onto FormatAlign: start 0 becomes left 1, end 2 becomes right 3.
        // kFormatGeneral is thus not produced here.
        format.horizontal = std::clamp(cell.horizontalAlign, 0, 2) + kFormatLeft;
        format.vertical = std::clamp(cell.verticalAlign, 0, 2);
        format.wrap = cell.wrap != 0;
        format.verticalText = cell.vertical != 0;
        if (options.borders) std::copy(std::begin(cell.borders), std::end(cell.borders), format.borders.begin());
        format.merged = cell.mergeId > 0;
        if (options.backgrounds && cell.backgroundColour != 0 && cell.backgroundColour != document::kWhiteCellColour)
            format.fill = NearestPaletteIndex(cell.backgroundColour);
        cell.formatIndex = static_cast<std::int16_t>(FindOrAddFormat(format));
    }
}

std::vector<MergedRange> MergedRanges(const SheetGrid& grid) {
    std::map<std::pair<int, int>, MergedRange> groups;
    // The map sorts by key, so the order of first appearance is kept separately; it decides which
    // of two overlapping ranges survives.
    std::vector<std::pair<int, int>> order;
    for (const SheetCell& c : grid.cells) {
        if (c.mergeId <= 0) continue;
        // The table number is part of the key because the same merge id in two tables means two
        // ranges.
        const std::pair key{c.tableNumber, c.mergeId};
        auto [it, added] = groups.try_emplace(key, MergedRange{c.row, c.row, c.column, c.column});
        if (added) order.push_back(key);
        MergedRange& r = it->second;
        // The range grows to the bounding box of its cells: cells at row 2, column 1 and row 3,
        // column 4 give rows 2 to 3 and columns 1 to 4.
        r.firstRow = std::min<int>(r.firstRow, c.row), r.lastRow = std::max<int>(r.lastRow, c.row);
        r.firstColumn = std::min<int>(r.firstColumn, c.column), r.lastColumn = std::max<int>(r.lastColumn, c.column);
    }
    std::vector<MergedRange> out;
    for (const auto& key : order) {
        const MergedRange& r = groups[key];
        if (r.firstRow == r.lastRow && r.firstColumn == r.lastColumn) continue;
        if (std::none_of(out.begin(), out.end(), [&r](const MergedRange& o) { return o.overlaps(r); })) out.push_back(r);
    }
    return out;
}


std::vector<std::string> MakeSheetNames(const std::vector<std::string>& names) {
    constexpr int kLongName = 32, kCutName = 27;
    std::vector<std::string> out;
    std::vector<QString> taken;
    for (std::size_t i = 0; i < names.size(); ++i) {
        QString name = QString::fromStdString(names[i]);
        for (QChar& c : name)
            if (QStringView(u"[]:*?/\\").contains(c)) c = u'_';
        // The position counted from 1, padded to four digits: the second name gives "0002".
        const QString number = QString::asprintf("%4.4d", static_cast<int>(i + 1));
        if (name.isEmpty()) name = QStringLiteral("sheet") + QString::number(i + 1);
        // 27 characters and four digits make 31, the longest sheet name Excel accepts; a name of
        // exactly 31 is left as it is.
        if (name.size() >= kLongName) name = name.left(kCutName) + number;
        const auto isTaken = [&taken](const QString& n) {
            return std::any_of(taken.begin(), taken.end(),
                               [&n](const QString& t) { return t.compare(n, Qt::CaseInsensitive) == 0; });
        };
        // After "scan", a second name "Scan" becomes "Scan0002". The cut to 27 leaves shorter
        // names whole and keeps the result within 31 characters.
        if (isTaken(name)) name = name.left(kCutName) + number;
        taken.push_back(name);
        out.push_back(name.toStdString());
    }
    return out;
}

}  // namespace varnel::writers
