/*
 * Builds current-format template stores out of existing ones, either by copying chosen live slots
 * or by rewriting an older store's 16-bit records. On both paths a data file is read whole and
 * checked in memory before it is written, and the index is written after the data files, so it
 * does not list a template whose data is still to come. For a conversion, the index tag selects a
 * row of kOldVersions, whose sizes and prefixes drive the byte-level steps. An export cleans up by
 * removing the folder it made, a conversion by rolling back its recorded changes.
 */
#include "api/template_transfer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>

#include "records/le_bytes.h"
#include "records/status.h"
#include "records/template_field.h"

namespace ostrane {

namespace {

namespace fs = std::filesystem;

// The overload with an error code does not throw; a path that cannot be examined counts as absent.
bool fileExists(const fs::path& path) {
    std::error_code error;
    return fs::exists(path, error);
}

}  // namespace

// Until the folder is made there is nothing to clean up, so the early checks return directly;
// later failures set result and fall through to the common removal at the end.
int exportTemplates(const TemplateStore& source, const std::vector<int>& slots, const fs::path& destination) {
    if (fileExists(destination)) return kExportDestinationExists;
    TemplateIndex from;
    if (source.readIndex(from) != kSuccess) return kCannotCreateFile;
    if (slots.empty() || slots.size() > static_cast<std::size_t>(kTemplateCapacity)) return kDamagedFile;
    // Every slot is checked before anything is created. A repeated slot is accepted: {7, 2, 7}
    // puts the same template into new slots 0 and 2.
    for (const int slot : slots)
        if (!from.live(slot)) return kDamagedFile;
    std::error_code error;
    // False also when the folder appeared since the check above. Past this point the folder is
    // known to be this call's own, which is what permits remove_all below.
    if (!fs::create_directories(destination, error)) return kCannotCreateFile;

    const TemplateStore target(destination);
    TemplateIndex to;
    int result = kSuccess;
    for (std::size_t i = 0; i < slots.size() && result == kSuccess; ++i) {
        const int slot = slots[i];
        const int newSlot = static_cast<int>(i);
        // Data files are named by slot, so a copy takes its new slot's name:
        // a later registration in the new store then cannot overwrite it.
        const fs::path sourcePath = source.dataPath(from.dataNames[slot]);
        std::vector<std::uint8_t> data;
        // dataPath gives an empty path for a name that is not a plain one inside the folder, so
        // that case must be tested before reading.
        if (sourcePath.empty() || !readWhole(sourcePath, data, kMaxTemplateDataBytes) ||
            checkTemplateData(data) != kSuccess) {
            result = kDamagedFile;
            break;
        }
        to.dataNames[newSlot] = templateDataName(newSlot);
        if (!replaceFile(target.dataPath(to.dataNames[newSlot]), data)) {
            result = kWriteFailed;
            break;
        }
        // Made anew for each template: a short record leaves name as it was, so a shared record
        // would carry the previous template's name along.
        TemplateNameRecord record;
        // Success is 0 here, unlike the 1 of the other store calls.
        if (source.readName(slot, record) != 0) {
            result = kCannotCreateFile;
            break;
        }
        record.slot = newSlot;
        result = target.writeName(record);
        to.states[newSlot] = kSlotActive;
        for (int k = 0; k < kTemplateFeatureCount; ++k) to.features[k][newSlot] = from.features[k][slot];
    }
    // live() compares slots with this counter, so without it the new index would show no template
    // at all.
    to.slotCounter = static_cast<std::int32_t>(slots.size());
    if (result == kSuccess) result = target.writeIndex(to);
    if (result != kSuccess) fs::remove_all(destination, error);
    return result;
}

namespace {

// The constants of an older version.
struct OldVersion {
    TemplateStoreVersion version;
    const char* tag;
    // A name that fills the whole entry has no terminator, so it must be read with this length as
    // the bound.
    std::size_t nameEntrySize;
    const char* oldPrefix;  // of the data files in the old store
    const char* newPrefix;  // of the converted data files and their entries
    std::size_t fieldRecordSize;
    std::size_t lineRecordSize;
};

// The field records share their first 816 bytes; the attribute blocks after them take 54, 56, 92
// and 96 bytes in row order.
constexpr std::array<OldVersion, 4> kOldVersions = {{
    {TemplateStoreVersion::Layout35, "layout 35", 16, "@N", "@X", 870, 8},
    {TemplateStoreVersion::Layout45, "layout 45", 16, "@M", "@X", 872, 8},
    {TemplateStoreVersion::Layout8e, "layout 8e", 256, "", "", 908, 10},
    {TemplateStoreVersion::Layout9e, "layout 9e", 256, "", "", 912, 10},
}};

constexpr char kCurrentTag[] = "layout 10e";
constexpr std::size_t kTagSize = 20;
// The old index: the tag, 64 16-bit header values, the slot states, the
// eleven feature tables in 16 bits, then the name entries.
constexpr std::size_t kOldHeaderAt = 20;
constexpr std::size_t kOldStatesAt = kOldHeaderAt + 128;
constexpr std::size_t kOldFeaturesAt = kOldStatesAt + kTemplateCapacity;
// With 300 slots: states at 148, features at 448, names at 448 + 11 * 300 * 2 = 7048.
constexpr std::size_t kOldNamesAt = kOldFeaturesAt + kTemplateFeatureCount * kTemplateCapacity * 2;
constexpr char kOldIndexBackup[] = "adtOld.tbl";
constexpr char kDataBackupSuffix[] = ".@bk";
constexpr char kWriteProbe[] = "template.new";

// Old data files: four 16-bit counts, the name at 32.
constexpr std::size_t kOldNameAt = 32;
// Four coordinates, two tables of 50 boxes with a count after each, and two words: 8 + 402 + 402 +
// 4 = 816.
constexpr std::size_t kOldBlockAt = 816;  // the attribute block of an old field record
constexpr std::size_t kNewHeaderSize = 64;
constexpr std::size_t kNewBlockSize = 58;
constexpr int kMaxBoxes = TemplateField::kMaxBoxes;

// Null for Current, Unknown, Missing and Short, which have no row; otherwise a pointer into the
// constant table.
const OldVersion* oldVersionOf(TemplateStoreVersion version) {
    const auto* found = std::find_if(kOldVersions.begin(), kOldVersions.end(),
                                     [&](const OldVersion& v) { return v.version == version; });
    return found != kOldVersions.end() ? &*found : nullptr;
}

// Little-endian and signed: bytes FE FF give -2, so a damaged count can come out negative and
// callers must test for it.
std::int16_t i16At(const std::uint8_t* p) { return static_cast<std::int16_t>(p[0] | p[1] << 8); }

// The attribute block of a converted field record from the old record r.
std::array<std::uint8_t, kNewBlockSize> convertBlock(const OldVersion& v, const std::uint8_t* r) {
    std::array<std::uint8_t, kNewBlockSize> b{};
    // The from offset counts from the start of the whole field record, not from its attribute
    // block as the index into o does.
    const auto copy = [&](std::size_t to, std::size_t from, std::size_t n) { std::memcpy(&b[to], r + from, n); };
    // Neither branch below writes these two bytes, so the ones reach every converted record.
    b[8] = b[9] = 1;
    if (v.version == TemplateStoreVersion::Layout8e || v.version == TemplateStoreVersion::Layout9e) {
        const bool nine = v.version == TemplateStoreVersion::Layout9e;
        const std::uint8_t* o = r + kOldBlockAt;
        const std::size_t s = nine ? 1 : 0;  // the 9e block has one byte more before the language
        b[0] = o[0];
        b[1] = o[1];
        b[2] = o[2];
        b[4] = nine ? o[3] : 0;
        b[5] = nine ? 2 : 3;
        b[10] = o[3 + s];
        copy(11, kOldBlockAt + 4 + s, 2);
        copy(13, kOldBlockAt + 6 + s, 2);
        copy(17, kOldBlockAt + 10 + s, 5);
        // From byte 16 on, the 8e and 9e blocks line up again, so s is no longer added.
        copy(23, kOldBlockAt + 16, 12);
        // The copy above has just filled bytes 33 and 34 as well, so the clearing has to follow
        // it.
        if (!nine) b[33] = b[34] = 0;
        b[36] = o[28];
        b[37] = o[29];
        copy(38, kOldBlockAt + 30, 2);
        b[42] = o[32];
        b[43] = o[33];
        b[48] = o[38];
        copy(50, kOldBlockAt + 40, 2);
        copy(52, kOldBlockAt + 42, 2);
        // The 8e source bytes 12 to 14 are those already copied to b[19] to b[21], so 54 to 56
        // repeat them, as they do for the two oldest layouts.
        if (nine)
            copy(54, kOldBlockAt + 44, 3);
        else
            copy(54, kOldBlockAt + 12, 3);
    } else {
        const bool oldest = v.version == TemplateStoreVersion::Layout35;
        // The same area code reads differently by version: 2 becomes 254 from layout 35 but stays
        // 2 from layout 45, and 1 becomes 2 from layout 35 but 0 from layout 45.
        const std::uint8_t area = r[823];
        if (area == 255)
            b[2] = 255;
        else if (oldest)
            b[2] = area == 1 ? 2 : area == 2 ? 254 : 0;
        else
            b[2] = area == 2 ? 2 : area == 254 ? 254 : 0;
        copy(11, 816, 2);
        const std::int16_t language = i16At(r + 816);
        b[5] = 3;
        b[10] = r[824];
        b[17] = r[825];
        b[18] = r[826];
        b[19] = oldest ? 0 : r[840];
        b[20] = r[827];
        b[21] = r[828];
        b[24] = r[829];
        b[25] = b[26] = oldest ? 1 : r[843];
        b[27] = r[830];
        b[28] = r[831];
        b[31] = r[832];
        b[36] = r[833];
        b[37] = r[834];
        copy(38, 818, 2);
        b[48] = r[835];
        copy(50, 836, 2);
        if (!oldest) copy(52, 838, 2);
        // Repeats bytes 19 to 21, so it must come after they are set.
        b[54] = b[19];
        b[55] = b[20];
        b[56] = b[21];
        b[3] = (language == 0 || language == 1) ? static_cast<std::uint8_t>(language) : 0;
        return b;
    }
    b[3] = i16At(&b[11]) == 1 ? 1 : 0;
    return b;
}

// Converts one old data file; nothing when it is cut short or malformed.
std::optional<std::vector<std::uint8_t>> convertData(const OldVersion& v, const std::vector<std::uint8_t>& old) {
    if (old.size() < 8) return std::nullopt;
    const std::int16_t nameLength = i16At(&old[0]), horizontal = i16At(&old[2]), vertical = i16At(&old[4]),
                       fields = i16At(&old[6]);
    if (nameLength < 0 || horizontal < 0 || vertical < 0 || fields < 0) return std::nullopt;
    // The offsets are computed from the counts and compared with the file size once, which keeps
    // all later line and field reads in bounds. For layout 8e with a 10-byte name, 3 lines and 1
    // field: lines at 42, fields at 72, sections at 980.
    const std::size_t linesAt = kOldNameAt + static_cast<std::size_t>(nameLength);
    const std::size_t fieldsAt = linesAt + (static_cast<std::size_t>(horizontal) + vertical) * v.lineRecordSize;
    const std::size_t sectionsAt = fieldsAt + static_cast<std::size_t>(fields) * v.fieldRecordSize;
    if (sectionsAt > old.size()) return std::nullopt;

    std::vector<std::uint8_t> out;
    ByteWriter w(out);
    for (const std::int16_t n : {nameLength, horizontal, vertical, fields}) w.i32(n);
    w.zeros(kNewHeaderSize - 16);
    out.insert(out.end(), old.begin() + kOldNameAt, old.begin() + static_cast<std::ptrdiff_t>(linesAt));
    for (int n = 0; n < horizontal + vertical; ++n) {
        const std::uint8_t* p = &old[linesAt + n * v.lineRecordSize];
        std::int16_t x1, x2, y1, y2, mark;
        // An 8-byte record holds the coordinate across the line once, so it is doubled: a
        // horizontal 10, 200, 50 becomes x 10 to 200, y 50 to 50. A vertical one starts with its
        // single x instead.
        if (v.lineRecordSize == 8 && n < horizontal) {
            x1 = i16At(p), x2 = i16At(p + 2), y1 = y2 = i16At(p + 4), mark = i16At(p + 6);
        } else if (v.lineRecordSize == 8) {
            x1 = x2 = i16At(p), y1 = i16At(p + 2), y2 = i16At(p + 4), mark = i16At(p + 6);
        } else {
            x1 = i16At(p), x2 = i16At(p + 2), y1 = i16At(p + 4), y2 = i16At(p + 6), mark = i16At(p + 8);
        }
        // Horizontal lines keep 32-bit coordinates, vertical ones 16-bit.
        for (const std::int16_t c : {x1, x2, y1, y2}) n < horizontal ? w.i32(c) : w.i16(c);
        w.i16(mark);
    }
    for (int n = 0; n < fields; ++n) {
        const std::uint8_t* r = &old[fieldsAt + n * v.fieldRecordSize];
        for (int c = 0; c < 4; ++c) w.i32(i16At(r + 2 * c));
        const auto boxes = [&](std::size_t at, std::int16_t count) {
            // A count out of range is pulled into 0 to 50 rather than refused; the table is
            // written at full length with zeros in the unused places, because records have a fixed
            // size.
            count = std::clamp<std::int16_t>(count, 0, kMaxBoxes);
            for (int b = 0; b < kMaxBoxes; ++b)
                for (int c = 0; c < 4; ++c) w.i32(b < count ? i16At(r + at + 8 * b + 2 * c) : 0);
            w.i16(count);
        };
        boxes(8, i16At(r + 408));
        boxes(410, v.version == TemplateStoreVersion::Layout35 ? 0 : i16At(r + 810));
        w.i16(i16At(r + 812));
        w.i16(i16At(r + 814));
        const auto block = convertBlock(v, r);
        out.insert(out.end(), block.begin(), block.end());
        // The part before the block takes 16 + 2 * (50 * 16 + 2) + 4 = 1624 bytes; the zeros fill
        // the record to its full size.
        w.zeros(kTemplateFieldFormSize - 1624 - kNewBlockSize);
    }
    // Table sections: one byte per old cell; the new cells hold two kind
    // words, which old stores never had, so they start at zero (all kinds).
    for (std::size_t at = sectionsAt; old.size() - at >= 6;) {
        const std::int16_t ordinal = i16At(&old[at]), rows = i16At(&old[at + 2]), columns = i16At(&old[at + 4]);
        if (rows < 1 || columns < 1) break;
        const std::size_t cells = static_cast<std::size_t>(rows) * columns;
        if (old.size() - at - 6 < cells) break;
        for (const std::int16_t n : {ordinal, rows, columns}) w.i16(n);
        w.zeros(cells * 4);
        at += 6 + cells;
    }
    // The result must pass the loader's own checks, or the converted store would list a template
    // that cannot be loaded.
    if (checkTemplateData(out) != kSuccess) return std::nullopt;
    return out;
}

// What a conversion changed on disk, to be undone when it fails.
struct Undo {
    std::vector<std::pair<fs::path, fs::path>> renamed;  // (now, was)
    std::vector<fs::path> written;

    // New files go first: where no prefix changes, a converted file bears the old file's name, and
    // removing it after the renames would delete the restored original. Errors are ignored because
    // the caller already returns a failure.
    void rollBack() {
        std::error_code ignored;
        for (const fs::path& p : written) fs::remove(p, ignored);
        for (auto it = renamed.rbegin(); it != renamed.rend(); ++it) fs::rename(it->first, it->second, ignored);
    }
};

}  // namespace

TemplateStoreVersion templateStoreVersion(const fs::path& folder) {
    std::ifstream in(folder / kTemplateIndexName, std::ios::binary);
    if (!in) return TemplateStoreVersion::Missing;
    // One byte longer than the tag and zeroed, so strcmp finds an end even when all 20 bytes read
    // are nonzero.
    char tag[kTagSize + 1] = {};
    if (!in.read(tag, kTagSize)) return TemplateStoreVersion::Short;
    if (std::strcmp(tag, kCurrentTag) == 0) return TemplateStoreVersion::Current;
    for (const OldVersion& v : kOldVersions)
        if (std::strcmp(tag, v.tag) == 0) return v.version;
    return TemplateStoreVersion::Unknown;
}

bool canConvertInPlace(const fs::path& folder) {
    const fs::path probe = folder / kWriteProbe;
    // The temporary stream closes at the end of this statement, before the removal; an existing
    // file of the probe's name is emptied and removed.
    const bool writable = static_cast<bool>(std::ofstream(probe, std::ios::binary | std::ios::trunc));
    std::error_code ignored;
    fs::remove(probe, ignored);
    return writable;
}

int convertTemplateStore(const fs::path& folder, const fs::path& target, int& dropped) {
    dropped = 0;
    // A store already in the current format has no row either and gives the same -1 as an unknown
    // tag.
    const OldVersion* v = oldVersionOf(templateStoreVersion(folder));
    if (v == nullptr) return kUnknownStoreVersion;
    std::error_code error;
    // A missing target compares as not equivalent and is then refused by the directory check
    // below.
    const bool inPlace = fs::equivalent(folder, target, error);
    const TemplateStore from(folder), to(target);
    if (!inPlace && (to.exists() || !fs::is_directory(target, error))) return kCannotCreateFile;

    std::vector<std::uint8_t> old;
    // The limit allows 300 names of 256 bytes for all versions: 7048 + 76800 = 83848 bytes.
    if (!readWhole(folder / kTemplateIndexName, old, kOldNamesAt + kTemplateCapacity * 256) ||
        old.size() < kOldNamesAt)
        return kDamagedFile;
    TemplateIndex index;
    index.slotCounter = i16At(&old[kOldHeaderAt + 2]);
    // The sign is tested first, since a negative counter would turn into a huge unsigned size in
    // the last comparison. Three 16-byte names need 7096 bytes.
    if (index.slotCounter < 0 || index.slotCounter > kTemplateCapacity ||
        old.size() < kOldNamesAt + index.slotCounter * v->nameEntrySize)
        return kDamagedFile;
    std::copy_n(old.begin() + kOldStatesAt, kTemplateCapacity, index.states.begin());
    for (int k = 0; k < kTemplateFeatureCount; ++k)
        for (int n = 0; n < kTemplateCapacity; ++n)
            index.features[k][n] = i16At(&old[kOldFeaturesAt + (k * kTemplateCapacity + n) * 2]);

    Undo undo;
    for (int slot = 0; slot < index.slotCounter; ++slot) {
        const auto* entry = reinterpret_cast<const char*>(&old[kOldNamesAt + slot * v->nameEntrySize]);
        const std::string name(entry, strnlen(entry, v->nameEntrySize));
        // Set before the live test, so slots that are not live get their converted name too. In
        // layout 35 an entry "7" means old file "@N7" and new file "@X7".
        index.dataNames[slot] = v->newPrefix + name;
        if (!index.live(slot)) continue;
        const fs::path oldPath = from.dataPath(v->oldPrefix + name);
        const fs::path newPath = to.dataPath(index.dataNames[slot]);
        std::vector<std::uint8_t> data;
        std::optional<std::vector<std::uint8_t>> converted;
        if (!oldPath.empty() && !newPath.empty() && readWhole(oldPath, data, kMaxTemplateDataBytes))
            converted = convertData(*v, data);
        if (!converted) {
            // Missing or damaged: the slot is dropped, its old file (if any) stays.
            index.states[slot] = kSlotDeleted;
            ++dropped;
            continue;
        }
        // The original moves aside before the new file is written, as both have the same name in
        // layouts 8e and 9e.
        if (inPlace) {
            fs::path backup = oldPath;
            backup += kDataBackupSuffix;
            fs::remove(backup, error);
            fs::rename(oldPath, backup, error);
            if (error) {
                undo.rollBack();
                return kWriteFailed;
            }
            // Recorded before the next write, so that a failure there already brings the original
            // back.
            undo.renamed.emplace_back(backup, oldPath);
        }
        if (!replaceFile(newPath, *converted)) {
            undo.rollBack();
            return kWriteFailed;
        }
        undo.written.push_back(newPath);
    }

    // The new index takes the same file name, so the old one is moved away only once all data
    // files are converted.
    if (inPlace) {
        const fs::path backup = folder / kOldIndexBackup;
        fs::remove(backup, error);
        fs::rename(folder / kTemplateIndexName, backup, error);
        if (error) {
            undo.rollBack();
            return kWriteFailed;
        }
        undo.renamed.emplace_back(backup, folder / kTemplateIndexName);
    }
    if (to.writeIndex(index) != kSuccess) {
        undo.rollBack();
        return kWriteFailed;
    }
    // The names go with the store; without them the names would be made anew.
    if (!inPlace && fileExists(folder / kTemplateNamesName)) {
        // The index joins the undo list here because the copy is the one step that can still fail
        // after it; a target left with an index would count as a store.
        undo.written.push_back(to.indexPath());
        fs::copy_file(folder / kTemplateNamesName, target / kTemplateNamesName, fs::copy_options::overwrite_existing,
                      error);
        if (error) {
            undo.rollBack();
            return kWriteFailed;
        }
    }
    return kSuccess;
}

}  // namespace ostrane
